// Windows: streams have no control socket; `vexlink center` says so.
#include "ControlSocket.h"

namespace vexlink_cli {

std::unique_ptr<ControlSocket> ControlSocket::open(const std::string&, std::string& error) {
    error = "streams have no control socket on Windows";
    return nullptr;
}

ControlSocket::~ControlSocket() = default;

bool ControlSocket::takeRecenterRequest() { return false; }

bool requestRecenter(const std::optional<std::string>&, std::vector<std::string>&,
                     std::string& error) {
    error = "recentering from another program is not available on Windows";
    return false;
}

bool requestPause(const std::optional<std::string>&, std::vector<std::string>&,
                  std::string& error) {
    error = "pausing from another program is not available on Windows";
    return false;
}

}  // namespace vexlink_cli
