/*
 * Wraps an attached QWidget and answers window calls on it, returning FALSE, zero or null while no
 * widget is attached. Attach registers the widget so FromNativeWindow can map widgets back to
 * their objects. Detach destroys owned windows, unregisters the widget and drops timers and the
 * system menu. Per-window extras live in a WindowState that each object gets at construction. The
 * modal stack kept by that module decides ownership in CenterWindow and the result of
 * GetActiveWindow.
 */
#include <afx/CWnd.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <afx/MessageBox.h>

#include "WindowState.h"
#include "WindowText.h"

// m_state is created for every object, and Detach and the destructor rely on it being non-null.
CWnd::CWnd() : m_state(std::make_unique<afx::detail::WindowState>(*this)) {}

CWnd::~CWnd() {
    // A window of CreateEx's that is still there goes with its object.
    if (m_state->frame) CWnd::DestroyWindow();
    // Runs even when no widget is attached, clearing owned windows, timers and the menu.
    Detach();
}

void CWnd::Attach(QWidget* widget, CWnd* parent, UINT id, DWORD style) {
    m_widget = widget;
    m_parent = parent;
    m_id = id;
    m_style = style;
    afx::detail::RegisterWidget(widget, this);
}

void CWnd::Detach() {
    // Owned windows go with their owner's window.
    while (!m_state->owned.empty()) m_state->owned.back()->DestroyWindow();
    if (m_widget) afx::detail::UnregisterWidget(m_widget);
    // Timers are dropped so that none fires for a detached object.
    m_state->timers.clear();
    m_state->systemMenu.reset();
    m_widget = nullptr;
    m_parent = nullptr;
}

// ---- Dispatch -----------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The handled flag is discarded; only the result is returned.
    bool handled = false;
    return Dispatch(message, wParam, lParam, handled);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_widget) return 0;
    switch (message) {
    case WM_SETTEXT:
        m_widget->setWindowTitle(QString::fromUtf8(reinterpret_cast<const char*>(lParam)));
        return TRUE;
    // The length is counted in UTF-8 bytes, not characters: "é" counts as 2.
    case WM_GETTEXTLENGTH: return m_widget->windowTitle().toUtf8().size();
    // wParam is the buffer size and lParam the buffer.
    case WM_GETTEXT: return afx::detail::CopyWindowText(m_widget->windowTitle(), wParam, lParam);
    // By default, closing destroys the window; CDialog overrides this.
    case WM_CLOSE: DestroyWindow(); return 0;
    default: return 0;
    }
}

// ---- The window itself --------------------------------------------------------------------

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    // Returns the previous disabled state, not success: enabling a disabled window returns TRUE.
    const BOOL wasDisabled = !m_widget->isEnabled();
    m_widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled(); }
BOOL CWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }

BOOL CWnd::ShowWindow(int command) {
    if (!m_widget) return FALSE;
    const BOOL wasVisible = m_widget->isVisible();
    switch (command) {
    // SW_RESTORE and SW_SHOWNORMAL both restore the normal size; any other command just shows the
    // window.
    case SW_HIDE: m_widget->hide(); break;
    case SW_MINIMIZE: m_widget->showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: m_widget->showNormal(); break;
    default: m_widget->show(); break;
    }
    return wasVisible;
}

CWnd* CWnd::SetFocus() {
    // The old focus is read before the focus moves.
    CWnd* previous = GetFocus();
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus() {
    QWidget* focus = QApplication::focusWidget();
    // Walks up from the focused widget to the nearest ancestor with a registered CWnd, so an inner
    // part of a control reports the control.
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (CWnd* wnd = FromNativeWindow(w)) return wnd;
    return nullptr;
}

void CWnd::Invalidate(BOOL) {
    if (m_widget) m_widget->update();
}

// The client origin is always (0,0).
void CWnd::GetClientRect(LPRECT rect) const {
    if (!rect) return;
    *rect = RECT{0, 0, m_widget ? m_widget->width() : 0, m_widget ? m_widget->height() : 0};
}

void CWnd::GetWindowRect(LPRECT rect) const {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    if (!m_widget) return;
    // Uses the top-level frame in screen coordinates, even for a child window.
    const QRect frame = m_widget->window()->frameGeometry();
    *rect = RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
}

BOOL AfxGetWorkArea(CWnd* window, LPRECT area) {
    QWidget* widget = window ? window->GetSafeNativeWindow() : nullptr;
    // Falls back to the primary screen when there is no widget or the widget has no screen.
    QScreen* screen =
        widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen || !area) return FALSE;
    const QRect r = screen->availableGeometry();
    *area = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    // Only top-level windows are moved.
    if (!m_widget || !m_widget->isWindow()) return;
    QWidget* owner = nullptr;
    if (alternateOwner) owner = alternateOwner->GetSafeNativeWindow();
    if (!owner && m_parent) owner = m_parent->GetSafeNativeWindow();
    if (!owner) {
        // A window without a parent is owned by the innermost modal window below it.
        const auto& modals = afx::detail::ModalWidgets();
        for (auto it = modals.rbegin(); it != modals.rend(); ++it)
            if (*it && *it != m_widget && (*it)->isVisible()) {
                owner = *it;
                break;
            }
    }
    QRect area;
    // A hidden or minimized owner is ignored, and the screen's available area is used instead.
    if (owner && owner->isVisible() && !owner->isMinimized()) {
        area = owner->frameGeometry();
    } else {
        QScreen* screen =
            m_widget->screen() ? m_widget->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->availableGeometry();
    }
    // move() places a window's frame.
    const QRect frame = m_widget->frameGeometry();
    // With an area at left 0 and width 1000 and a frame 300 wide, x = 0 + (1000 - 300) / 2 = 350.
    m_widget->move(area.left() + (area.width() - frame.width()) / 2,
                   area.top() + (area.height() - frame.height()) / 2);
}

BOOL CWnd::IsIconic() const { return m_widget && m_widget->isMinimized(); }

// ---- Controls by id -----------------------------------------------------------------------

CWnd* CWnd::GetDlgItem(int nID) const {
    if (!m_widget) return nullptr;
    // Only direct children are searched, and a match must also name this window as its parent.
    for (QObject* child : m_widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        CWnd* wnd = FromNativeWindow(w);
        // Only the low 16 bits of nID are compared, so 0x10001 finds control 1.
        if (wnd && wnd->m_parent == this && wnd->GetDlgCtrlID() == (nID & 0xFFFF)) return wnd;
    }
    return nullptr;
}

// ---- Timers, system menu, message box -----------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT elapse, TIMERPROC proc) {
    // Without a widget no timer is set, and 0 is returned.
    if (!m_widget) return 0;
    return m_state->SetTimer(nIDEvent, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return m_state->KillTimer(nIDEvent); }

CMenu* CWnd::GetSystemMenu(BOOL revert) {
    // Only windows styled WS_SYSMENU have a system menu.
    if (!m_widget || !(m_style & WS_SYSMENU)) return nullptr;
    if (revert || !m_state->systemMenu) {
        m_state->systemMenu = std::make_unique<CMenu>();
        afx::detail::WindowState::FillSystemMenu(*m_state->systemMenu);
    }
    // A revert rebuilds the default menu but returns null.
    if (revert) return nullptr;
    // The menu entries are refreshed on every call.
    m_state->UpdateSystemMenu();
    return m_state->systemMenu.get();
}

HWND GetActiveWindow() {
    // The innermost registered modal window wins over Qt's active window.
    const auto& modals = afx::detail::ModalWidgets();
    for (auto it = modals.rbegin(); it != modals.rend(); ++it)
        if (*it)
            if (CWnd* wnd = CWnd::FromNativeWindow(*it)) return wnd;
    // May still return null when the active Qt window has no CWnd registered for it.
    if (QWidget* active = QApplication::activeWindow()) return CWnd::FromNativeWindow(active);
    return nullptr;
}
