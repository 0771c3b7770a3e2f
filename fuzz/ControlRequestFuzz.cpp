// Feeds arbitrary messages to the parser of a running stream's requests: only "center", with at
// most one line end after it, is a request; nothing else is, however long.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ControlRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    const bool center = message == "center" || message == "center\n" || message == "center\r\n";
    const auto request = vexlink_cli::parseControlRequest(message);
    if ((request == vexlink_cli::ControlRequest::Center) != center) std::abort();
    if (!center && request != vexlink_cli::ControlRequest::None) std::abort();
    return 0;
}
