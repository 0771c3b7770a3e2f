// The frame of read, stream and capture: the tracker held by the library's session in the modes
// asked for, its samples handed to the subcommand until a limit, a stop or the end of the
// session, what happened to the tracker reported, and the summary printed.
#pragma once

#include "Options.h"
#include "SampleFormat.h"

#include <vexlink/Session.h>

#include <functional>
#include <string>

namespace vexlink_cli {

// With no good sample for this long the tracker counts as lost.
inline constexpr std::chrono::milliseconds kTrackerLost{3000};

enum class Consumed { Ok, Failed, OutputClosed };

// before: runs once the tracker is held, before the first sample; false fails the command.
// consume: takes each sample (frame is the session's, with its arrival time); anything but Ok
//          ends the command.
// idle: runs between two waits for a sample (recenter requests).
// away: the tracker went away (gone or lost). back: it answers again.
// extraSummary: appended to the summary line (", 118 datagrams sent to ...").
// succeeded: asked at the end; false fails the command (nothing could be sent).
struct SamplingHooks {
    std::function<bool()> before;
    std::function<Consumed(const Sample&, const vexlink::SessionSample&)> consume;
    std::function<void()> idle;
    std::function<void()> away;
    std::function<void()> back;
    std::function<std::string()> extraSummary;
    std::function<bool()> succeeded;
};

// The session's settings for the command line's modes.
vexlink::SessionSettings sessionSettings(const Options& options);

int runSampling(const Options& options, const SamplingHooks& hooks);

}  // namespace vexlink_cli
