// The Win32 calls of the window layer, in types that do not clash with the layer's own: the
// layer names HWND, RECT, MessageBox and the WM_ values as the console's classes use them, and
// <windows.h> names the same things differently. Only Win32Api.cpp includes <windows.h>; every
// other file of the backend includes the layer's headers and this one, never both sets. The
// native handles are the structs <windows.h> declares them as (HWND__ and so on).
//
// Texts are UTF-8 on the layer's side and UTF-16 (the W calls) on the system's.
#pragma once

#include <cstdint>
#include <string>

#include <afx/DialogTemplate.h>

struct HWND__;
struct HDC__;
struct HBITMAP__;
struct HICON__;
struct HMENU__;

namespace afx::win32 {

using Hwnd = HWND__*;
using Hdc = HDC__*;
using Hbitmap = HBITMAP__*;
using Hicon = HICON__*;
using Hmenu = HMENU__*;

// ---- What the layer provides, called from the dialog procedure ----------------------------
struct Dispatched {
    bool handled = false;  // false: the system's default processing runs
    std::intptr_t result = 0;
};
// WM_INITDIALOG of the dialog created for context: binds the window and runs OnInitDialog.
// True lets the system give the focus to the first tab stop.
bool InitDialog(void* context, Hwnd dialog);
// Every later message of the dialog, until it is destroyed.
Dispatched DispatchDialogMessage(void* context, unsigned message, std::uintptr_t wParam,
                                 std::intptr_t lParam);

// A top-level window of the layer's own class (CreateTopLevel), from its creation (bound to
// context) to its last message.
void TopLevelCreated(void* context, Hwnd window);
Dispatched DispatchTopLevelMessage(void* context, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam);
void TopLevelDestroyed(void* context);

// ---- Application --------------------------------------------------------------------------
// Registers the common controls (the up-down control among them).
void InitCommonControls();
// The thread's message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Serves messages, handing keyboard input of dialog to it, until ended becomes true or WM_QUIT
// comes (which is posted again for the outer loop).
void RunModalLoop(Hwnd dialog, const bool& ended);

// ---- Dialogs ------------------------------------------------------------------------------
// Creates a dialog from tmpl (a DLGTEMPLATE built in memory: dialog units, the template's
// font), owned by owner; WM_INITDIALOG carries context. Null when it cannot be made.
Hwnd CreateDialogFromTemplate(const DialogTemplate& tmpl, Hwnd owner, void* context);

// ---- Top-level windows of the layer's own class -------------------------------------------
// A window captioned caption with style (the WS_ values are the system's) whose client area is
// width x height, at (x, y) in screen pixels or where the system places it (atDefault); owned
// by owner. Its messages go to DispatchTopLevelMessage (context) and, unhandled, to the system.
Hwnd CreateTopLevel(const char* caption, unsigned style, bool atDefault, int x, int y, int width,
                    int height, Hwnd owner, void* context);

// ---- Windows ------------------------------------------------------------------------------
// Sends a message; WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH take and give UTF-8.
std::intptr_t SendMessage(Hwnd window, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam);
bool PostMessage(Hwnd window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
bool DestroyWindow(Hwnd window);
bool EnableWindow(Hwnd window, bool enable);  // true when it was disabled before
bool IsWindowEnabled(Hwnd window);
bool IsWindowVisible(Hwnd window);
bool ShowWindow(Hwnd window, int command);  // true when it was visible before
bool IsIconic(Hwnd window);
Hwnd SetFocus(Hwnd window);
Hwnd GetFocus();
Hwnd GetActiveWindow();
Hwnd GetParent(Hwnd window);
Hwnd GetOwner(Hwnd window);
bool SetForegroundWindow(Hwnd window);
void Invalidate(Hwnd window, bool erase);
void GetClientSize(Hwnd window, int& width, int& height);
void GetWindowRect(Hwnd window, std::int32_t& left, std::int32_t& top, std::int32_t& right,
                   std::int32_t& bottom);
// The work area of the monitor window is on (the primary one for null).
bool GetWorkArea(Hwnd window, std::int32_t& left, std::int32_t& top, std::int32_t& right,
                 std::int32_t& bottom);
// Moves window to the middle of owner's window, or of the work area when owner is null,
// hidden or minimised.
void CenterWindow(Hwnd window, Hwnd owner);
Hwnd GetDlgItem(Hwnd dialog, int id);
// The first child of window and the next sibling of a child, in creation (template) order.
Hwnd FirstChild(Hwnd window);
Hwnd NextSibling(Hwnd child);
int GetDlgCtrlID(Hwnd window);
void SetWindowIcons(Hwnd window, Hicon large, Hicon small);

// ---- Timers, menus, message boxes ---------------------------------------------------------
bool SetTimer(Hwnd window, std::uintptr_t id, unsigned elapse);
bool KillTimer(Hwnd window, std::uintptr_t id);
// The window's system menu; revert restores the system's own items and gives null.
Hmenu GetSystemMenu(Hwnd window, bool revert);
bool AppendMenu(Hmenu menu, unsigned flags, std::uintptr_t id, const char* text);
void EnableMenuItem(Hmenu menu, unsigned id, unsigned enable);
int MessageBox(Hwnd owner, const char* text, const char* caption, unsigned type);

// ---- Painting and images ------------------------------------------------------------------
// Begins a paint of window; token keeps its state for EndPaint. A buffered paint draws on a
// bitmap of the client area's size, which EndPaint copies to the window in one piece.
Hdc BeginPaint(Hwnd window, void*& token, bool buffered = false);
void EndPaint(Hwnd window, void*& token);
Hdc CreateCompatibleDC(Hdc dc);
void DeleteDC(Hdc dc);
Hbitmap SelectBitmap(Hdc dc, Hbitmap bitmap);  // returns the one selected before
bool BitBlt(Hdc target, int x, int y, int width, int height, Hdc source, int xSource, int ySource);
bool DrawIcon(Hdc dc, int x, int y, Hicon icon);
// Fills the rectangle with the colour of a dialog's background.
void FillBackground(Hdc dc, int left, int top, int right, int bottom);
// Drawing with a pen (none, or solid of a width and colour 0x00BBGGRR, round ends and joins),
// a brush (none, or a colour) and a font (the user interface's face at a height in pixels, a
// weight, an escapement in tenths of a degree). Points are x, y pairs.
struct Pen {
    bool none = false;
    int width = 1;
    unsigned colour = 0;
};
struct Brush {
    bool none = false;
    unsigned colour = 0;
};
struct Font {
    int height = 12;
    int weight = 400;
    int escapement = 0;
};
void Polyline(Hdc dc, const Pen& pen, const std::int32_t* xy, int count);
void Polygon(Hdc dc, const Pen& pen, const Brush& brush, const std::int32_t* xy, int count);
void Rectangle(Hdc dc, const Pen& pen, const Brush& brush, int left, int top, int right,
               int bottom);
void Ellipse(Hdc dc, const Pen& pen, const Brush& brush, int left, int top, int right, int bottom);
void FillRect(Hdc dc, unsigned colour, int left, int top, int right, int bottom);
// DrawText's and SetTextAlign's flags are the system's DT_ and TA_ values. Returns the text's
// height.
int DrawText(Hdc dc, const Font& font, unsigned colour, const char* text, int left, int top,
             int right, int bottom, unsigned format);
void TextOut(Hdc dc, const Font& font, unsigned colour, unsigned align, int x, int y,
             const char* text);
// The size of text's line in font (on the screen's DC when dc is null).
void TextExtent(Hdc dc, const Font& font, const char* text, int& width, int& height);
void IntersectClipRect(Hdc dc, int left, int top, int right, int bottom);
int SaveDC(Hdc dc);
void RestoreDC(Hdc dc, int saved);

// Bitmap and icon resources of the program file, by id; null when missing.
Hbitmap LoadBitmap(unsigned id, int& width, int& height);
void DeleteBitmap(Hbitmap bitmap);
Hicon LoadIcon(unsigned id, int size);
int GetSystemMetrics(int index);

}  // namespace afx::win32
