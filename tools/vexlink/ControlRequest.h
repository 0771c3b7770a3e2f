// The requests a running stream takes from outside (over its control socket on Linux, and a
// named pipe where there is one), as text: "center" recenters the view, "pause" toggles holding the pose. One parser for every
// transport, so that each says the same thing about the same bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexlink_cli {

enum class ControlRequest {
    None,    // empty, unknown, over-long or malformed: ignored, never answered
    Center,  // recenter the view
    Pause,   // toggle between tracking and holding the pose
};

// No real request is longer; a transport reads at most one byte more, so that a longer message
// is seen to be longer and dropped whole.
inline constexpr std::size_t kControlRequestMax = 32;

// The requests' words as sent on the wire.
inline constexpr std::string_view kCenterRequest = "center";
inline constexpr std::string_view kPauseRequest = "pause";

// What one message asks. A single line end after the word is allowed ("center\n"), so that a
// request written by hand with echo counts.
ControlRequest parseControlRequest(std::string_view message);

}  // namespace vexlink_cli
