/*
 * Helpers that let tests drive real modal loops from inside. WaitUntil and Pump spin a nested
 * QEventLoop, so timers, posted messages and paints keep arriving while a test waits. RunModal
 * arms two timers before the blocking DoModal call. The first runs the script once the dialog is
 * the innermost modal window. The second ends every modal window if the deadline passes.
 * OnNextModal polls afx::testing::ModalStack for a new visible top window, and the input helpers
 * reach controls through their native widgets.
 */
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <afx/Testing.h>

namespace afxtest {

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
    // A condition already met returns at once, without spinning a loop.
    if (cond()) return true;
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cond()) loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { loop.quit(); });
    // Polls every 5 ms. Both timers quit the loop, and the final check decides, so a condition met
    // at the deadline still counts.
    poll.start(5);
    deadline.start(timeoutMs);
    loop.exec();
    return cond();
}

void Pump(int ms) {
    QEventLoop loop;
    // Runs the event loop for the given time, so timers, posted messages and paints are delivered
    // meanwhile.
    QTimer::singleShot(ms, &loop, [&] { loop.quit(); });
    loop.exec();
}

namespace {

// Ends every modal window of the layer, innermost first.
void CloseAllModals() {
    const auto stack = afx::testing::ModalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        // Message boxes are answered Ok and dialogs end with kTimedOut; any other window on the
        // stack is left as it is.
        if (auto* box = qobject_cast<QMessageBox*>(*it)) {
            box->done(QMessageBox::Ok);
        } else if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromNativeWindow(*it))) {
            dialog->EndDialog(kTimedOut);
        }
    }
}

}  // namespace

int RunModal(CDialog& dialog, std::function<void(CDialog&)> script, int timeoutMs) {
    bool ran = false;
    bool timedOut = false;
    QTimer poll;
    // DoModal blocks, so the timers armed here fire inside the dialog's own modal loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits until the dialog itself is the innermost modal window. The flag and stop keep the
        // script to one run even if it spins nested loops.
        if (ran || !afx::testing::IsInnermostModal(dialog)) return;
        ran = true;
        poll.stop();
        script(dialog);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        timedOut = true;
        CloseAllModals();
    });
    poll.start(5);
    deadline.start(timeoutMs);
    const int result = dialog.DoModal();
    if (timedOut) ADD_FAILURE() << "the dialog was still open after " << timeoutMs << " ms";
    // On a timeout, kTimedOut replaces whatever DoModal returned, so callers can tell the two
    // apart.
    return timedOut ? kTimedOut : result;
}

void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs) {
    const auto before = afx::testing::ModalStack();
    QWidget* top = before.empty() ? nullptr : before.back();
    // Allocated on the heap because it must outlive this call; deleteLater frees it after it fires
    // for the last time.
    auto* poll = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, top, action, elapsed, timeoutMs] {
        const auto stack = afx::testing::ModalStack();
        QWidget* now = stack.empty() ? nullptr : stack.back();
        // Ready means a visible top window that was not on top when OnNextModal was called.
        const bool ready = now && now != top && now->isVisible();
        *elapsed += 5;
        if (!ready && *elapsed < timeoutMs) return;
        poll->stop();
        poll->deleteLater();
        if (!ready) {
            ADD_FAILURE() << "no modal window opened within " << timeoutMs << " ms";
            return;
        }
        action(now);
    });
    poll->start(5);
}

QWidget* ControlWidget(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item ? item->GetSafeNativeWindow() : nullptr;
}

void ClickControl(CWnd& dialog, int id) {
    QWidget* widget = ControlWidget(dialog, id);
    if (!widget) {
        ADD_FAILURE() << "no control " << id;
        return;
    }
    QPoint where = widget->rect().center();
    // For a radio button the indicator is clicked instead of the centre.
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        // The indicator, which every radio button has whatever its caption's length.
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        where = radio->style()
                    ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio)
                    .center();
    }
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, where);
}

void PressKey(CWnd& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* window = dialog.GetSafeNativeWindow();
    if (!window) return;
    // Keys go to the focused control if there is one, otherwise to the window.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

void DismissMessageBox(QWidget* box) {
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    if (!messageBox) return;
    QAbstractButton* ok = messageBox->button(QMessageBox::Ok);
    // Without an Ok button the first button stands in; a box with no buttons is left open.
    if (!ok && !messageBox->buttons().isEmpty()) ok = messageBox->buttons().front();
    if (ok) ok->click();
}

int FocusedControlId(CWnd& dialog) {
    QWidget* window = dialog.GetSafeNativeWindow();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    CWnd* control = focus ? CWnd::FromNativeWindow(focus) : nullptr;
    // -1 when nothing has focus, when the focused widget maps to no window, or when the dialog
    // itself has focus.
    return control && control != &dialog ? control->GetDlgCtrlID() : -1;
}

}  // namespace afxtest
