/*
 * Implements the test hooks by reaching into the window layer: system menus through GetSystemMenu,
 * painting through the shared paint log, sizing through the window's widget, and the modal stack
 * through the Qt backend's registry. Each call reads or acts on the window's state as it is at the
 * moment of the call.
 */
#include <afx/Testing.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "../src/WindowState.h"

namespace afx::testing {

std::vector<CMenu::Item> SystemMenuItems(CWnd& window) {
    CMenu* menu = window.GetSystemMenu(FALSE);
    return menu ? menu->Items() : std::vector<CMenu::Item>{};
}

// The first non-separator item with the id decides the result: a disabled one returns FALSE
// without looking further. The command is sent from a zero-delay single shot whose context is the
// window's widget, so TRUE comes back before the command runs.
BOOL ChooseSystemMenuItem(CWnd& window, UINT id) {
    CMenu* menu = window.GetSystemMenu(FALSE);
    if (!menu) return FALSE;
    for (const CMenu::Item& item : menu->Items()) {
        if (item.IsSeparator() || item.id != id) continue;
        if (!item.IsEnabled()) return FALSE;
        QTimer::singleShot(0, window.GetSafeNativeWindow(),
                           [&window, id] { window.SendMessage(WM_SYSCOMMAND, id, 0); });
        return TRUE;
    }
    return FALSE;
}

QWidget* OpenSystemMenu() {
    // Only an active popup named afxSystemMenu counts, so any other open popup gives null.
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->objectName() == "afxSystemMenu" ? popup : nullptr;
}

void StartPaintLog() {
    detail::PaintLogOf().records.clear();
    detail::PaintLogOf().active = true;
}

std::vector<PaintRecord> PaintLog() { return detail::PaintLogOf().records; }

void StopPaintLog() {
    detail::PaintLogOf().active = false;
    detail::PaintLogOf().records.clear();
}

QImage Render(CWnd& window) {
    QWidget* widget = window.GetSafeNativeWindow();
    return widget ? widget->grab().toImage() : QImage();
}

// A window is resized freely only when it has its own frame widget and WS_THICKFRAME. Otherwise
// setFixedSize sets both its minimum and maximum to w x h.
void SetClientSize(CWnd& window, int w, int h) {
    QWidget* widget = window.GetSafeNativeWindow();
    if (!widget) return;
    // A window with a sizing frame is resized as a user would; the others' size is fixed.
    if (detail::WindowState::Of(window).frame && (window.GetStyle() & WS_THICKFRAME))
        widget->resize(w, h);
    else widget->setFixedSize(w, h);
}

// Skips entries whose widget is already destroyed (null QPointers) and keeps the outermost-first
// order.
std::vector<QWidget*> ModalStack() {
    std::vector<QWidget*> out;
    for (const auto& w : detail::ModalWidgets())
        if (w) out.push_back(w);
    return out;
}

// Needs the dialog's own loop to be running and its widget to be the last live entry, so a message
// box opened above the dialog makes this false.
bool IsInnermostModal(const CDialog& dialog) {
    const auto stack = ModalStack();
    return dialog.IsRunningModal() && !stack.empty() &&
           stack.back() == dialog.GetSafeNativeWindow();
}

std::vector<QWidget*> OpenMessageBoxes() {
    std::vector<QWidget*> out;
    for (QWidget* w : ModalStack())
        if (qobject_cast<QMessageBox*>(w)) out.push_back(w);
    return out;
}

}  // namespace afx::testing
