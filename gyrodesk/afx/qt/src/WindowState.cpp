/*
 * Keeps what a Qt window holds besides its widget: the system menu's items and when they are
 * enabled, window timers that deliver WM_TIMER through the application's event queue, and two
 * process-wide registries, one binding widgets to their CWnd for FromNativeWindow and one stacking
 * the open modal widgets. Timers live in a map keyed by id: SetTimer creates or restarts an entry
 * and KillTimer erases it. The erase destroys the QTimer unless a tick that is running still holds
 * a locked pointer to it. Modal widgets are pushed when they open and popped from the innermost
 * end.
 */
#include "WindowState.h"

#include <unordered_map>

#include <QCoreApplication>
#include <QWidget>

namespace afx::detail {

void WindowState::FillSystemMenu(CMenu& menu) {
    menu.AppendMenu(MF_STRING, SC_RESTORE, "&Restore");
    menu.AppendMenu(MF_STRING, SC_MOVE, "&Move");
    menu.AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
}

// Restore is enabled only while the window is iconic, and Move only while it is not. Minimize also
// needs WS_MINIMIZEBOX, so without that style it stays grayed. Nothing happens before a system
// menu exists.
void WindowState::UpdateSystemMenu() {
    if (!systemMenu) return;
    const bool iconic = window.IsIconic();
    const bool minimizeBox = (window.GetStyle() & WS_MINIMIZEBOX) != 0;
    auto enable = [&](UINT id, bool on) {
        systemMenu->EnableMenuItem(id, on ? MF_ENABLED : MF_GRAYED);
    };
    enable(SC_RESTORE, iconic);
    enable(SC_MOVE, !iconic);
    enable(SC_MINIMIZE, minimizeBox && !iconic);
    enable(SC_CLOSE, true);
}

UINT_PTR WindowState::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
    // operator[] inserts an empty slot for a new id, so calling again with the same id reuses its
    // QTimer and only changes its proc and period.
    auto& slot = timers[id];
    if (!slot) {
        slot = std::make_shared<WindowTimer>();
        slot->timer.setTimerType(Qt::PreciseTimer);
        std::weak_ptr<WindowTimer> weak = slot;
        // The lambda captures a weak pointer rather than the slot, so the connection does not keep
        // a killed timer alive. The QTimer is the connection's context, so the connection ends
        // with it.
        QObject::connect(&slot->timer, &QTimer::timeout, &slot->timer, [this, weak, id] {
            auto t = weak.lock();
            if (!t || t->pending) return;  // killed, or one tick is already waiting
            t->pending = true;
            // The tick waits in the application's queue, not the timer's, so a handler may kill
            // the timer (deleting it) while the tick runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, weak, id] {
                    // pending is cleared before the handler runs, so the next timeout may queue a
                    // tick as soon as control returns to the event loop.
                    auto t = weak.lock();
                    if (!t) return;  // killed while the tick waited
                    t->pending = false;
                    // With no TIMERPROC the tick goes through the window's own message dispatch as
                    // WM_TIMER with lParam 0.
                    if (t->proc) t->proc(&window, WM_TIMER, id, 0);
                    else window.SendMessage(WM_TIMER, id, 0);
                },
                Qt::QueuedConnection);
        });
    }
    slot->proc = proc;
    slot->timer.start(static_cast<int>(elapse));  // restarts a running timer
    return id;
}

// Erasing drops the map's shared pointer, so a tick already queued fails to lock its weak pointer
// and does nothing. An unknown id returns FALSE.
BOOL WindowState::KillTimer(UINT_PTR id) { return timers.erase(id) ? TRUE : FALSE; }

namespace {
// Function-local statics are built on first use, so they exist whichever caller registers first.
std::unordered_map<const QWidget*, CWnd*>& Widgets() {
    static std::unordered_map<const QWidget*, CWnd*> widgets;
    return widgets;
}
std::vector<QPointer<QWidget>>& Modals() {
    static std::vector<QPointer<QWidget>> modals;
    return modals;
}
}  // namespace

void RegisterWidget(const QWidget* widget, CWnd* window) { Widgets()[widget] = window; }
void UnregisterWidget(const QWidget* widget) { Widgets().erase(widget); }

void PushModal(QWidget* widget) { Modals().emplace_back(widget); }
// Searches from the innermost end and removes the first entry that is the widget or whose widget
// is already destroyed. At most one entry goes per call, and none if nothing matches.
void PopModal(QWidget* widget) {
    auto& m = Modals();
    for (auto it = m.end(); it != m.begin();) {
        --it;
        if (*it == widget || it->isNull()) {
            m.erase(it);
            return;
        }
    }
}
const std::vector<QPointer<QWidget>>& ModalWidgets() { return Modals(); }

}  // namespace afx::detail

CWnd* CWnd::FromNativeWindow(QWidget* widget) {
    auto& w = afx::detail::Widgets();
    auto it = w.find(widget);
    return it == w.end() ? nullptr : it->second;
}
