// The application's message handler, which takes the warning box's text in place of the box.
#pragma once

namespace vexlink::platform {

// Hands text to the handler installed with SetMessageHandler: true when one took it, false when
// none is installed and the box is the backend's own.
bool passToMessageHandler(const char* text);

}  // namespace vexlink::platform
