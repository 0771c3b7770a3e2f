/*
 * DialogWindow turns Qt events on a dialog's QDialog into messages sent to its CDialog. Painting
 * becomes WM_PAINT with the window state's painting flag raised around it. Escape and Enter become
 * WM_COMMAND clicks of IDCANCEL or the default button, and the close box becomes WM_SYSCOMMAND
 * SC_CLOSE. The system menu is rebuilt as a QMenu from the CDialog's CMenu each time it opens,
 * either by Alt+Space through one application-wide filter or by a context click on an empty spot,
 * a label or a group box. DialogState holds the controls in template order, and its group
 * operations find a group by scanning WS_GROUP flags around an index.
 */
#include "DialogWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QCoreApplication>
#include <QTimer>

#include <afx/CMenu.h>
#include <afx/DialogUnits.h>
#include <afx/Fonts.h>

#include "WindowState.h"

namespace afx::detail {

namespace {

Qt::WindowFlags FlagsFor(DWORD style) {
    // A window with a minimise box is a normal top-level window, so that window managers
    // offer minimising; the others are dialogs.
    Qt::WindowFlags flags = (style & WS_MINIMIZEBOX) ? Qt::Window : Qt::Dialog;
    // CustomizeWindowHint turns off the default decorations, so each hint added below shows only
    // what the style asks for. The fixed-size hint keeps the dialog from being resized.
    flags |= Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    // WS_CAPTION is compared whole, so both of its bits must be set.
    if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// Alt+Space opens the system menu of the dialog that the key goes to, whichever of its controls
// has the focus; the control never sees the key.
class SystemKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // As an application-wide filter this sees every object's events; anything but an Alt+Space
        // press passes on untouched by returning false.
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored and Alt must be the only other one, so Ctrl+Alt+Space
        // passes on.
        if (key->key() != Qt::Key_Space ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // window() gives the top-level widget, so a key pressed on any control reaches its dialog.
        // Keys in windows that are not a DialogWindow, such as a frame window or a message box,
        // pass on.
        auto* dialog = widget ? dynamic_cast<DialogWindow*>(widget->window()) : nullptr;
        if (!dialog) return false;
        dialog->OpenSystemMenu();
        // Returning true eats the key.
        return true;
    }
};

// Each DialogWindow constructor calls this, but it installs at most one filter per application.
// The QPointer clears when the filter dies with its QCoreApplication, so a later application gets
// a new filter. With no application yet, nothing is installed, and a later dialog tries again.
void InstallSystemKeys() {
    static QPointer<SystemKeys> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new SystemKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace

DialogWindow::DialogWindow(CDialog& dialog, const DialogTemplate& tmpl)
    : QDialog(nullptr, FlagsFor(tmpl.style)), m_dialog(dialog) {
    // A null caption gives an empty title.
    setWindowTitle(QString::fromUtf8(tmpl.caption ? tmpl.caption : ""));
    if (tmpl.style & DS_SETFONT) setFont(MapTemplateFont(tmpl.fontFace, tmpl.pointSize));
    setAutoFillBackground(true);  // the platform paints the background before OnPaint
    setSizeGripEnabled(false);
    setFixedSize(DialogUnitsToPixelsX(tmpl.cx), DialogUnitsToPixelsY(tmpl.cy));
    InstallSystemKeys();
}

// A null system menu opens nothing. An open popup is closed first, so only one shows at a time.
// WA_DeleteOnClose frees each popup when it closes, and the QPointer m_menu then reads null.
void DialogWindow::OpenSystemMenu() {
    CMenu* menu = m_dialog.GetSystemMenu(FALSE);
    if (!menu) return;
    if (m_menu) m_menu->close();
    auto* popup = new QMenu(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName("afxSystemMenu");
    for (const CMenu::Item& item : menu->Items()) {
        if (item.IsSeparator()) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(QString::fromUtf8(item.text.c_str()));
        action->setEnabled(item.IsEnabled());
        action->setData(item.id);
        const UINT id = item.id;
        // The command arrives once the menu has closed, as a chosen menu item does.
        connect(action, &QAction::triggered, this, [this, id] {
            // The zero-time timer defers WM_SYSCOMMAND until triggered() has returned and the menu
            // is gone. Because the timer uses this window as its context, it is dropped if the
            // window is deleted first.
            QTimer::singleShot(0, this, [this, id] { m_dialog.SendMessage(WM_SYSCOMMAND, id, 0); });
        });
    }
    m_menu = popup;
    popup->popup(mapToGlobal(QPoint(0, 0)));
}

// The painting flag is what CWnd::DestroyWindow reads to defer deleting a widget that is still
// inside its own paint event.
void DialogWindow::paintEvent(QPaintEvent*) {
    WindowState& state = WindowState::Of(m_dialog);
    state.painting = true;
    m_dialog.SendMessage(WM_PAINT);
    state.painting = false;
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // The Escape click still goes out when there is no IDCANCEL control, with a null lParam. A
    // disabled cancel button swallows the key.
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        CWnd* cancel = m_dialog.GetDlgItem(IDCANCEL);
        if (!cancel || cancel->IsWindowEnabled())
            m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(cancel));
        return;
    }
    if (mods == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A push button with the focus clicks itself; anything else gives the default button.
        DialogState* state = DialogState::Of(m_dialog);
        // Without a DialogState the default is IDOK. Otherwise it is the first BS_DEFPUSHBUTTON in
        // template order, falling back to IDOK.
        const UINT id = state ? state->DefaultCommandId() : IDOK;
        CWnd* button = m_dialog.GetDlgItem(static_cast<int>(id));
        if (!button || button->IsWindowEnabled())
            m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(button));
        return;
    }
    QWidget::keyPressEvent(event);  // not QDialog's: Esc and Enter are handled above
}

// Ignoring the event keeps the window open; whether it goes depends on how the dialog handles
// SC_CLOSE.
void DialogWindow::closeEvent(QCloseEvent* event) {
    // The close box is the system menu's Close.
    event->ignore();
    m_dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    QWidget* child = childAt(event->pos());
    // A click on bare background, a label or a group box opens the system menu; over any other
    // child the event is ignored.
    if (!child || qobject_cast<QLabel*>(child) || qobject_cast<QGroupBox*>(child)) OpenSystemMenu();
    else event->ignore();
}

// This handles key presses on the widgets it watches. A bare Up or Left arrow gives step -1 and a
// bare Down or Right arrow gives +1.
bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier besides the keypad one lets the key through, so Shift+arrow reaches the
    // control.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: step = 1; break;
    default: return false;
    }
    auto* control =
        dynamic_cast<ControlWnd*>(CWnd::FromNativeWindow(qobject_cast<QWidget*>(watched)));
    DialogState* state = DialogState::Of(m_dialog);
    // The key passes on for widgets that are not controls, for a dialog without state, and for
    // edits and up-downs.
    if (!control || !state || control->WantsArrowKeys()) return false;
    state->MoveInGroup(*control, step);
    // The key is eaten even when MoveInGroup finds nothing to move to.
    return true;
}

// Whatever calls reject() or accept() on the QDialog gets the matching button click instead, with
// no control in lParam. The QDialog does not close on its own here.
void DialogWindow::reject() {
    m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void DialogWindow::accept() { m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// ---- DialogState --------------------------------------------------------------------------

DialogState::~DialogState() {
    // The controls' windows go before the widgets they stand for, last first (an up-down lets
    // go of its buddy, the control before it).
    while (!controls.empty()) controls.pop_back();
    window.reset();
}

// GroupOf walks back to the nearest control carrying WS_GROUP (or to 0), and forward to just
// before the next control carrying WS_GROUP. The control's own flag counts, so it can start its
// group. Example: styles G,-,-,G,- give {0,3} for index 2 and {3,5} for index 3.
std::pair<size_t, size_t> DialogState::GroupOf(size_t index) const {
    size_t first = index;
    while (first > 0 && !(controls[first]->GetStyle() & WS_GROUP)) --first;
    size_t end = index + 1;
    while (end < controls.size() && !(controls[end]->GetStyle() & WS_GROUP)) ++end;
    return {first, end};
}

// IndexOf is a linear search by pointer.
size_t DialogState::IndexOf(const CWnd* control) const {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].get() == control) return i;
    return controls.size();
}

UINT DialogState::DefaultCommandId() const {
    for (const auto& c : controls)
        if (c->GetKind() == ControlWnd::Kind::PushButton &&
            (c->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return c->Item().id;
    return IDOK;
}

// A radio button that is not in the list, or is disabled, does nothing and sends no notification.
// The check is set first, then the other automatic radios of the group are cleared, and BN_CLICKED
// goes last, so its handler sees the final state. Radios that are not automatic are left as they
// are.
void DialogState::ClickAutoRadio(ControlWnd& radio) {
    const size_t index = IndexOf(&radio);
    if (index == controls.size() || !radio.IsWindowEnabled()) return;
    radio.SendMessage(BM_SETCHECK, BST_CHECKED);
    const auto [first, end] = GroupOf(index);
    for (size_t i = first; i < end; ++i)
        if (i != index && controls[i]->IsAutoRadio())
            controls[i]->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    radio.Notify(BN_CLICKED);
}

// MoveInGroup tries the other members of the group, one by one in the direction of step, wrapping
// around. A group of one has none to try and gives false.
bool DialogState::MoveInGroup(ControlWnd& from, int step) {
    const size_t index = IndexOf(&from);
    if (index == controls.size()) return false;
    const auto [first, end] = GroupOf(index);
    const size_t count = end - first;
    for (size_t n = 1; n < count; ++n) {
        const long span = static_cast<long>(count);
        const long offset = static_cast<long>(index - first) + step * static_cast<long>(n);
        // Adding span before the second modulo keeps a negative offset in range. Example: first 4,
        // count 3, index 4, step -1: n=1 gives offset -1, which maps to 2, so i is 6; n=2 gives
        // offset -2, which maps to 1, so i is 5.
        const size_t i = first + static_cast<size_t>(((offset % span) + span) % span);
        ControlWnd& target = *controls[i];
        const auto kind = target.GetKind();
        if (kind == ControlWnd::Kind::Static || kind == ControlWnd::Kind::GroupBox) continue;
        if (!target.IsWindowEnabled() || !target.IsWindowVisible()) continue;
        target.SetFocus();
        // The focus selects an automatic radio button; one already selected is not clicked
        // again, so its command is not repeated.
        if (target.IsAutoRadio() && target.SendMessage(BM_GETCHECK) != BST_CHECKED)
            target.SendMessage(BM_CLICK);
        return true;
    }
    return false;
}

}  // namespace afx::detail
