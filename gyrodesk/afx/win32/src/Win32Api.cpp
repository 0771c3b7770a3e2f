// The backend's only file that includes <windows.h>: see Win32Api.h.
#include "Win32Api.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The functions of this file are named after the calls they make; <windows.h> makes some of those
// names macros for their A or W variants. This file calls the W variants by name.
#undef AppendMenu
#undef LoadBitmap
#undef LoadIcon
#undef MessageBox
#undef PostMessage
#undef SendMessage

namespace afx::win32 {

namespace {

std::wstring Widen(const char* text) {
    if (!text || !*text) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::string Narrow(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, wide.data(), length + 1);
    return Narrow(wide.data(), got);
}

// ---- The in-memory dialog template ----------------------------------------------------------

// A DLGTEMPLATE and its DLGITEMTEMPLATEs, written word by word.
class TemplateWriter {
public:
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const std::wstring& text) {
        for (wchar_t c : text) Word(static_cast<WORD>(c));
        Word(0);
    }
    void AlignDword() {
        if (words_.size() % 2) Word(0);
    }
    const WORD* Data() const { return words_.data(); }

private:
    std::vector<WORD> words_;  // a vector of WORDs keeps the start DWORD-aligned
};

// The predefined classes' atoms; the up-down control goes by its class name.
void ItemClass(TemplateWriter& out, ControlClass kind) {
    switch (kind) {
    case ControlClass::Button: out.Word(0xFFFF), out.Word(0x0080); return;
    case ControlClass::Edit: out.Word(0xFFFF), out.Word(0x0081); return;
    case ControlClass::Static: out.Word(0xFFFF), out.Word(0x0082); return;
    case ControlClass::UpDown: out.Text(UPDOWN_CLASSW); return;
    }
}

// A caption "#<id>" of a bitmap static names its resource by ordinal.
void ItemCaption(TemplateWriter& out, const DialogItemTemplate& item) {
    const char* caption = item.caption ? item.caption : "";
    if ((item.style & SS_TYPEMASK) == SS_BITMAP && item.kind == ControlClass::Static &&
        caption[0] == '#') {
        out.Word(0xFFFF);
        out.Word(static_cast<WORD>(std::atoi(caption + 1)));
        return;
    }
    out.Text(Widen(caption));
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return InitDialog(reinterpret_cast<void*>(lParam), window) ? TRUE : FALSE;
    }
    void* context = reinterpret_cast<void*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!context) return FALSE;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        return FALSE;
    }
    const Dispatched answer = DispatchDialogMessage(context, message, wParam, lParam);
    if (!answer.handled) return FALSE;
    switch (message) {
    // These few give their result as the procedure's own.
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: return answer.result;
    default: SetWindowLongPtrW(window, DWLP_MSGRESULT, answer.result); return TRUE;
    }
}

}  // namespace

// ---- Application ------------------------------------------------------------------------------

void InitCommonControls() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void RunModalLoop(Hwnd dialog, const bool& ended) {
    MSG msg;
    while (!ended) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// ---- Dialogs ----------------------------------------------------------------------------------

Hwnd CreateDialogFromTemplate(const DialogTemplate& tmpl, Hwnd owner, void* context) {
    TemplateWriter out;
    const bool setFont = tmpl.fontFace != nullptr;
    DWORD style = tmpl.style;
    if (setFont) style |= DS_SETFONT;
    out.Dword(style);
    out.Dword(0);  // extended style
    out.Word(static_cast<WORD>(tmpl.items.size()));
    out.Word(static_cast<WORD>(tmpl.x));
    out.Word(static_cast<WORD>(tmpl.y));
    out.Word(static_cast<WORD>(tmpl.cx));
    out.Word(static_cast<WORD>(tmpl.cy));
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(Widen(tmpl.caption));
    if (setFont) {
        out.Word(static_cast<WORD>(tmpl.pointSize));
        out.Text(Widen(tmpl.fontFace));
    }
    for (const DialogItemTemplate& item : tmpl.items) {
        out.AlignDword();
        out.Dword(WS_CHILD | WS_VISIBLE | item.style);
        out.Dword(0);
        out.Word(static_cast<WORD>(item.x));
        out.Word(static_cast<WORD>(item.y));
        out.Word(static_cast<WORD>(item.cx));
        out.Word(static_cast<WORD>(item.cy));
        out.Word(static_cast<WORD>(item.id));
        ItemClass(out, item.kind);
        ItemCaption(out, item);
        out.Word(0);  // no creation data
    }
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                      reinterpret_cast<LPCDLGTEMPLATEW>(out.Data()), owner,
                                      DialogProc, reinterpret_cast<LPARAM>(context));
}

// ---- Windows ----------------------------------------------------------------------------------

std::intptr_t SendMessage(Hwnd window, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
    switch (message) {
    case WM_SETTEXT:
        return SetWindowTextW(window, Widen(reinterpret_cast<const char*>(lParam)).c_str());
    case WM_GETTEXTLENGTH: return static_cast<std::intptr_t>(WindowText(window).size());
    case WM_GETTEXT: {
        if (wParam == 0) return 0;
        const std::string text = WindowText(window);
        const size_t count = std::min(text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), count);
        reinterpret_cast<char*>(lParam)[count] = '\0';
        return static_cast<std::intptr_t>(count);
    }
    default: return SendMessageW(window, message, wParam, lParam);
    }
}

bool PostMessage(Hwnd window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PostMessageW(window, message, wParam, lParam) != FALSE;
}

bool DestroyWindow(Hwnd window) { return ::DestroyWindow(window) != FALSE; }
bool EnableWindow(Hwnd window, bool enable) { return ::EnableWindow(window, enable) != FALSE; }
bool IsWindowEnabled(Hwnd window) { return ::IsWindowEnabled(window) != FALSE; }
bool IsWindowVisible(Hwnd window) { return ::IsWindowVisible(window) != FALSE; }
bool ShowWindow(Hwnd window, int command) { return ::ShowWindow(window, command) != FALSE; }
bool IsIconic(Hwnd window) { return ::IsIconic(window) != FALSE; }
Hwnd SetFocus(Hwnd window) { return ::SetFocus(window); }
Hwnd GetFocus() { return ::GetFocus(); }
Hwnd GetActiveWindow() { return ::GetActiveWindow(); }
Hwnd GetParent(Hwnd window) { return ::GetAncestor(window, GA_PARENT); }
Hwnd GetOwner(Hwnd window) { return ::GetWindow(window, GW_OWNER); }
bool SetForegroundWindow(Hwnd window) {
    if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
    return ::SetForegroundWindow(window) != FALSE;
}
void Invalidate(Hwnd window, bool erase) { InvalidateRect(window, nullptr, erase); }

void GetClientSize(Hwnd window, int& width, int& height) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CenterWindow(Hwnd window, Hwnd owner) {
    RECT area{};
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        GetWindowRect(owner, &area);
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
        area = monitor.rcWork;
    }
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Hwnd GetDlgItem(Hwnd dialog, int id) { return ::GetDlgItem(dialog, id); }
Hwnd FirstChild(Hwnd window) { return ::GetWindow(window, GW_CHILD); }
Hwnd NextSibling(Hwnd child) { return ::GetWindow(child, GW_HWNDNEXT); }
int GetDlgCtrlID(Hwnd window) { return ::GetDlgCtrlID(window); }

void SetWindowIcons(Hwnd window, Hicon large, Hicon small) {
    if (large) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// ---- Timers, menus, message boxes ---------------------------------------------------------------

bool SetTimer(Hwnd window, std::uintptr_t id, unsigned elapse) {
    return ::SetTimer(window, id, elapse, nullptr) != 0;
}
bool KillTimer(Hwnd window, std::uintptr_t id) { return ::KillTimer(window, id) != FALSE; }

Hmenu GetSystemMenu(Hwnd window, bool revert) { return ::GetSystemMenu(window, revert); }

bool AppendMenu(Hmenu menu, unsigned flags, std::uintptr_t id, const char* text) {
    if (flags & MF_SEPARATOR) return AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) != FALSE;
    return AppendMenuW(menu, flags | MF_STRING, id, Widen(text).c_str()) != FALSE;
}

void EnableMenuItem(Hmenu menu, unsigned id, unsigned enable) {
    ::EnableMenuItem(menu, id, MF_BYCOMMAND | enable);
}

int MessageBox(Hwnd owner, const char* text, const char* caption, unsigned type) {
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), type);
}

// ---- Painting and images ------------------------------------------------------------------------

Hdc BeginPaint(Hwnd window, void*& token) {
    auto* paint = new PAINTSTRUCT{};
    token = paint;
    return ::BeginPaint(window, paint);
}

void EndPaint(Hwnd window, void*& token) {
    auto* paint = static_cast<PAINTSTRUCT*>(token);
    if (!paint) return;
    ::EndPaint(window, paint);
    delete paint;
    token = nullptr;
}

Hdc CreateCompatibleDC(Hdc dc) { return ::CreateCompatibleDC(dc); }
void DeleteDC(Hdc dc) { ::DeleteDC(dc); }
Hbitmap SelectBitmap(Hdc dc, Hbitmap bitmap) {
    return static_cast<HBITMAP>(SelectObject(dc, bitmap));
}

bool BitBlt(Hdc target, int x, int y, int width, int height, Hdc source, int xSource, int ySource) {
    return ::BitBlt(target, x, y, width, height, source, xSource, ySource, SRCCOPY) != FALSE;
}

bool DrawIcon(Hdc dc, int x, int y, Hicon icon) {
    return DrawIconEx(dc, x, y, icon, 32, 32, 0, nullptr, DI_NORMAL) != FALSE;
}

void FillBackground(Hdc dc, int left, int top, int right, int bottom) {
    const RECT rect{left, top, right, bottom};
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
}

Hbitmap LoadBitmap(unsigned id, int& width, int& height) {
    auto* bitmap = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                                   IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    BITMAP info{};
    if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
        width = info.bmWidth;
        height = info.bmHeight;
    }
    return bitmap;
}

void DeleteBitmap(Hbitmap bitmap) { DeleteObject(bitmap); }

Hicon LoadIcon(unsigned id, int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

int GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

}  // namespace afx::win32
