// The warning box: the application's message handler, or a modal Windows message box.
#include "platform/CommApi.h"
#include "platform/MessageHandler.h"
#include "platform/win32/System.h"

namespace vexlink::platform {

int MessageBoxA(const char* text, const char* caption, unsigned flags) {
    if (text == nullptr) text = "";
    if (passToMessageHandler(text)) return 1;
    return win32::messageBox(text, caption, flags);
}

}  // namespace vexlink::platform
