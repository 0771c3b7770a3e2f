// <vexlink/Ports.h> on Windows. Windows names its ports itself (Device Manager gives a USB
// adapter its COM number), so the port map and the environment are the Linux side's: "COMn"
// stands for \\.\COMn, the devices are the ports the system knows, and no device is a console.
#include "platform/win32/System.h"
#include "platform/LastError.h"

#include "ports/ComName.h"

#include <vexlink/Ports.h>

namespace vexlink {

ResolvedPort resolvePort(std::string_view name) {
    ResolvedPort resolved;
    resolved.name = std::string(name);
    if (name.find('\0') != std::string_view::npos) return resolved;
    if (ports::isDevicePath(name)) {
        resolved.path = resolved.name;
        resolved.source = PortSource::Path;
    } else if (const int n = ports::parseComName(name)) {
        resolved.path = "\\\\.\\COM" + std::to_string(n);
        resolved.source = PortSource::Default;
        resolved.origin = "Windows";  // the system's own name for the port
    }
    return resolved;
}

// The map files are the Linux side's: Windows has none.
std::string userPortMapPath() { return {}; }
std::string systemPortMapPath() { return {}; }

std::vector<SerialDevice> listSerialDevices() {
    std::vector<SerialDevice> devices;
    for (const auto& known : platform::win32::knownPorts()) {
        SerialDevice d;
        d.path = known.name;
        d.devicePath = "\\\\.\\" + known.name;
        d.kernelName = known.device;
        d.comNames = {known.name};
        devices.push_back(std::move(d));
    }
    return devices;
}

bool isSerialDevice(const std::string& path) {
    const ResolvedPort resolved = resolvePort(path);
    for (const auto& known : platform::win32::knownPorts())
        if (resolved.path == "\\\\.\\" + known.name) return true;
    return false;
}

bool isSystemConsole(const std::string&) { return false; }
std::string stableDevicePath(const std::string&) { return {}; }
std::vector<std::string> portHolders(const std::string&) { return {}; }

}  // namespace vexlink

namespace vexlink {

std::string describePortError(const PortError& e) {
    const std::string port = e.path.empty() || e.path == e.name
                                 ? escapeText(e.name)
                                 : escapeText(e.name) + " (" + escapeText(e.path) + ")";
    switch (e.fault) {
    case PortFault::None: return {};
    case PortFault::InvalidName:
        return "\"" + escapeText(e.name) + "\" is not a port name: give COMn or a \\\\.\\ device path";
    case PortFault::NoPort: return escapeText(e.name) + " stands for no port";
    case PortFault::NotFound:
        return port +
               " does not exist: plug the adapter in, or see Device Manager (Ports (COM & LPT)) "
               "or 'vexlink ports' for its number";
    case PortFault::PermissionDenied: return "access to " + port + " was denied";
    case PortFault::Busy: return port + " is in use by another program: close it there first";
    case PortFault::NotSerial: return port + " is not a serial port";
    case PortFault::SystemConsole: return port + " is the system console";
    case PortFault::Gone: return port + " went away while it was being opened";
    case PortFault::SystemError: break;
    }
    return port + " could not be opened: system error " + std::to_string(e.osError);
}

}  // namespace vexlink
