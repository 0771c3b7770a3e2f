// The toolkit under this build of the window layer: the Win32 user interface. A window of the
// layer is a native window (HWND__*, the type <windows.h> names HWND); the layer's own HWND is
// its CWnd. The layer's headers never include <windows.h>: only the backend's Win32Api.cpp
// does, so the two sets of names never meet in one translation unit.
#pragma once

#define AFX_WIN32 1

struct HWND__;

namespace afx {
using NativeWindow = HWND__*;
}
