#include "Commands.h"
#include "ControlSocket.h"
#include "Report.h"
#include "Sampling.h"
#include "StopSignal.h"
#include "UdpPoseSender.h"

#include <vexlink/Pose.h>
#include <vexlink/PoseStream.h>
#include <vexlink/Ports.h>

#include <chrono>
#include <functional>

namespace vexlink_cli {

namespace {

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
                report(subcommand, "a datagram to " + vexlink::escapeText(u.sender->destination()) +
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

    // FlightGear learns that tracking stopped (status 0) while the tracker is away and when the
    // stream ends, with the view straight ahead rather than left where the head last was.
    void tellStopped() {
        for (Udp& u : udp_) {
            if (u.kind == OutputKind::FlightGear)
                u.sender->send(vexlink::EncodeFlightGear(vexlink::Pose{}, false));
        }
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
    settings.response = options.response;
    return settings;
}

// Recenter requests from SIGUSR1 and from `vexlink center`; pause requests from SIGUSR2 and
// from `vexlink pause` (the socket's through its onPause).
void takeRequests(ControlSocket* control, vexlink::PoseShaper& shaper,
                  const std::function<std::string()>& togglePause) {
    const bool signal = takeRecenterSignal();
    const bool socket = control != nullptr && control->takeRecenterRequest();
    if (signal || socket) shaper.Recenter();
    if (takePauseSignal()) togglePause();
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

    // Poses from every good sample, in either sampling mode; the session brings the tracker
    // back after it went away.
    vexlink::Pose last;
    // Held: the outputs keep receiving the pose of the moment it was held, so that the view
    // stays where it is; the poses go on being shaped, so the filter stays current.
    bool held = false;
    vexlink::Pose heldPose;
    const std::function<std::string()> togglePause = [&] {
        held = !held;
        heldPose = last;
        report(options.subcommand, held ? "held: the outputs keep the pose of now"
                                        : "tracking again");
        return std::string(held ? "held" : "tracking");
    };
    if (control) control->onPause(togglePause);
    SamplingHooks hooks;
    hooks.idle = [&] { takeRequests(control.get(), shaper, togglePause); };
    hooks.consume = [&](const Sample& sample, const vexlink::SessionSample& frame) {
        if (sample.verdict != Verdict::Good) return Consumed::Ok;
        last = shaper.Shape(frame.pitch, frame.yaw, frame.roll, frame.arrival);
        outputs.send(options.subcommand, held ? heldPose : last, true);
        return Consumed::Ok;
    };
    hooks.away = [&] { outputs.tellStopped(); };
    hooks.back = [&] { shaper.ResetFilter(); };
    hooks.extraSummary = [&] { return outputs.summary(); };
    hooks.succeeded = [&] { return outputs.succeeded(); };
    const int status = runSampling(options, hooks);
    outputs.tellStopped();
    return status;
}

}  // namespace vexlink_cli
