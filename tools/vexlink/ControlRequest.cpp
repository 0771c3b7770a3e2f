/*
 * Turns one raw message into a request: at most one trailing CRLF or LF is removed, and the rest
 * must equal a request word exactly.
 */
#include "ControlRequest.h"

namespace vexlink_cli {

ControlRequest parseControlRequest(std::string_view message) {
    // Checked before the line end is stripped, so the limit counts the line end too.
    if (message.size() > kControlRequestMax) return ControlRequest::None;
    if (message.ends_with("\r\n"))
        message.remove_suffix(2);
    else if (message.ends_with('\n'))
        message.remove_suffix(1);
    if (message == kCenterRequest) return ControlRequest::Center;
    if (message == kPauseRequest) return ControlRequest::Pause;
    return ControlRequest::None;
}

}  // namespace vexlink_cli
