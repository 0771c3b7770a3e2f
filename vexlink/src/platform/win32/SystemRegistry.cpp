// The serial ports the system knows, from the registry.
#include "platform/win32/System.h"
#include "ports/ComName.h"

#include <windows.h>

#include <algorithm>

namespace vexlink::platform::win32 {

namespace {

// The number of "COMn", or a number above every port's for any other name.
unsigned long comOrder(const std::string& name) {
    const int n = ports::parseComName(name);
    return n != 0 ? static_cast<unsigned long>(n) : 0xFFFF'FFFFul;
}

}  // namespace

std::vector<KnownPort> knownPorts() {
    std::vector<KnownPort> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        char device[256];
        BYTE name[256];
        DWORD deviceLength = sizeof device;
        DWORD nameLength = sizeof name - 1;
        DWORD type = 0;
        const LONG r =
            ::RegEnumValueA(key, index, device, &deviceLength, nullptr, &type, name, &nameLength);
        if (r == ERROR_NO_MORE_ITEMS) break;
        // A value that cannot be read (for instance one too long for these buffers) or is not a
        // string is skipped, and the enumeration goes on with the next index.
        if (r != ERROR_SUCCESS || type != REG_SZ) continue;
        name[nameLength] = 0;
        ports.push_back({std::string(device, deviceLength), reinterpret_cast<const char*>(name)});
        if (!ports.back().name.empty() && ports.back().name.back() == '\0')
            ports.back().name.pop_back();
    }
    ::RegCloseKey(key);
    // Ports are ordered by COM number, so COM2 comes before COM10 (plain string order would
    // reverse them); names that are not COMn all share the highest order and follow every COM
    // port, sorted among themselves by name.
    std::sort(ports.begin(), ports.end(), [](const KnownPort& a, const KnownPort& b) {
        const auto na = comOrder(a.name), nb = comOrder(b.name);
        return na != nb ? na < nb : a.name < b.name;
    });
    return ports;
}

}  // namespace vexlink::platform::win32
