// A UDP destination, apart from the rest of the command line: the socket code includes it
// without the library's headers, whose DWORD and HANDLE clash with those of <winsock2.h>.
#pragma once

#include <string>

namespace vexlink_cli {

// A UDP destination as given: host name or address, and port.
struct Endpoint {
    std::string host = "127.0.0.1";
    int port = 4242;
};

}  // namespace vexlink_cli
