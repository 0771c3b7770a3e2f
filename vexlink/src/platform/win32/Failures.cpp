// The last error of a failed call of the Win32 layer, kept where both Vexlink::GetLastError and
// the system's GetLastError give it; and the check for a device that has gone.
#include "platform/LastError.h"
#include "platform/win32/OpenPorts.h"

namespace vexlink::platform {

bool fail(std::uint32_t code) {
    setLastError(static_cast<int>(code));
    win32::setLastError(code);
    return false;
}

bool failWithSystemError() {
    const std::uint32_t code = win32::lastError();
    // A call that failed without saying why still leaves a code that tells it failed.
    return fail(code != 0 ? code : kErrorGenFailure);
}

bool deviceStillThere(win32::SystemHandle device) {
    win32::LineState line;
    return win32::getLine(device, line) || failWithSystemError();
}

}  // namespace vexlink::platform
