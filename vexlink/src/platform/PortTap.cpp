// The one process-wide tap. Calls are serialised by a mutex: bytes may move on two threads at
// once (two ports), and SetPortTap must not return while the old tap still runs.
#include "platform/PortTap.h"

#include <atomic>
#include <mutex>

namespace vexlink::platform {

namespace {

std::mutex tapMutex;
PortTapFn tapFn = nullptr;
void* tapContext = nullptr;
std::atomic<bool> installed{false};

}  // namespace

bool tapInstalled() { return installed.load(std::memory_order_acquire); }

void tapBytes(TapDirection direction, const void* bytes, std::size_t count, Clock::time_point at) {
    if (count == 0 || !tapInstalled()) return;
    std::lock_guard lock(tapMutex);
    if (tapFn) tapFn(direction, static_cast<const unsigned char*>(bytes), count, at, tapContext);
}

}  // namespace vexlink::platform

namespace vexlink {

void SetPortTap(PortTapFn tap, void* context) {
    std::lock_guard lock(platform::tapMutex);
    platform::tapFn = tap;
    platform::tapContext = context;
    platform::installed.store(tap != nullptr, std::memory_order_release);
}

}  // namespace vexlink
