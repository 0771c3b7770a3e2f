/*
 * Runs the sampling subcommands: it opens the port, identifies the tracker and sets its modes,
 * then calls the command's before, consume, extraSummary and succeeded hooks around a sampling
 * loop. For stream and capture with reconnect on, it reopens the port when the device or tracker
 * goes away. The stats and the start time carry across reconnects, so the limits and the summary
 * cover the whole run. The way the loop ended decides the exit status, and a summary is printed on
 * every path once the port has opened.
 */
#include "SampledCommand.h"

#include "Report.h"
#include "StopSignal.h"
#include "TrackerSession.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace vexlink_cli {

namespace {

using Clock = std::chrono::steady_clock;

// How often stream tries the port again while its tracker is away.
constexpr auto kReconnectInterval = std::chrono::milliseconds(500);

// answeredSinceGood above zero means frames kept arriving but none passed. Zero means nothing
// answered at all, so the text blames a lost tracker.
std::string lostText(const SampleStats& stats, const std::string& port) {
    char text[200];
    if (stats.answeredSinceGood > 0) {
        std::snprintf(
            text, sizeof text,
            "no good sample for %.0f s: the tracker on %s sends frames, but none was whole "
            "with a matching checksum",
            kTrackerLostSeconds, describePort(port).c_str());
    } else {
        std::snprintf(text, sizeof text, "no good sample for %.0f s: the tracker on %s is lost",
                      kTrackerLostSeconds, describePort(port).c_str());
    }
    return text;
}

// Opens the port, identifies the tracker and sets its modes; null with a reason on failure.
std::unique_ptr<TrackerSession> openSession(const Options& options, std::string& error) {
    std::unique_ptr<TrackerSession> session = TrackerSession::open(options.port, error);
    if (!session) return nullptr;
    // The close error is dropped so that error keeps the reason applyModes gave.
    if (!session->applyModes(options.modes, error)) {
        std::string ignored;
        session->close(ignored);
        return nullptr;
    }
    return session;
}

// The count includes failed samples, so a count of 100 stops at the hundredth sample, good or not.
// Seconds run from the start of the whole run, so time spent reconnecting also counts.
bool limitReached(const SampleLimit& limit, const SampleStats& stats, Clock::time_point start) {
    if (limit.count && stats.samples >= *limit.count) return true;
    return limit.seconds &&
           std::chrono::duration<double>(Clock::now() - start).count() >= *limit.seconds;
}

// Tries the port every kReconnectInterval until the tracker answers again, a stop is requested
// or a limit is reached.
std::unique_ptr<TrackerSession> reconnect(const Options& options, const SampleStats& stats,
                                          Clock::time_point start) {
    for (;;) {
        const auto next = Clock::now() + kReconnectInterval;
        while (Clock::now() < next) {
            if (stopRequested() || limitReached(options.limit, stats, start)) return nullptr;
            // Waking every 50 ms lets Ctrl-C or a seconds limit end the wait quickly instead of
            // after the whole half second.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string error;
        // Open failures are discarded, and only a stop or a limit ends the retries.
        if (auto session = openSession(options, error)) return session;
    }
}

}  // namespace

int runSampledCommand(const Options& options, const SampledCommand& command) {
    std::string error;
    std::unique_ptr<TrackerSession> session = openSession(options, error);
    if (!session) {
        report(options.subcommand, error);
        return kExitFailure;
    }
    if (command.before && !command.before()) {
        session->close(error);
        return kExitFailure;
    }

    SampleStats stats;
    const Clock::time_point start = Clock::now();
    // read never reconnects, and stream or capture reconnect only when options.reconnect is set.
    const bool mayReconnect = streams(options.subcommand) && options.reconnect;
    int status = kExitOk;
    LoopEnd end;
    for (;;) {
        // When the session offers a stream, that loop runs; otherwise runSamples drives the link
        // using the modes.
        end = session->stream() != nullptr
                  ? runStream(*session->stream(), options.limit, command.consume, stats, start)
                  : runSamples(session->link(), options.modes, options.limit, command.consume,
                               stats, start);
        const bool away = end == LoopEnd::DeviceGone || end == LoopEnd::TrackerLost;
        if (!away || !mayReconnect) break;
        report(options.subcommand,
               (end == LoopEnd::DeviceGone
                    ? "the device " + describePort(options.port) + " has gone away"
                    : lostText(stats, options.port)) +
                   "; trying it again every half second");
        session->close(error);
        session = reconnect(options, stats, start);
        if (!session) {
            // A null result means reconnect gave up on a stop or a limit, so the run ends as that
            // ending and not as a failure.
            end = stopRequested() ? LoopEnd::Stopped : LoopEnd::Limit;
            break;
        }
        // Reset so that a later lost-tracker message reflects only the new connection.
        stats.answeredSinceGood = 0;
        report(options.subcommand,
               "the tracker on " + describePort(options.port) + " answers again");
    }

    if (end == LoopEnd::ConsumerFailed) status = kExitFailure;
    if (end == LoopEnd::TrackerLost) {
        report(options.subcommand, lostText(stats, options.port));
        status = kExitFailure;
    }
    if (end == LoopEnd::DeviceGone) {
        report(options.subcommand, "the device " + describePort(options.port) + " has gone away");
        status = kExitFailure;
    }
    // Samples were taken and none was good: the command did not do its job.
    if (status == kExitOk && end != LoopEnd::Stopped && end != LoopEnd::OutputClosed &&
        stats.samples > 0 && stats.good == 0) {
        // Stopped and OutputClosed are exempt: Ctrl-C after three failed samples still exits 0.
        status = kExitFailure;
    }
    // session is null when reconnect gave up. After DeviceGone a failing close is expected and
    // stays silent.
    if (session && !session->close(error) && end != LoopEnd::DeviceGone) {
        report(options.subcommand, error);
        status = kExitFailure;
    }
    report(options.subcommand,
           summaryText(stats) + (command.extraSummary ? command.extraSummary() : std::string()));
    // The command's own success check runs only when everything else has succeeded.
    if (status == kExitOk && command.succeeded && !command.succeeded()) status = kExitFailure;
    return status;
}

}  // namespace vexlink_cli
