// One sample as the module hands it out.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace vexlink_python {

struct Sample {
    // Whole degrees; none for a sample that failed, so that no angles are taken for new ones
    // that are not.
    std::optional<int> pitch;
    std::optional<int> yaw;
    std::optional<int> roll;
    double time = 0;               // monotonic seconds (time.monotonic()) when the frame was in
    // "good", "checksum error", "short frame", "malformed"; with reconnect also "device gone",
    // "tracker lost" and "reconnected". A string of its own, so that an unpickled sample
    // carries its verdict like any other.
    std::string verdict = "good";
    std::string raw;               // the frame's bytes
    // stream: the pose as head tracking takes it, yaw, pitch, roll in degrees -180..180
    // (centred, filtered as the stream was asked); none for a sample that failed.
    std::optional<std::array<double, 3>> pose;

    // Samples are plain data: equal when every field is.
    bool operator==(const Sample&) const = default;
};

}  // namespace vexlink_python
