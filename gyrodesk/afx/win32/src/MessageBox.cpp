#include <afx/MessageBox.h>

#include <afx/CWnd.h>

#include "WindowState.h"

// The system's own box: its modal loop keeps serving the owner's timers.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return afx::win32::MessageBox(owner ? owner->GetSafeNativeWindow() : nullptr, text ? text : "",
                                  caption ? caption : afx::kDefaultMessageBoxCaption, type);
}

int AfxMessageBox(const char* text, UINT type) {
    return MessageBox(GetActiveWindow(), text, nullptr, type);
}
