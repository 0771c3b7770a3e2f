/*
 * Builds a dialog's Qt window and its controls from a resource template, then runs it modally in a
 * nested event loop or leaves it open as a modeless window. CreateFromTemplate makes the
 * DialogState that owns the window and the controls, places the window against its owner, links
 * the tab order and calls OnInitDialog. DestroyFromTemplate tears that state down. DoModal, Create
 * and DestroyWindow are all built on this pair. EndDialog records the result in m_result and
 * m_ended and exits the loop kept in the state.
 */
#include <afx/CDialog.h>

#include <QApplication>
#include <QEventLoop>
#include <QWindow>

#include <afx/CDC.h>
#include <afx/CWinApp.h>
#include <afx/DialogUnits.h>
#include <afx/Resources.h>

#include "DialogWindow.h"
#include "WindowState.h"

using afx::detail::ControlWnd;
using afx::detail::DialogState;
using afx::detail::DialogWindow;

// No window exists yet; the template id and the parent are read later by CreateFromTemplate.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

// Any window the object still has goes with it.
CDialog::~CDialog() { DestroyFromTemplate(); }

namespace {

// The window a new dialog belongs to: its parent, else the innermost visible modal window,
// else the application's main window.
QWidget* OwnerFor(const CDialog& dialog, CWnd* parent) {
    // The owner is chosen in this order: the explicit parent's window, then the innermost visible
    // modal window, then the visible main window.
    if (parent && parent->GetSafeNativeWindow()) return parent->GetSafeNativeWindow();
    // The modal list is walked from its back, so the most recently pushed modal window wins.
    const auto& modals = afx::detail::ModalWidgets();
    for (auto it = modals.rbegin(); it != modals.rend(); ++it)
        if (*it && (*it)->isVisible()) return *it;
    CWnd* main = AfxGetMainWnd();
    // A dialog that is itself the main window is not made its own owner.
    if (main && main != &dialog && main->GetSafeNativeWindow() &&
        main->GetSafeNativeWindow()->isVisible())
        return main->GetSafeNativeWindow();
    return nullptr;
}

}  // namespace

bool CDialog::CreateFromTemplate(bool modal) {
    const afx::DialogTemplate* tmpl = afx::FindDialogTemplate(m_templateId);
    // Creation fails without a template, or when the running application is not a QApplication;
    // the callers then run DestroyFromTemplate.
    if (!tmpl || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;

    m_dialog = std::make_unique<DialogState>();
    m_dialog->tmpl = tmpl;
    m_dialog->window = std::make_unique<DialogWindow>(*this, *tmpl);
    DialogWindow* window = m_dialog->window.get();
    // Attach registers the window under this dialog and stores the template style, which Create
    // later tests for WS_VISIBLE.
    Attach(window, m_pParentWnd, 0, tmpl->style);

    QWidget* owner = OwnerFor(*this, m_pParentWnd);
    if (owner && owner != window) {
        // winId() forces the native window into existence, so that windowHandle() is non-null for
        // setTransientParent.
        window->winId();
        if (owner->windowHandle())
            window->windowHandle()->setTransientParent(owner->windowHandle());
    }
    // The template's position is relative to the owner's client area.
    const QPoint origin = owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    // With no owner, the template offset is taken from the screen origin (0,0) instead of from the
    // owner's client area.
    window->move(origin +
                 QPoint(afx::DialogUnitsToPixelsX(tmpl->x), afx::DialogUnitsToPixelsY(tmpl->y)));
    // Modality is set before the window is first shown.
    if (modal) window->setWindowModality(Qt::ApplicationModal);

    // The previous control is handed to each new one, so that an auto-buddy up-down can bind to
    // the control just before it.
    ControlWnd* previous = nullptr;
    QWidget* lastInChain = nullptr;
    for (const afx::DialogItemTemplate& item : tmpl->items) {
        auto control = ControlWnd::Create(*this, *tmpl, item, window, previous);
        QWidget* widget = control->GetSafeNativeWindow();
        // Earlier controls lie above later ones, so where two overlap the first one shows.
        widget->lower();
        // Controls that don't take arrow keys have their events seen first by the dialog window.
        if (!control->WantsArrowKeys()) widget->installEventFilter(window);
        // Template order is the tab order.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (lastInChain) QWidget::setTabOrder(lastInChain, widget);
            lastInChain = widget;
        }
        previous = control.get();
        m_dialog->controls.push_back(std::move(control));
    }
    // Builds the system menu now for templates that ask for one.
    if (tmpl->style & WS_SYSMENU) GetSystemMenu(FALSE);

    // The flag is reset before OnInitDialog, which may itself call EndDialog; DoModal then skips
    // its loop.
    m_ended = false;
    // A nonzero return puts the focus on the first enabled WS_TABSTOP control in template order;
    // if no control qualifies, the focus is left alone.
    if (OnInitDialog()) {
        for (const auto& c : m_dialog->controls)
            if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled()) {
                c->SetFocus();
                break;
            }
    }
    return true;
}

void CDialog::DestroyFromTemplate() {
    if (!m_dialog) return;
    // The state is moved out first, so m_dialog is already null for any call made during Detach or
    // during teardown. Detach unregisters the window and destroys owned windows while the window
    // still exists.
    std::unique_ptr<DialogState> state = std::move(m_dialog);
    Detach();
    state.reset();
}

int CDialog::DoModal() {
    // A dialog whose window already exists returns -1.
    if (m_dialog) return -1;  // the window exists already
    // -1 stays the result unless EndDialog sets another one.
    m_result = -1;
    if (!CreateFromTemplate(true)) {
        DestroyFromTemplate();
        return -1;
    }
    // Skipped when OnInitDialog already ended the dialog.
    if (!m_ended) {
        QWidget* window = m_dialog->window.get();
        window->show();
        window->activateWindow();
        // The modal stack is what OwnerFor, CenterWindow and GetActiveWindow consult.
        afx::detail::PushModal(window);
        QEventLoop loop;
        // Storing the loop lets EndDialog exit it, and tells DestroyWindow that the dialog is
        // modal.
        m_dialog->loop = &loop;
        m_inModalLoop = true;
        // Checked again in case showing or activating the window ran code that ended the dialog.
        if (!m_ended) loop.exec(QEventLoop::DialogExec);
        m_inModalLoop = false;
        m_dialog->loop = nullptr;
        afx::detail::PopModal(window);
    }
    // The result is copied before teardown; the loop's own exit code is not used.
    const int result = m_result;
    DestroyFromTemplate();
    return result;
}

// Creates the dialog modeless. A zero id or a null parent keeps the value given to the
// constructor.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_dialog) return FALSE;
    if (templateId) m_templateId = templateId;
    if (parent) m_pParentWnd = parent;
    if (!CreateFromTemplate(false)) {
        DestroyFromTemplate();
        return FALSE;
    }
    // The window is shown only when the template style has WS_VISIBLE.
    if (GetStyle() & WS_VISIBLE) m_dialog->window->show();
    return TRUE;
}

BOOL CDialog::DestroyWindow() {
    if (!m_dialog) return FALSE;
    // The window can't be deleted under the running loop, so the dialog is ended with IDCANCEL and
    // DoModal destroys it once the loop returns.
    if (m_dialog->loop) {
        EndDialog(IDCANCEL);  // a modal dialog goes when its loop returns
        return TRUE;
    }
    DestroyFromTemplate();
    return TRUE;
}

// The result and the flag are recorded even when no window exists; the next CreateFromTemplate
// clears m_ended.
void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (!m_dialog) return;
    m_dialog->window->hide();
    if (m_dialog->loop) m_dialog->loop->exit(result);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* window = GetSafeNativeWindow();
    switch (message) {
    case WM_SYSCOMMAND:
        if (!window) return 0;
        // The low four bits are masked off, so a command carrying extra bits there still matches
        // its SC_ value.
        switch (static_cast<UINT>(wParam) & 0xFFF0) {
        // Routed through WM_CLOSE, so the Cancel rule below applies to it too.
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE: window->showMinimized(); break;
        case SC_RESTORE: window->showNormal(); break;
        case SC_MOVE:
            // Moving with the keyboard is the window manager's; start its move.
            if (window->windowHandle()) window->windowHandle()->startSystemMove();
            break;
        default: break;
        }
        return 0;
    case WM_CLOSE: {
        // A dialog closes as its Cancel command, unless a Cancel button is disabled.
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // With no Cancel control, IDCANCEL is still sent, with a null control pointer.
        if (!cancel || cancel->IsWindowEnabled())
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ICONERASEBKGND: {
        // The DC arrives in wParam; the whole client rectangle is filled with the background.
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            CRect client;
            GetClientRect(&client);
            dc->FillBackground(client);
        }
        return TRUE;
    }
    // WM_CLOSE never reaches the base class, so the base's destroy-on-close does not apply to
    // dialogs.
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
