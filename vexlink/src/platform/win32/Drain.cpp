// Waiting, bounded, for a port's output to leave it.
#include "platform/win32/OpenPorts.h"

#include <algorithm>

namespace vexlink::platform {

bool waitUntilSent(win32::SystemHandle device, Clock::time_point deadline) {
    using namespace std::chrono;
    win32::LineState line;
    const std::uint32_t bps = win32::getLine(device, line) ? line.baudRate : 0;
    // One byte's time at the line's speed; 1 ms when the speed cannot be read.
    const auto oneByte =
        duration_cast<Clock::duration>(bps > 0 ? vexlink::byteTime(bps) : milliseconds(1));
    bool queued = false;
    for (std::uint32_t n; (n = win32::outputQueued(device)) > 0;) {
        queued = true;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        SleepUntil(
            std::min(deadline, now + std::max<Clock::duration>(oneByte * n, microseconds(200))));
    }
    if (queued) SleepUntil(std::min(deadline, Clock::now() + oneByte));
    return true;
}

}  // namespace vexlink::platform
