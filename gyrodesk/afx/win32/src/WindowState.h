// What a window of the Win32 backend keeps besides its native window, and the binding of native
// windows to the layer's.
#pragma once

#include <memory>
#include <vector>

#include <afx/CDialog.h>
#include <afx/CMenu.h>
#include <afx/CWnd.h>

#include "Win32Api.h"

namespace afx::detail {

struct WindowState {
    explicit WindowState(CWnd& window) : window(window) {}
    static WindowState& Of(CWnd& window) { return *window.m_state; }

    // Hands a message of the native dialog procedure to window's message map. Unhandled, or
    // handled by a call of Default(), it goes to the system's default processing.
    static win32::Dispatched Dispatch(CWnd& window, UINT message, WPARAM wParam, LPARAM lParam);

    // Binds a window to its native window (as control id of parent), and undoes it.
    static void Bind(CWnd& window, win32::Hwnd native, CWnd* parent, UINT id, DWORD style) {
        window.Attach(native, parent, id, style);
    }
    static void Unbind(CWnd& window) { window.Detach(); }

    CWnd& window;
    std::unique_ptr<CMenu> systemMenu;
    bool wantDefault = false;  // the handler being run asked for default processing
    bool topLevel = false;     // a window of CreateEx's (the layer's own window class)
};

// The dialog's native window, its template and the windows of its controls.
struct DialogState {
    const DialogTemplate* tmpl = nullptr;
    std::vector<std::unique_ptr<CWnd>> controls;

    // WM_INITDIALOG: binds the dialog and its controls, then runs OnInitDialog.
    static bool Init(CDialog& dialog, win32::Hwnd window);
};

// The layer's window of a native window, or null.
CWnd* FromNative(win32::Hwnd window);

// The modal dialogs that run, outermost first.
void PushModal(CWnd* window);
void PopModal(CWnd* window);
CWnd* InnermostModal();

}  // namespace afx::detail
