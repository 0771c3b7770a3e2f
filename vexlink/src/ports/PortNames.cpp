// Port names on Linux: what COM1..COM4 stand for (the environment, the map files, the default
// ttyS device), and where that came from.
#include <vexlink/Ports.h>

#include "platform/ComPaths.h"
#include "ports/ComName.h"

#include <cstdlib>

namespace vexlink {

ResolvedPort resolvePort(std::string_view name) {
    ResolvedPort resolved;
    resolved.name = std::string(name);
    // A name containing an embedded NUL is returned with only its name set, because the C-string
    // calls below would otherwise see a shorter name.
    if (name.find('\0') != std::string_view::npos) return resolved;
    if (ports::isDevicePath(name)) {
        resolved.path = resolved.name;
        resolved.source = PortSource::Path;
        return resolved;
    }
    const int com = comNumber(name);
    // A name that is neither a device path nor a COM name stays unresolved.
    if (com == 0) return resolved;

    // For example, COM3 is looked up as VEXLINK_COM3.
    const std::string variable = "VEXLINK_COM" + std::to_string(com);
    // Any variable that is set wins, even if its value is empty.
    if (const char* value = std::getenv(variable.c_str())) {
        resolved.path = value;
        resolved.source = PortSource::Environment;
        resolved.origin = variable;
        return resolved;
    }
    const std::pair<std::string, PortSource> maps[] = {
        {userPortMapPath(), PortSource::UserMap}, {systemPortMapPath(), PortSource::SystemMap}};
    // The user map is searched before the system map, and the first entry for this number ends the
    // search.
    for (const auto& [file, source] : maps) {
        for (const PortMapEntry& entry : readPortMap(file)) {
            if (entry.com != com) continue;
            resolved.path = entry.path;
            resolved.source = source;
            resolved.origin = file + ":" + std::to_string(entry.line);
            return resolved;
        }
    }
    // This fallback is reached only when neither the environment nor either map names the port.
    resolved.path = platform::defaultComPath(com);
    resolved.source = PortSource::Default;
    resolved.origin = "default";
    return resolved;
}

}  // namespace vexlink
