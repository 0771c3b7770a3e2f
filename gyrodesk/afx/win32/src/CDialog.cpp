#include <afx/CDialog.h>

#include <afx/CWinApp.h>
#include <afx/GdiObjects.h>
#include <afx/Resources.h>

#include "WindowState.h"

namespace win32 = afx::win32;
using afx::detail::DialogState;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() { DestroyFromTemplate(); }

namespace {

// The window a new dialog belongs to: its parent, else the innermost modal dialog, else the
// application's main window when it is there.
win32::Hwnd OwnerFor(const CDialog& dialog, CWnd* parent) {
    if (parent && parent->GetSafeNativeWindow()) return parent->GetSafeNativeWindow();
    CWnd* modal = afx::detail::InnermostModal();
    if (modal && modal != &dialog && modal->GetSafeNativeWindow())
        return modal->GetSafeNativeWindow();
    CWnd* main = AfxGetMainWnd();
    if (main && main != &dialog && main->GetSafeNativeWindow()) return main->GetSafeNativeWindow();
    return nullptr;
}

}  // namespace

namespace afx::win32 {

bool InitDialog(void* context, Hwnd window) {
    return DialogState::Init(*static_cast<CDialog*>(context), window);
}

Dispatched DispatchDialogMessage(void* context, unsigned message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    auto& dialog = *static_cast<CDialog*>(context);
    if (!dialog.GetSafeNativeWindow()) return {};
    return afx::detail::WindowState::Dispatch(dialog, message, wParam, lParam);
}

}  // namespace afx::win32

bool DialogState::Init(CDialog& dialog, win32::Hwnd window) {
    DialogState& state = *dialog.m_dialog;
    dialog.Attach(window, dialog.m_pParentWnd, 0, state.tmpl->style);
    // The controls in template order, which is the order of the native children.
    size_t index = 0;
    for (win32::Hwnd child = win32::FirstChild(window); child && index < state.tmpl->items.size();
         child = win32::NextSibling(child), ++index) {
        const afx::DialogItemTemplate& item = state.tmpl->items[index];
        auto control = std::make_unique<CWnd>();
        afx::detail::WindowState::Bind(*control, child, &dialog, item.id, item.style);
        state.controls.push_back(std::move(control));
    }
    // The program's icon (the first of its table) in the caption and the task bar.
    const auto icons = AfxGetResourceTable().icons;
    if (!icons.empty() && !win32::GetOwner(window))
        if (HICON icon = afx::LoadIconResource(icons.front().id))
            win32::SetWindowIcons(window, icon->large, icon->small);
    if (state.tmpl->style & WS_SYSMENU) dialog.GetSystemMenu(FALSE);
    dialog.m_ended = false;
    return dialog.OnInitDialog() != FALSE;
}

bool CDialog::CreateFromTemplate(bool modal) {
    const afx::DialogTemplate* tmpl = afx::FindDialogTemplate(m_templateId);
    if (!tmpl) return false;
    m_dialog = std::make_unique<DialogState>();
    m_dialog->tmpl = tmpl;
    m_ended = false;
    // A modal dialog shows once its loop runs.
    afx::DialogTemplate shown = *tmpl;
    if (modal) shown.style &= ~WS_VISIBLE;
    const win32::Hwnd window =
        win32::CreateDialogFromTemplate(shown, OwnerFor(*this, m_pParentWnd), this);
    return window != nullptr && GetSafeNativeWindow() == window;
}

void CDialog::DestroyFromTemplate() {
    if (!m_dialog) return;
    std::unique_ptr<DialogState> state = std::move(m_dialog);
    const win32::Hwnd window = GetSafeNativeWindow();
    for (auto& control : state->controls) afx::detail::WindowState::Unbind(*control);
    if (window) win32::DestroyWindow(window);
    Detach();
}

int CDialog::DoModal() {
    if (m_dialog) return -1;  // the window exists already
    m_result = -1;
    if (!CreateFromTemplate(true)) {
        DestroyFromTemplate();
        return -1;
    }
    if (!m_ended) {
        const win32::Hwnd window = GetSafeNativeWindow();
        // The owner takes no input while its modal dialog runs.
        const win32::Hwnd owner = win32::GetOwner(window);
        const bool ownerWasEnabled = owner && win32::IsWindowEnabled(owner);
        if (ownerWasEnabled) win32::EnableWindow(owner, false);
        win32::ShowWindow(window, SW_SHOW);
        win32::SetForegroundWindow(window);
        afx::detail::PushModal(this);
        m_inModalLoop = true;
        win32::RunModalLoop(window, m_ended);
        m_inModalLoop = false;
        afx::detail::PopModal(this);
        // Enabled again before this one goes, so that the owner is activated in its place.
        if (ownerWasEnabled) win32::EnableWindow(owner, true);
    }
    const int result = m_result;
    DestroyFromTemplate();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_dialog) return FALSE;
    if (templateId) m_templateId = templateId;
    if (parent) m_pParentWnd = parent;
    if (!CreateFromTemplate(false)) {
        DestroyFromTemplate();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::DestroyWindow() {
    if (!m_dialog) return FALSE;
    if (m_inModalLoop) {
        EndDialog(IDCANCEL);  // a modal dialog goes when its loop returns
        return TRUE;
    }
    DestroyFromTemplate();
    return TRUE;
}

void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (const win32::Hwnd window = GetSafeNativeWindow()) {
        win32::ShowWindow(window, SW_HIDE);
        win32::PostMessage(window, 0, 0, 0);  // wakes the modal loop
    }
}

// The system's dialog processing: Esc, Enter, the close box, the system menu.
LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWnd::DefWindowProc(message, wParam, lParam);
}
