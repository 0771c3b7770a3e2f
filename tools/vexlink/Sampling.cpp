#include "Sampling.h"

#include "Report.h"
#include "StopSignal.h"

#include <vexlink/Ports.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace vexlink_cli {

namespace {

using Clock = std::chrono::steady_clock;

// The longest a wait for a sample lasts before the loop looks at signals, its hooks and its
// limits again.
constexpr auto kWaitSlice = std::chrono::milliseconds(100);
// How often a stream waiting for its tracker at start tries the port again.
constexpr auto kRetryEvery = std::chrono::milliseconds(500);

struct Tally {
    long samples = 0;
    long good = 0;
    long checksumErrors = 0;
    long shortFrames = 0;
    long malformed = 0;
    double seconds = 0;  // from the start of sampling to its end
    std::optional<Clock::time_point> first, last;  // the first and the last sample's arrival
};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// "120 samples, 2 failures (1 checksum error, 1 short frame), 39.9 samples/s over 3.01 s"
std::string summaryText(const Tally& t) {
    const long failures = t.checksumErrors + t.shortFrames + t.malformed;
    // The rate over the span from the first sample to the last: n samples have n - 1 gaps.
    const double span = t.first ? std::chrono::duration<double>(*t.last - *t.first).count() : 0;
    const double rate = t.samples > 1 && span > 0 ? static_cast<double>(t.samples - 1) / span : 0;
    char text[240];
    char malformed[40] = "";
    if (t.malformed > 0) std::snprintf(malformed, sizeof malformed, ", %ld malformed", t.malformed);
    std::snprintf(text, sizeof text,
                  "%ld sample%s, %ld failure%s (%ld checksum error%s, %ld short frame%s%s), "
                  "%.1f samples/s over %.2f s",
                  t.samples, t.samples == 1 ? "" : "s", failures, failures == 1 ? "" : "s",
                  t.checksumErrors, t.checksumErrors == 1 ? "" : "s", t.shortFrames,
                  t.shortFrames == 1 ? "" : "s", malformed, rate, t.seconds);
    return text;
}

void count(Tally& t, Verdict verdict) {
    ++t.samples;
    switch (verdict) {
    case Verdict::Good: ++t.good; break;
    case Verdict::ChecksumError: ++t.checksumErrors; break;
    case Verdict::ShortFrame: ++t.shortFrames; break;
    default: ++t.malformed; break;
    }
}

}  // namespace

vexlink::SessionSettings sessionSettings(const Options& options) {
    vexlink::SessionSettings settings;
    settings.sampling = options.modes.continuous ? vexlink::Sampling::Continuous
                                                 : vexlink::Sampling::UponRequest;
    settings.stream.ascii = options.modes.ascii;
    settings.stream.checksum = options.modes.checksum;
    settings.stream.rate = options.modes.rate;
    settings.stream.speed = options.modes.speed;
    settings.reconnect = streams(options.subcommand) && options.reconnect;
    settings.lostAfter = kTrackerLost;
    return settings;
}

int runSampling(const Options& options, const SamplingHooks& hooks) {
    const Subcommand sub = options.subcommand;
    const vexlink::SessionSettings settings = sessionSettings(options);
    std::string error;
    const Clock::time_point started = Clock::now();
    std::unique_ptr<vexlink::Session> session =
        vexlink::Session::Open(options.port, settings, error);
    if (!session && settings.reconnect) {
        // A device absent, busy or silent at start is waited for as after an unplug (a user
        // unit may well start before the adapter is plugged in); said once.
        report(sub, error + "; waiting for it, trying every half second");
        bool stopped = false;
        while (!session) {
            for (auto waited = Clock::duration::zero(); waited < kRetryEvery; waited += kWaitSlice) {
                stopped = stopRequested() ||
                          (options.limit.seconds &&
                           secondsBetween(started, Clock::now()) >= *options.limit.seconds);
                if (stopped) break;
                if (hooks.idle) hooks.idle();
                std::this_thread::sleep_for(kWaitSlice);
            }
            if (stopped) break;
            session = vexlink::Session::Open(options.port, settings, error);
        }
        if (!session) {
            // Stopped by a signal: a normal end; the end of --seconds without a tracker is not.
            report(sub, "stopped while waiting for the tracker on " + vexlink::describePort(options.port));
            return stopRequested() ? kExitOk : kExitFailure;
        }
        report(sub, "the tracker on " + vexlink::describePort(options.port) + " answers");
    }
    if (!session) {
        report(sub, error);
        return kExitFailure;
    }
    if (hooks.before && !hooks.before()) {
        session->Close(error);
        return kExitFailure;
    }

    Tally tally;
    const Clock::time_point start = Clock::now();
    int status = kExitOk;
    bool stopped = false;  // a signal, or the output closed: a normal end
    bool gone = false;
    vexlink::SessionSample frame;
    for (;;) {
        if (stopRequested()) {
            stopped = true;
            break;
        }
        if (options.limit.count && tally.samples >= *options.limit.count) break;
        // --seconds counts from the command's start, a wait for the tracker included.
        if (options.limit.seconds && secondsBetween(started, Clock::now()) >= *options.limit.seconds)
            break;
        if (hooks.idle) hooks.idle();
        auto slice = kWaitSlice;
        if (options.limit.seconds) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::duration<double>(*options.limit.seconds -
                                              secondsBetween(started, Clock::now())));
            slice = std::clamp(left, std::chrono::milliseconds(1), slice);
        }
        const vexlink::SessionEvent event = session->Next(frame, slice);
        if (event == vexlink::SessionEvent::Sample) {
            count(tally, frame.verdict);
            if (!tally.first) tally.first = frame.arrival;
            tally.last = frame.arrival;
            Sample sample;
            sample.seconds = secondsBetween(start, frame.arrival);
            sample.verdict = frame.verdict;
            if (frame.verdict == Verdict::Good) {
                sample.pitch = frame.pitch;
                sample.yaw = frame.yaw;
                sample.roll = frame.roll;
            }
            const Consumed consumed = hooks.consume(sample, frame);
            if (consumed == Consumed::Failed) {
                status = kExitFailure;
                break;
            }
            if (consumed == Consumed::OutputClosed) {
                stopped = true;
                break;
            }
        } else if (event == vexlink::SessionEvent::Gone || event == vexlink::SessionEvent::Lost) {
            gone = event == vexlink::SessionEvent::Gone;
            if (hooks.away) hooks.away();
            if (!settings.reconnect) {
                report(sub, session->Reason());
                status = kExitFailure;
                break;
            }
            report(sub, session->Reason() + "; trying it again every half second");
        } else if (event == vexlink::SessionEvent::Back) {
            gone = false;
            if (hooks.back) hooks.back();
            const bool slower =
                settings.sampling == vexlink::Sampling::Continuous && session->Speed() != 19200;
            report(sub, "the tracker on " + vexlink::describePort(options.port) + " answers again" +
                            (slower ? " (at 9600 bit/s)" : ""));
        } else if (event == vexlink::SessionEvent::Ended) {
            status = kExitFailure;
            break;
        }
    }
    tally.seconds = secondsBetween(start, Clock::now());
    // Samples were taken and none was good: the command did not do its job.
    if (status == kExitOk && !stopped && tally.samples > 0 && tally.good == 0) status = kExitFailure;
    if (!session->Close(error) && !gone) {
        report(sub, error);
        status = kExitFailure;
    }
    report(sub, summaryText(tally) + (hooks.extraSummary ? hooks.extraSummary() : std::string()));
    if (status == kExitOk && hooks.succeeded && !hooks.succeeded()) status = kExitFailure;
    return status;
}

}  // namespace vexlink_cli
