#include "Commands.h"
#include "ControlSocket.h"
#include "Report.h"
#include "SampledCommand.h"
#include "StopSignal.h"
#include "TrackerSession.h"
#include "UdpPoseSender.h"

#include <vexlink/Pose.h>
#include <vexlink/PoseStream.h>

#include <algorithm>
#include <chrono>

namespace vexlink_cli {

namespace {

using Clock = std::chrono::steady_clock;

// The longest a wait for a frame lasts before the loop looks at signals, the control socket
// and its limits again.
constexpr auto kWaitSlice = std::chrono::milliseconds(100);

// Every output of the stream, and what went out through them.
class Outputs {
public:
    bool open(Subcommand subcommand, const std::vector<OutputSpec>& specs, std::string& error) {
        for (const OutputSpec& spec : specs) {
            if (spec.kind == OutputKind::Joystick) {
                joystick_ = vexlink::Joystick::Create(error);
                if (!joystick_) return false;
                const std::string node = joystick_->DevicePath();
                report(subcommand, std::string("the joystick \"") + vexlink::Joystick::kName +
                                       "\" is " + (node.empty() ? "made" : node));
                continue;
            }
            auto sender = UdpPoseSender::open(spec.endpoint, error);
            if (!sender) return false;
            udp_.push_back({spec.kind, std::move(sender)});
        }
        return true;
    }

    void send(Subcommand subcommand, const vexlink::Pose& pose, bool tracking) {
        bool any = false;
        for (Udp& u : udp_) {
            const bool ok = u.kind == OutputKind::FlightGear
                                ? u.sender->send(vexlink::EncodeFlightGear(pose, tracking))
                                : u.sender->send(vexlink::EncodeOpentrack(pose));
            if (ok) {
                any = true;
            } else if (notSent_++ == 0) {
                // Reported once; a listener that is slow or gone must not end the stream.
                report(subcommand, "a datagram to " + u.sender->destination() +
                                       " was not sent: " + u.sender->lastError());
            }
        }
        if (joystick_) {
            if (joystick_->Send(pose)) {
                any = true;
            } else if (notSent_++ == 0) {
                report(subcommand, "the joystick did not take a pose");
            }
        }
        if (any) ++sent_;
    }

    // FlightGear learns that tracking stopped (status 0) while the tracker is away.
    void tellAway(Subcommand subcommand, const vexlink::Pose& last) {
        for (Udp& u : udp_) {
            if (u.kind == OutputKind::FlightGear)
                u.sender->send(vexlink::EncodeFlightGear(last, false));
        }
        (void)subcommand;
    }

    std::string summary() const {
        // "datagrams" as before where UDP outputs are; "poses" for the joystick alone.
        const char* what = udp_.empty() ? " pose" : " datagram";
        std::string text =
            ", " + std::to_string(sent_) + what + (sent_ == 1 ? "" : "s") + " sent to ";
        bool first = true;
        for (const Udp& u : udp_) {
            text += (first ? "" : ", ") + u.sender->destination();
            first = false;
        }
        if (joystick_) text += std::string(first ? "" : ", ") + "the joystick";
        if (notSent_ > 0) text += ", " + std::to_string(notSent_) + " not sent";
        return text;
    }

    // Poses came but not one went out (a broadcast address without permission, an unreachable
    // network): the stream did nothing for its listeners.
    bool succeeded() const { return sent_ > 0 || notSent_ == 0; }

private:
    struct Udp {
        OutputKind kind;
        std::unique_ptr<UdpPoseSender> sender;
    };
    std::vector<Udp> udp_;
    std::unique_ptr<vexlink::Joystick> joystick_;
    long sent_ = 0;
    long notSent_ = 0;
};

vexlink::PoseSettings poseSettings(const PoseOptions& options) {
    vexlink::PoseSettings settings;
    settings.center = options.center;
    settings.invert = options.invert;
    settings.offset = options.offset;
    settings.filter = options.smooth ? vexlink::PoseFilter::Smooth : vexlink::PoseFilter::None;
    return settings;
}

// Recenter requests from SIGUSR1 and from `vexlink center`.
void takeRecenterRequests(ControlSocket* control, vexlink::PoseShaper& shaper) {
    const bool signal = takeRecenterSignal();
    const bool socket = control != nullptr && control->takeRecenterRequest();
    if (signal || socket) shaper.Recenter();
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Continuous streaming through the library's session, which also brings the tracker back.
int runContinuous(const Options& options, Outputs& outputs, vexlink::PoseShaper& shaper,
                  ControlSocket* control) {
    const Subcommand sub = options.subcommand;
    vexlink::SessionSettings settings;
    settings.stream.ascii = options.modes.ascii;
    settings.stream.checksum = options.modes.checksum;
    settings.stream.rate = options.modes.rate;
    settings.stream.speed = options.modes.speed;
    settings.reconnect = options.reconnect;
    settings.lostAfter = std::chrono::milliseconds(static_cast<long>(kTrackerLostSeconds * 1000));
    std::string error;
    std::unique_ptr<vexlink::PoseSession> session =
        vexlink::PoseSession::Open(options.port, settings, error);
    if (!session) {
        report(sub, error);
        return kExitFailure;
    }

    SampleStats stats;
    const Clock::time_point start = Clock::now();
    vexlink::Pose last;
    int status = kExitOk;
    bool stopped = false;
    vexlink::StreamSample frame;
    for (;;) {
        if (stopRequested()) {
            stopped = true;
            break;
        }
        if (options.limit.count && stats.samples >= *options.limit.count) break;
        if (options.limit.seconds && secondsSince(start) >= *options.limit.seconds) break;
        takeRecenterRequests(control, shaper);
        auto slice = kWaitSlice;
        if (options.limit.seconds) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::duration<double>(*options.limit.seconds - secondsSince(start)));
            slice = std::clamp(left, std::chrono::milliseconds(1), slice);
        }
        const vexlink::SessionEvent event = session->Next(frame, slice);
        if (event == vexlink::SessionEvent::Sample) {
            ++stats.samples;
            switch (frame.verdict) {
            case vexlink::FrameVerdict::Good: ++stats.good; break;
            case vexlink::FrameVerdict::ChecksumError: ++stats.checksumErrors; break;
            case vexlink::FrameVerdict::Malformed: ++stats.malformed; break;
            }
            if (frame.verdict != vexlink::FrameVerdict::Good) continue;
            last = shaper.Shape(frame.pitch, frame.yaw, frame.roll, frame.arrival);
            outputs.send(sub, last, true);
        } else if (event == vexlink::SessionEvent::Gone || event == vexlink::SessionEvent::Lost) {
            outputs.tellAway(sub, last);
            if (!options.reconnect) {
                report(sub, session->Reason());
                status = kExitFailure;
                break;
            }
            report(sub, session->Reason() + "; trying it again every half second");
        } else if (event == vexlink::SessionEvent::Back) {
            shaper.ResetFilter();
            report(sub, "the tracker on " + describePort(options.port) + " answers again" +
                            (session->Speed() == 19200 ? "" : " (at 9600 bit/s)"));
        } else if (event == vexlink::SessionEvent::Ended) {
            status = kExitFailure;
            break;
        }
    }
    stats.seconds = secondsSince(start);
    // Samples were taken and none was good: the stream did not do its job.
    if (status == kExitOk && !stopped && stats.samples > 0 && stats.good == 0) status = kExitFailure;
    if (!session->Close(error)) {
        report(sub, error);
        status = kExitFailure;
    }
    report(sub, summaryText(stats) + outputs.summary());
    if (status == kExitOk && !outputs.succeeded()) status = kExitFailure;
    return status;
}

}  // namespace

int runStream(const Options& options) {
    std::string error;
    Outputs outputs;
    if (!outputs.open(options.subcommand, options.outputs, error)) {
        report(options.subcommand, error);
        return kExitFailure;
    }
    vexlink::PoseShaper shaper(poseSettings(options.pose));
    // Without a control socket the stream still runs; SIGUSR1 still recenters it.
    std::string controlError;
    std::unique_ptr<ControlSocket> control = ControlSocket::open(options.port, controlError);

    if (options.modes.continuous) return runContinuous(options, outputs, shaper, control.get());

    // Upon request: the request loop of read, with the stream's reconnection.
    SampledCommand command;
    command.consume = [&](const Sample& sample) {
        takeRecenterRequests(control.get(), shaper);
        if (sample.verdict != Verdict::Good) return Consumed::Ok;
        outputs.send(options.subcommand,
                     shaper.Shape(sample.pitch, sample.yaw, sample.roll, Clock::now()), true);
        return Consumed::Ok;
    };
    command.succeeded = [&] { return outputs.succeeded(); };
    command.extraSummary = [&] { return outputs.summary(); };
    return runSampledCommand(options, command);
}

}  // namespace vexlink_cli
