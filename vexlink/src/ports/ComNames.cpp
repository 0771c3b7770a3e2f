// Port names, and the names of where a port's path came from and of why it did not open, the
// same on every platform.
#include <vexlink/Ports.h>

#include "ports/ComName.h"

namespace vexlink {

#if !defined(_WIN32)
static_assert(ports::kHighestCom == kComPortCount);
#endif

std::string portName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return {};
    if (ports::isDevicePath(name)) return std::string(name);
    const int n = ports::parseComName(name);
    return n == 0 ? std::string() : "COM" + std::to_string(n);
}

int comNumber(std::string_view name) { return ports::parseComName(name, kComPortCount); }

std::string describePort(std::string_view name) {
    const ResolvedPort resolved = resolvePort(name);
    // Both the name and the path come from outside (a command line, a variable, a map file):
    // quoted escaped, as every message quotes them.
    const std::string known = portName(name);
    const std::string spelt = escapeText(known.empty() ? name : std::string_view(known));
    if (resolved.source == PortSource::Path || resolved.source == PortSource::Invalid)
        return spelt;
    return spelt + " (" + (resolved.path.empty() ? std::string("no port") : escapeText(resolved.path)) +
           ")";
}

const char* toString(PortSource source) {
    switch (source) {
    case PortSource::Path: return "path";
    case PortSource::Environment: return "environment";
    case PortSource::UserMap: return "user map";
    case PortSource::SystemMap: return "system map";
    case PortSource::Default: return "default";
    case PortSource::Invalid: break;
    }
    return "invalid";
}

const char* toString(PortFault fault) {
    switch (fault) {
    case PortFault::None: return "";
    case PortFault::InvalidName: return "invalid name";
    case PortFault::NoPort: return "no port";
    case PortFault::NotFound: return "not found";
    case PortFault::PermissionDenied: return "permission denied";
    case PortFault::Busy: return "busy";
    case PortFault::NotSerial: return "not serial";
    case PortFault::SystemConsole: return "system console";
    case PortFault::Gone: return "gone";
    case PortFault::SystemError: break;
    }
    return "system error";
}

}  // namespace vexlink
