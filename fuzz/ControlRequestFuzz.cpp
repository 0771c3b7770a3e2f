// Feeds arbitrary messages to the parser of a running stream's requests: only "center" and
// "pause", each with at most one line end after it, are requests; nothing else is, however long.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ControlRequest.h"

namespace {

bool isWord(std::string_view message, std::string_view word) {
    return message.substr(0, word.size()) == word &&
           (message.size() == word.size() || message.substr(word.size()) == "\n" ||
            message.substr(word.size()) == "\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vexlink_cli::ControlRequest;
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    const ControlRequest expected = isWord(message, "center")  ? ControlRequest::Center
                                    : isWord(message, "pause") ? ControlRequest::Pause
                                                               : ControlRequest::None;
    if (vexlink_cli::parseControlRequest(message) != expected) std::abort();
    return 0;
}
