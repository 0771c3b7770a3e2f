/*
 * Binds CWnd objects to native windows through a process-wide handle-to-object map that Attach
 * fills and Detach empties, and forwards most CWnd calls to the win32 backend, answering FALSE,
 * zero or null while no native window is bound. Messages reach an object's message map through
 * WindowState::Dispatch, where a handler that calls DefWindowProc marks the message unhandled so
 * the system's default processing runs. Windows made by CreateEx are bound by TopLevelCreated
 * while the system creates them, get their messages through DispatchTopLevelMessage and are
 * unbound by TopLevelDestroyed on their last message. A stack of modal windows lets
 * GetActiveWindow prefer the innermost one.
 */
#include <afx/CWnd.h>

#include <algorithm>
#include <unordered_map>

#include <afx/GdiObjects.h>
#include <afx/MessageBox.h>

#include "../../src/NativeMenu.h"
#include "WindowState.h"

namespace win32 = afx::win32;

namespace afx::detail {

namespace {
// One entry per native handle, built on first use; a later Attach of the same handle overwrites
// the entry, so the last object attached wins.
std::unordered_map<win32::Hwnd, CWnd*>& Windows() {
    static std::unordered_map<win32::Hwnd, CWnd*> windows;
    return windows;
}
// Modal windows in the order they were pushed, so the innermost is at the back.
std::vector<CWnd*>& Modals() {
    static std::vector<CWnd*> modals;
    return modals;
}
}  // namespace

// A handle that no object has attached gives null, so callers must expect unregistered windows
// such as plain child controls.
CWnd* FromNative(win32::Hwnd window) {
    const auto it = Windows().find(window);
    return it == Windows().end() ? nullptr : it->second;
}

void PushModal(CWnd* window) { Modals().push_back(window); }
// std::erase removes every occurrence of the window, not just the last, so one pop undoes any
// number of pushes of the same window.
void PopModal(CWnd* window) { std::erase(Modals(), window); }
// Used by GetActiveWindow, so message boxes are owned by the innermost open modal before the
// system's active window is consulted.
CWnd* InnermostModal() { return Modals().empty() ? nullptr : Modals().back(); }

// Handles may send messages to the same window, re-entering this function, so the outer call's
// wantDefault is saved, cleared for this message and restored afterwards; otherwise a nested
// DefWindowProc would make the outer message look unhandled, or the reverse.
win32::Dispatched WindowState::Dispatch(CWnd& window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState& state = Of(window);
    const bool outerDefault = state.wantDefault;
    state.wantDefault = false;
    bool handled = false;
    LRESULT result = window.Dispatch(message, wParam, lParam, handled);
    // A handler that reports handled but called DefWindowProc ends up unhandled: the dialog
    // procedure then returns FALSE and the top-level procedure calls DefWindowProcW.
    handled = handled && !state.wantDefault;
    // The drag image is the layer's icon object; the system takes its native icon.
    if (handled && message == WM_QUERYDRAGICON && result)
        result = reinterpret_cast<LRESULT>(reinterpret_cast<HICON>(result)->large);
    state.wantDefault = outerDefault;
    return {handled, result};
}

// Bridges for the menu code, which holds menus as void*; the pointer is taken to be a win32 menu
// handle.
void NativeAppendMenu(void* menu, UINT flags, UINT_PTR id, const char* text) {
    win32::AppendMenu(static_cast<win32::Hmenu>(menu), flags, id, text);
}

void NativeEnableMenuItem(void* menu, UINT id, UINT enable) {
    win32::EnableMenuItem(static_cast<win32::Hmenu>(menu), id, enable);
}

}  // namespace afx::detail

// Every CWnd owns its WindowState from construction, so the other methods use m_state without a
// null check.
CWnd::CWnd() : m_state(std::make_unique<afx::detail::WindowState>(*this)) {}

// Only windows still flagged top-level are destroyed here; their unbinding happens inside that
// call through TopLevelDestroyed, and Detach then clears whatever remains.
CWnd::~CWnd() {
    // A window of CreateEx's that is still there goes with its object.
    if (m_state->topLevel && m_widget) CWnd::DestroyWindow();
    Detach();
}

// Only a non-null handle is registered; the identity fields are set either way, so attaching null
// just clears the binding fields.
void CWnd::Attach(afx::NativeWindow widget, CWnd* parent, UINT id, DWORD style) {
    m_widget = widget;
    m_parent = parent;
    m_id = id;
    m_style = style;
    if (widget) afx::detail::Windows()[widget] = this;
}

// The entry is erased only while it still maps to this object, so a handle that another CWnd has
// since attached keeps that object's mapping. The cached system menu wrapper is dropped because
// its native menu belongs to the old window.
void CWnd::Detach() {
    if (m_widget) {
        auto& windows = afx::detail::Windows();
        if (auto it = windows.find(m_widget); it != windows.end() && it->second == this)
            windows.erase(it);
    }
    m_state->systemMenu.reset();
    m_widget = nullptr;
    m_parent = nullptr;
}

// ---- Dispatch: every message goes to the native window, whose procedure hands a dialog's
// messages to its message map -------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Nothing is sent while unbound; the result is then 0.
    if (!m_widget) return 0;
    // A device context travels as the layer's HDC; the system takes its native one.
    if (message == WM_ICONERASEBKGND && wParam)
        wParam = reinterpret_cast<WPARAM>(reinterpret_cast<HDC>(wParam)->native);
    return win32::SendMessage(m_widget, message, wParam, lParam);
}

// The system's own processing follows the handler (the dialog procedure reports the message
// as not handled).
LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) {
    // Sets the flag that WindowState::Dispatch reads after the handler returns; the 0 returned
    // here is not used because the message then counts as unhandled.
    m_state->wantDefault = true;
    return 0;
}

// ---- The window itself ------------------------------------------------------------------------

BOOL CWnd::EnableWindow(BOOL enable) {
    // The backend returns ::EnableWindow's value, which is nonzero when the window was disabled
    // before the call, not whether the call succeeded.
    return m_widget && win32::EnableWindow(m_widget, enable != FALSE);
}
BOOL CWnd::IsWindowEnabled() const { return m_widget && win32::IsWindowEnabled(m_widget); }
BOOL CWnd::IsWindowVisible() const { return m_widget && win32::IsWindowVisible(m_widget); }
// ::ShowWindow's value, passed through, tells whether the window was visible before the call.
BOOL CWnd::ShowWindow(int command) { return m_widget && win32::ShowWindow(m_widget, command); }

// The previous focus is read before focus moves; it is null when nothing focused maps to a CWnd.
CWnd* CWnd::SetFocus() {
    CWnd* previous = GetFocus();
    if (m_widget) win32::SetFocus(m_widget);
    return previous;
}

// Walks from the focused native window up through its parents to the first one with an object, so
// focus in an unregistered control of a registered dialog yields the dialog.
CWnd* CWnd::GetFocus() {
    for (win32::Hwnd w = win32::GetFocus(); w; w = win32::GetParent(w))
        if (CWnd* wnd = afx::detail::FromNative(w)) return wnd;
    return nullptr;
}

void CWnd::Invalidate(BOOL erase) {
    if (m_widget) win32::Invalidate(m_widget, erase != FALSE);
}

// The client rectangle always starts at 0,0; an unbound window gives an empty rectangle.
void CWnd::GetClientRect(LPRECT rect) const {
    if (!rect) return;
    int width = 0;
    int height = 0;
    if (m_widget) win32::GetClientSize(m_widget, width, height);
    *rect = RECT{0, 0, width, height};
}

// Screen coordinates from the system; an unbound window leaves the rectangle zeroed.
void CWnd::GetWindowRect(LPRECT rect) const {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    if (m_widget) win32::GetWindowRect(m_widget, rect->left, rect->top, rect->right, rect->bottom);
}

// A null or unbound window means the primary monitor's work area; on failure FALSE is returned and
// the area may be left as it was.
BOOL AfxGetWorkArea(CWnd* window, LPRECT area) {
    if (!area) return FALSE;
    return win32::GetWorkArea(window ? window->GetSafeNativeWindow() : nullptr, area->left,
                              area->top, area->right, area->bottom);
}

// The alternate owner is used only if it is bound; otherwise the native owner. The backend centres
// on that owner only while it is visible and not minimized, and otherwise on the monitor's work
// area.
void CWnd::CenterWindow(CWnd* alternateOwner) {
    if (!m_widget) return;
    afx::NativeWindow owner = alternateOwner ? alternateOwner->m_widget : nullptr;
    if (!owner) owner = win32::GetOwner(m_widget);
    win32::CenterWindow(m_widget, owner);
}

BOOL CWnd::IsIconic() const { return m_widget && win32::IsIconic(m_widget); }

CWnd* CWnd::GetDlgItem(int nID) const {
    if (!m_widget) return nullptr;
    // Template item ids are written as WORDs, so the id is masked to match: nID -1 becomes 0xFFFF,
    // the value an item id of -1 was stored as.
    win32::Hwnd item = win32::GetDlgItem(m_widget, nID & 0xFFFF);
    return item ? afx::detail::FromNative(item) : nullptr;
}

// ---- Timers, system menu -------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT elapse, TIMERPROC) {
    // The timer procedure argument is ignored: expiry arrives as WM_TIMER through the window's
    // procedure. An elapse of 0 is raised to 1 ms. The id is returned on success and 0 on failure.
    if (!m_widget || !win32::SetTimer(m_widget, nIDEvent, std::max(elapse, 1u))) return 0;
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return m_widget && win32::KillTimer(m_widget, nIDEvent); }

CMenu* CWnd::GetSystemMenu(BOOL revert) {
    // Only windows whose style has WS_SYSMENU have one here.
    if (!m_widget || !(m_style & WS_SYSMENU)) return nullptr;
    // Reverting restores the system's default menu and drops the wrapper, so the next call builds
    // a fresh one around the new native menu.
    if (revert) {
        win32::GetSystemMenu(m_widget, true);
        m_state->systemMenu.reset();
        return nullptr;
    }
    // The wrapper is made once and cached until revert or Detach, so repeated calls return the
    // same CMenu.
    if (!m_state->systemMenu) {
        m_state->systemMenu = std::make_unique<CMenu>();
        m_state->systemMenu->SetNativeMenu(win32::GetSystemMenu(m_widget, false));
    }
    return m_state->systemMenu.get();
}

// ---- Top-level windows of one's own -----------------------------------------------------------

// A window of the layer's own class: bound when the system creates it, its messages through the
// message map, unbound after its last one (whether DestroyWindow, the default WM_CLOSE or its
// owner's end destroyed it).
namespace afx::win32 {

// Called from the window procedure on WM_NCCREATE, before CreateWindowExW returns, so the messages
// sent during creation already reach the message map; a top-level window has no parent and id 0.
void TopLevelCreated(void* context, Hwnd window) {
    auto& wnd = *static_cast<CWnd*>(context);
    afx::detail::WindowState::Bind(wnd, window, nullptr, 0, wnd.GetStyle());
}

Dispatched DispatchTopLevelMessage(void* context, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
    auto& wnd = *static_cast<CWnd*>(context);
    // Messages arriving while unbound yield a default Dispatched, which the procedure treats as
    // unhandled.
    if (!wnd.GetSafeNativeWindow()) return {};
    return afx::detail::WindowState::Dispatch(wnd, message, wParam, lParam);
}

// Runs on WM_NCDESTROY, the window's last message. topLevel is cleared first so neither the
// destructor nor DestroyWindow treats the object as owning a live window afterwards.
void TopLevelDestroyed(void* context) {
    auto& wnd = *static_cast<CWnd*>(context);
    afx::detail::WindowState::Of(wnd).topLevel = false;
    afx::detail::WindowState::Unbind(wnd);
}

}  // namespace afx::win32

// Fails on an object already bound. topLevel is set before creation because binding happens inside
// it, and is cleared again if creation fails. The rectangle is the client area: {100,50,500,350}
// asks for a 400 by 300 client at 100,50, and the backend grows it to the frame size.
BOOL CWnd::CreateEx(const char* windowName, DWORD style, const RECT& rect, CWnd* owner) {
    if (m_widget) return FALSE;
    m_style = style;
    m_state->topLevel = true;
    // A left of CW_USEDEFAULT leaves the position to the system; the size still comes from the
    // rectangle.
    const bool atDefault = rect.left == CW_USEDEFAULT;
    const win32::Hwnd window = win32::CreateTopLevel(
        windowName, style, atDefault, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, owner ? owner->m_widget : nullptr, this);
    if (!window) {
        m_state->topLevel = false;
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_widget) return FALSE;
    // Kept because Detach below clears m_widget.
    afx::NativeWindow window = m_widget;
    // A window of one's own hears WM_DESTROY and is unbound after its last message.
    if (m_state->topLevel) return win32::DestroyWindow(window);
    // A child is detached first, so the map no longer points at this object once the native window
    // goes.
    Detach();
    return win32::DestroyWindow(window);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_widget && win32::PostMessage(m_widget, message, wParam, lParam);
}

// The backend restores a minimized window before bringing it forward.
BOOL CWnd::SetForegroundWindow() { return m_widget && win32::SetForegroundWindow(m_widget); }

CWnd* CWnd::FromNativeWindow(afx::NativeWindow window) { return afx::detail::FromNative(window); }

// HWND is the layer's window type here, so a CWnd* is returned; an open modal wins over the
// system's active window, and an active native window with no object gives null.
HWND GetActiveWindow() {
    if (CWnd* modal = afx::detail::InnermostModal()) return modal;
    win32::Hwnd active = win32::GetActiveWindow();
    return active ? afx::detail::FromNative(active) : nullptr;
}
