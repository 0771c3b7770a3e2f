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
#undef DrawText
#undef TextOut
#undef LoadBitmap
#undef LoadIcon
#undef MessageBox
#undef PostMessage
#undef SendMessage

namespace afx::win32 {

namespace {

// UTF-8 to UTF-16. The first call counts units including the terminator, so the string is trimmed
// by one after conversion: "abc" gives length 4 and a result of 3 units. Null, empty or
// unconvertible input gives an empty string.
std::wstring Widen(const char* text) {
    if (!text || !*text) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

// The length excludes any terminator, so the result holds exactly the converted text; a size of 0
// or less makes an empty string.
std::string Narrow(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// The buffer has room for the terminator; only the units actually copied are converted.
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
    // Appends in template order; Data stays valid only until the next append.
    void Word(WORD value) { words_.push_back(value); }
    // Low word first, the little-endian layout the template reader expects.
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    // UTF-16 units and a terminating 0; an empty string writes the 0 alone.
    void Text(const std::wstring& text) {
        for (wchar_t c : text) Word(static_cast<WORD>(c));
        Word(0);
    }
    // Each item must start on a DWORD boundary; because the buffer starts aligned, an even word
    // count means aligned.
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
    // 0xFFFF means an ordinal class atom follows instead of a class name string.
    case ControlClass::Button: out.Word(0xFFFF), out.Word(0x0080); return;
    case ControlClass::Edit: out.Word(0xFFFF), out.Word(0x0081); return;
    case ControlClass::Static: out.Word(0xFFFF), out.Word(0x0082); return;
    case ControlClass::UpDown: out.Text(UPDOWN_CLASSW); return;
    }
}

// A caption "#<id>" of a bitmap static names its resource by ordinal.
void ItemCaption(TemplateWriter& out, const DialogItemTemplate& item) {
    // A null caption is written as empty text.
    const char* caption = item.caption ? item.caption : "";
    if ((item.style & SS_TYPEMASK) == SS_BITMAP && item.kind == ControlClass::Static &&
        caption[0] == '#') {
        // "#101" becomes 0xFFFF then 101; atoi stops at the first non-digit, so "#abc" gives 0.
        out.Word(0xFFFF);
        out.Word(static_cast<WORD>(std::atoi(caption + 1)));
        return;
    }
    out.Text(Widen(caption));
}

// The context arrives as WM_INITDIALOG's lParam and is kept in DWLP_USER; messages sent before it,
// such as WM_SETFONT, find no context and get the system's default. InitDialog's answer becomes
// the procedure's, and TRUE lets the system set the default focus.
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return InitDialog(reinterpret_cast<void*>(lParam), window) ? TRUE : FALSE;
    }
    void* context = reinterpret_cast<void*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!context) return FALSE;
    // The pointer is cleared on the last message so nothing reaches the object after it; this
    // message is not dispatched.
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
    // For other messages a dialog procedure returns TRUE for handled and leaves the result in
    // DWLP_MSGRESULT.
    default: SetWindowLongPtrW(window, DWLP_MSGRESULT, answer.result); return TRUE;
    }
}

// The context is the pointer CreateEx passed through CreateTopLevel as lpCreateParams; it is
// stored in GWLP_USERDATA on WM_NCCREATE, and messages before that, such as WM_GETMINMAXINFO, go
// straight to the default procedure.
LRESULT CALLBACK TopLevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        void* context = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
        TopLevelCreated(context, window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    void* context = reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!context) return DefWindowProcW(window, message, wParam, lParam);
    // The stored pointer is cleared before the object is told, so no later message reaches it; the
    // message itself still gets default processing.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        TopLevelDestroyed(context);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    const Dispatched answer = DispatchTopLevelMessage(context, message, wParam, lParam);
    // A handled message returns the handler's result; anything else, including a message whose
    // handler called DefWindowProc, gets the system's processing.
    if (answer.handled) return answer.result;
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr wchar_t kTopLevelClass[] = L"AfxTopLevelWindow";

// Registered once per process by a function-local static; a failed registration is cached too, so
// later calls fail without retrying.
bool RegisterTopLevelClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = TopLevelProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        // A system colour brush, owned by the system, so nothing deletes it.
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = kTopLevelClass;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

// GDI objects made for one drawing call and deleted after it.
class Selected {
public:
    // Selects the object for one drawing call and takes ownership of it: the destructor puts the
    // previous object back, then deletes this one. old_ is computed from the constructor's
    // parameters, not from the members.
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_, old_;
};

HGDIOBJ MakePen(const Pen& pen) {
    // Geometric pens honour the round caps and joins; width is at least 1 pixel.
    if (pen.none) return CreatePen(PS_NULL, 0, 0);
    LOGBRUSH brush{BS_SOLID, pen.colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                        static_cast<DWORD>(std::max(pen.width, 1)), &brush, 0, nullptr);
}

HGDIOBJ MakeBrush(const Brush& brush) {
    // A hollow brush makes shapes draw their outline only.
    if (brush.none) {
        LOGBRUSH hollow{BS_HOLLOW, 0, 0};
        return CreateBrushIndirect(&hollow);
    }
    return CreateSolidBrush(brush.colour);
}

// Starts from the system's message font so the face matches the system's dialogs, with Tahoma if
// the query fails.
HGDIOBJ MakeFont(const Font& font) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face = {};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        face = metrics.lfMessageFont;
    else wcscpy(face.lfFaceName, L"Tahoma");
    // A negative height asks for that character height in pixels: height 12 gives lfHeight -12,
    // and a height of 0 or less is raised to 1.
    face.lfHeight = -std::max(font.height, 1);
    face.lfWidth = 0;
    face.lfWeight = font.weight;
    // Escapement and orientation are in tenths of a degree and set alike, so glyphs rotate with
    // the baseline.
    face.lfEscapement = font.escapement;
    face.lfOrientation = font.escapement;
    face.lfQuality = ANTIALIASED_QUALITY;
    return CreateFontIndirectW(&face);
}

// xy holds x,y pairs, count of them, so 2*count values; a negative count gives no points.
std::vector<POINT> Points(const std::int32_t* xy, int count) {
    std::vector<POINT> points(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) points[static_cast<size_t>(i)] = {xy[2 * i], xy[2 * i + 1]};
    return points;
}

// A paint's state between BeginPaint and EndPaint: the system's, and a buffered paint's bitmap.
struct PaintState {
    // The system's paint data; hdc here is the window's device context that the buffer is copied
    // to.
    PAINTSTRUCT paint{};
    // Null when the paint is not buffered or the buffer could not be made; EndPaint tests this to
    // decide whether to copy.
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the memory context held before, put back before the buffer is deleted.
    HGDIOBJ original = nullptr;
    int width = 0;
    int height = 0;
};

}  // namespace

// The size is that of the client area; AdjustWindowRectEx grows it to the frame, whose left and
// top are negative, so x + frame.left places the window so its client area lands at x,y. If
// adjustment gives {-8,-31,408,308}, a 400 by 300 client at 100,50 becomes a 416 by 339 window at
// 92,19.
Hwnd CreateTopLevel(const char* caption, unsigned style, bool atDefault, int x, int y, int width,
                    int height, Hwnd owner, void* context) {
    if (!RegisterTopLevelClass()) return nullptr;
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style & ~WS_VISIBLE, FALSE, 0);
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    return CreateWindowExW(0, kTopLevelClass, Widen(caption).c_str(), style,
                           atDefault ? CW_USEDEFAULT : x + frame.left,
                           atDefault ? CW_USEDEFAULT : y + frame.top, frameWidth, frameHeight,
                           owner, nullptr, GetModuleHandleW(nullptr), context);
}

// ---- Application ------------------------------------------------------------------------------

void InitCommonControls() {
    // The standard classes and the up-down class, which dialog items of kind UpDown name.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
}

// Ends when GetMessageW returns 0 for WM_QUIT, or -1 on error; after WM_QUIT wParam is the exit
// code passed to PostQuitMessage.
int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

// ended is read by reference before each message, so the loop stops after the message during which
// a handler sets it. A quit message is posted again so the outer loop in RunMessageLoop also ends.
void RunModalLoop(Hwnd dialog, const bool& ended) {
    MSG msg;
    while (!ended) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // IsDialogMessageW gives the dialog its keyboard navigation such as Tab and Enter;
        // IsWindow guards a dialog destroyed during the loop.
        if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// ---- Dialogs ----------------------------------------------------------------------------------

Hwnd CreateDialogFromTemplate(const DialogTemplate& tmpl, Hwnd owner, void* context) {
    TemplateWriter out;
    // The font size and face fields exist only with DS_SETFONT, so the style gets it exactly when
    // a face is given.
    const bool setFont = tmpl.fontFace != nullptr;
    DWORD style = tmpl.style;
    if (setFont) style |= DS_SETFONT;
    out.Dword(style);
    out.Dword(0);  // extended style
    out.Word(static_cast<WORD>(tmpl.items.size()));
    // Positions and sizes are dialog units, truncated to 16 bits.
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
        // Every item is made a visible child whatever its own style says.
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
    // The dialog is modeless; the context becomes WM_INITDIALOG's lParam, where DialogProc stores
    // it.
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                      reinterpret_cast<LPCDLGTEMPLATEW>(out.Data()), owner,
                                      DialogProc, reinterpret_cast<LPARAM>(context));
}

// ---- Windows ----------------------------------------------------------------------------------

std::intptr_t SendMessage(Hwnd window, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
    // The window holds wide text while callers pass UTF-8, so the text messages are converted here
    // and their lengths counted in UTF-8 bytes; any other message goes through unchanged.
    switch (message) {
    case WM_SETTEXT:
        return SetWindowTextW(window, Widen(reinterpret_cast<const char*>(lParam)).c_str());
    // Counted in UTF-8 bytes, so a buffer of this length plus one holds WM_GETTEXT's result.
    case WM_GETTEXTLENGTH: return static_cast<std::intptr_t>(WindowText(window).size());
    case WM_GETTEXT: {
        // wParam is the buffer size including the terminator; at most wParam-1 bytes are copied
        // and the text is always terminated. "héllo" is 6 bytes, so wParam 4 copies the 3 bytes of
        // "hé".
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

void GetWindowRect(Hwnd window, std::int32_t& left, std::int32_t& top, std::int32_t& right,
                   std::int32_t& bottom) {
    RECT r{};
    ::GetWindowRect(window, &r);
    left = r.left, top = r.top, right = r.right, bottom = r.bottom;
}

bool GetWorkArea(Hwnd window, std::int32_t& left, std::int32_t& top, std::int32_t& right,
                 std::int32_t& bottom) {
    // With no window, the point 0,0 picks the primary monitor, whose top-left is the screen
    // origin. The work area leaves out taskbars.
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
    left = info.rcWork.left, top = info.rcWork.top;
    right = info.rcWork.right, bottom = info.rcWork.bottom;
    return true;
}
bool EnableWindow(Hwnd window, bool enable) { return ::EnableWindow(window, enable) != FALSE; }
bool IsWindowEnabled(Hwnd window) { return ::IsWindowEnabled(window) != FALSE; }
bool IsWindowVisible(Hwnd window) { return ::IsWindowVisible(window) != FALSE; }
bool ShowWindow(Hwnd window, int command) { return ::ShowWindow(window, command) != FALSE; }
bool IsIconic(Hwnd window) { return ::IsIconic(window) != FALSE; }
Hwnd SetFocus(Hwnd window) { return ::SetFocus(window); }
Hwnd GetFocus() { return ::GetFocus(); }
Hwnd GetActiveWindow() { return ::GetActiveWindow(); }
// GA_PARENT gives only the true parent, never an owner, unlike ::GetParent for popups.
Hwnd GetParent(Hwnd window) { return ::GetAncestor(window, GA_PARENT); }
Hwnd GetOwner(Hwnd window) { return ::GetWindow(window, GW_OWNER); }
bool SetForegroundWindow(Hwnd window) {
    // A minimized window is restored first so it comes up in its normal size.
    if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
    return ::SetForegroundWindow(window) != FALSE;
}
// The whole client area is marked for repaint.
void Invalidate(Hwnd window, bool erase) { InvalidateRect(window, nullptr, erase); }

void GetClientSize(Hwnd window, int& width, int& height) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

// Centres on the owner's window rectangle when the owner is visible and not minimized, else on the
// work area of the window's monitor, without resizing, reordering or activating. With an area of 0
// to 1920 and a width of 801, x is (1920 - 801) / 2 = 559.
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

// A null icon leaves that slot as it was.
void SetWindowIcons(Hwnd window, Hicon large, Hicon small) {
    if (large) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// ---- Timers, menus, message boxes ---------------------------------------------------------------

bool SetTimer(Hwnd window, std::uintptr_t id, unsigned elapse) {
    // With no timer procedure the system posts WM_TIMER to the window; reusing an id replaces that
    // timer.
    return ::SetTimer(window, id, elapse, nullptr) != 0;
}
bool KillTimer(Hwnd window, std::uintptr_t id) { return ::KillTimer(window, id) != FALSE; }

Hmenu GetSystemMenu(Hwnd window, bool revert) { return ::GetSystemMenu(window, revert); }

bool AppendMenu(Hmenu menu, unsigned flags, std::uintptr_t id, const char* text) {
    // A separator takes neither id nor text.
    if (flags & MF_SEPARATOR) return AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) != FALSE;
    return AppendMenuW(menu, flags | MF_STRING, id, Widen(text).c_str()) != FALSE;
}

// Items are found by command id, not by position.
void EnableMenuItem(Hmenu menu, unsigned id, unsigned enable) {
    ::EnableMenuItem(menu, id, MF_BYCOMMAND | enable);
}

int MessageBox(Hwnd owner, const char* text, const char* caption, unsigned type) {
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), type);
}

// ---- Painting and images ------------------------------------------------------------------------

Hdc BeginPaint(Hwnd window, void*& token, bool buffered) {
    // Each call allocates a state that EndPaint must receive to free it. With buffering, drawing
    // goes to an offscreen bitmap the size of the client area, at least 1 by 1; the window's
    // context is returned instead when buffering is off, BeginPaint failed or the buffer could not
    // be made.
    auto* state = new PaintState{};
    token = state;
    HDC dc = ::BeginPaint(window, &state->paint);
    if (!buffered || !dc) return dc;
    RECT client{};
    ::GetClientRect(window, &client);
    state->width = std::max<int>(client.right, 1);
    state->height = std::max<int>(client.bottom, 1);
    state->memory = ::CreateCompatibleDC(dc);
    state->bitmap = CreateCompatibleBitmap(dc, state->width, state->height);
    if (!state->memory || !state->bitmap) {
        if (state->memory) ::DeleteDC(state->memory);
        if (state->bitmap) DeleteObject(state->bitmap);
        state->memory = nullptr;
        state->bitmap = nullptr;
        return dc;
    }
    state->original = SelectObject(state->memory, state->bitmap);
    return state->memory;
}

// The whole buffer is copied to the window at the origin, then the original bitmap is put back and
// the buffer freed; a null token does nothing and the token is cleared.
void EndPaint(Hwnd window, void*& token) {
    auto* state = static_cast<PaintState*>(token);
    if (!state) return;
    if (state->memory) {
        ::BitBlt(state->paint.hdc, 0, 0, state->width, state->height, state->memory, 0, 0, SRCCOPY);
        SelectObject(state->memory, state->original);
        DeleteObject(state->bitmap);
        ::DeleteDC(state->memory);
    }
    ::EndPaint(window, &state->paint);
    delete state;
    token = nullptr;
}

void Polyline(Hdc dc, const Pen& pen, const std::int32_t* xy, int count) {
    const std::vector<POINT> points = Points(xy, count);
    // The pen lives until the end of the scope, after the drawing.
    Selected p(dc, MakePen(pen));
    ::Polyline(dc, points.data(), count);
}

void Polygon(Hdc dc, const Pen& pen, const Brush& brush, const std::int32_t* xy, int count) {
    const std::vector<POINT> points = Points(xy, count);
    Selected p(dc, MakePen(pen));
    // Destroyed in reverse order, each object restoring what it displaced.
    Selected b(dc, MakeBrush(brush));
    ::Polygon(dc, points.data(), count);
}

// A null pen leaves the shape one pixel smaller on the right and bottom: widened to match.
void Rectangle(Hdc dc, const Pen& pen, const Brush& brush, int left, int top, int right,
               int bottom) {
    Selected p(dc, MakePen(pen));
    Selected b(dc, MakeBrush(brush));
    // A 0,0,10,10 rectangle with no pen is passed as 0,0,11,11 and so fills 10 by 10 pixels.
    const int more = pen.none ? 1 : 0;
    ::Rectangle(dc, left, top, right + more, bottom + more);
}

void Ellipse(Hdc dc, const Pen& pen, const Brush& brush, int left, int top, int right, int bottom) {
    Selected p(dc, MakePen(pen));
    Selected b(dc, MakeBrush(brush));
    const int more = pen.none ? 1 : 0;
    ::Ellipse(dc, left, top, right + more, bottom + more);
}

void FillRect(Hdc dc, unsigned colour, int left, int top, int right, int bottom) {
    const RECT rect{left, top, right, bottom};
    // A brush for this call only, deleted after filling.
    HBRUSH brush = CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

int DrawText(Hdc dc, const Font& font, unsigned colour, const char* text, int left, int top,
             int right, int bottom, unsigned format) {
    Selected f(dc, MakeFont(font));
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    const std::wstring wide = Widen(text);
    RECT rect{left, top, right, bottom};
    // Lines that wrap: measured first, then placed in the rectangle's height as asked.
    if ((format & DT_WORDBREAK) && (format & (DT_VCENTER | DT_BOTTOM))) {
        RECT measured = rect;
        const int height = DrawTextW(dc, wide.c_str(), -1, &measured,
                                     (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        const int room = bottom - top;
        rect.top += (format & DT_BOTTOM) ? room - height : (room - height) / 2;
        format &= ~(DT_VCENTER | DT_BOTTOM);
    }
    // Returns the text's height; the colour and transparent background stay set on the context.
    return DrawTextW(dc, wide.c_str(), -1, &rect, format);
}

void TextOut(Hdc dc, const Font& font, unsigned colour, unsigned align, int x, int y,
             const char* text) {
    Selected f(dc, MakeFont(font));
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    // The old alignment is restored so later drawing on the context is unaffected.
    const UINT before = SetTextAlign(dc, align);
    const std::wstring wide = Widen(text);
    TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
    SetTextAlign(dc, before);
}

void TextExtent(Hdc dc, const Font& font, const char* text, int& width, int& height) {
    // With no context the screen's is borrowed for measuring; the inner block restores the font
    // before it is released.
    HDC screen = dc ? nullptr : GetDC(nullptr);
    HDC target = dc ? dc : screen;
    {
        Selected f(target, MakeFont(font));
        const std::wstring wide = Widen(text);
        SIZE size{};
        GetTextExtentPoint32W(target, wide.c_str(), static_cast<int>(wide.size()), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(target, &metrics);
        width = size.cx;
        // The font's line height, not the string's.
        height = metrics.tmHeight;
    }
    if (screen) ReleaseDC(nullptr, screen);
}

// Clipping only narrows; SaveDC and RestoreDC undo it.
void IntersectClipRect(Hdc dc, int left, int top, int right, int bottom) {
    ::IntersectClipRect(dc, left, top, right, bottom);
}

// RestoreDC with the returned level returns the context to this state.
int SaveDC(Hdc dc) { return ::SaveDC(dc); }
void RestoreDC(Hdc dc, int saved) { ::RestoreDC(dc, saved); }

Hdc CreateCompatibleDC(Hdc dc) { return ::CreateCompatibleDC(dc); }
void DeleteDC(Hdc dc) { ::DeleteDC(dc); }
// Returns the bitmap it displaced, to be selected back before either is deleted.
Hbitmap SelectBitmap(Hdc dc, Hbitmap bitmap) {
    return static_cast<HBITMAP>(SelectObject(dc, bitmap));
}

bool BitBlt(Hdc target, int x, int y, int width, int height, Hdc source, int xSource, int ySource) {
    return ::BitBlt(target, x, y, width, height, source, xSource, ySource, SRCCOPY) != FALSE;
}

bool DrawIcon(Hdc dc, int x, int y, Hicon icon) {
    // Always drawn at 32 by 32 whatever the icon's own size.
    return DrawIconEx(dc, x, y, icon, 32, 32, 0, nullptr, DI_NORMAL) != FALSE;
}

void FillBackground(Hdc dc, int left, int top, int right, int bottom) {
    const RECT rect{left, top, right, bottom};
    ::FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
}

// Loaded by integer resource id; on failure null is returned and width and height are left
// untouched.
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
    // LR_SHARED lets the system share the icon between loads of the same resource.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

int GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

}  // namespace afx::win32
