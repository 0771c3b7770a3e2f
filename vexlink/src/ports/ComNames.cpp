// COM names and the names of where a port's path came from, the same on every platform.
#include <vexlink/Ports.h>

#include "ports/ComName.h"

namespace vexlink {

int comNumber(std::string_view name) {
    return ports::parseComName(name, kComPortCount, ports::LetterCase::Exact);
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

}  // namespace vexlink
