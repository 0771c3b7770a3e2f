// What every backend's windows share: the message-map dispatch, default processing, and the
// calls that come down to messages (texts, radio buttons, a dialog's items by id).
#include <afx/CWnd.h>

#include <vector>

#include <afx/MessageBox.h>

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Only WM_COMMAND carries a notification code and a control id, in the high and low words of
    // wParam. Other messages are looked up with both set to zero.
    const UINT code = message == WM_COMMAND ? HIWORD(static_cast<DWORD>(wParam)) : 0;
    const UINT id = message == WM_COMMAND ? LOWORD(static_cast<DWORD>(wParam)) : 0;
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(GetMessageMap(), message, code, id);
    if (!entry) return FALSE;
    CCmdTarget* target = this;
    *result = 0;
    // Calls the handler through the pointer form its signature names. An AfxSig_end entry counts
    // as unhandled, so Dispatch then runs default processing.
    switch (entry->nSig) {
    case AfxSig_vv: (target->*entry->pfn.vv)(); break;
    case AfxSig_vw: (target->*entry->pfn.vw)(static_cast<UINT>(wParam)); break;
    case AfxSig_vwl: (target->*entry->pfn.vwl)(static_cast<UINT>(wParam), lParam); break;
    // A handler that returns a handle has it passed back as the message result, as OnQueryDragIcon
    // needs.
    case AfxSig_hv: *result = reinterpret_cast<LRESULT>((target->*entry->pfn.hv)()); break;
    case AfxSig_end: return FALSE;
    }
    return TRUE;
}

// Saves the caller's current message and puts it back afterwards, so a nested SendMessage inside a
// handler does not leave Default answering for the inner message.
LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    const CurrentMessage current{message, wParam, lParam};
    const CurrentMessage* outer = m_current;
    m_current = &current;
    LRESULT result = 0;
    handled = OnWndMsg(message, wParam, lParam, &result) != FALSE;
    if (!handled) result = DefWindowProc(message, wParam, lParam);
    m_current = outer;
    return result;
}

// Outside any Dispatch there is no message to default, so it returns 0.
LRESULT CWnd::Default() {
    if (!m_current) return 0;
    return DefWindowProc(m_current->message, m_current->wParam, m_current->lParam);
}

// These base handlers only run default processing for the message being dispatched.
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }

void CWnd::SetWindowText(const char* text) {
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// Asks for the length first and sizes the buffer one byte larger for the terminating zero. If the
// text grows between the two sends, it is cut to fit the buffer.
int CWnd::GetWindowText(CString& text) const {
    CWnd* self = const_cast<CWnd*>(this);
    const auto length = static_cast<size_t>(self->SendMessage(WM_GETTEXTLENGTH));
    std::vector<char> buffer(length + 1, '\0');
    self->SendMessage(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    text = buffer.data();
    return text.GetLength();
}

void CWnd::SetDlgItemText(int nID, const char* text) {
    if (CWnd* item = GetDlgItem(nID)) item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int nID, CString& text) const {
    if (CWnd* item = GetDlgItem(nID)) return item->GetWindowText(text);
    text.Empty();
    return 0;
}

// Each id from first to last inclusive that names an item is set, and only check is checked. Ids
// with no item are skipped, and a check outside the range clears them all.
void CWnd::CheckRadioButton(int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (CWnd* item = GetDlgItem(id))
            item->SendMessage(BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED);
}

// A missing item reads as unchecked.
UINT CWnd::IsDlgButtonChecked(int nID) const {
    CWnd* item = GetDlgItem(nID);
    return item ? static_cast<UINT>(item->SendMessage(BM_GETCHECK)) : BST_UNCHECKED;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* item = GetDlgItem(nID);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
    return ::MessageBox(this, text, caption, type);
}
