// The backends' side of <vexlink/PortTap.h>: each backend's ReadFile, WriteFile and
// StreamPort::readQueued hand the bytes they moved to tapBytes. The platform layer is the one
// place every byte of every port passes (the link, a SampleStream and a Session all read
// and write through it), so the tap sits here and nowhere else.
#pragma once

#include "platform/Clock.h"

#include <vexlink/PortTap.h>

#include <cstddef>

namespace vexlink::platform {

// True while a tap is installed (a cheap test before stamping the time).
bool tapInstalled();
void tapBytes(TapDirection direction, const void* bytes, std::size_t count, Clock::time_point at);

}  // namespace vexlink::platform
