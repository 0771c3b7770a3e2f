// The port part of a Windows stream's pipe name, apart from ControlSocketWindows.cpp because
// <vexlink/Ports.h> and <windows.h> cannot meet in one file.
#include <vexlink/Ports.h>

#include <string>

namespace vexlink_cli {

// The port's device name as the library resolves it, in capitals, so that every spelling of one
// port ("COM3", "com3", "\\.\COM3") names one pipe; a name that is no port keeps its spelling.
std::string pipePortName(const std::string& port) {
    std::string device = vexlink::resolvePort(port).path;
    if (device.rfind("\\\\.\\", 0) == 0) device.erase(0, 4);
    if (device.empty()) device = port;
    for (char& c : device) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '\\') c = '/';
    }
    return device;
}

}  // namespace vexlink_cli
