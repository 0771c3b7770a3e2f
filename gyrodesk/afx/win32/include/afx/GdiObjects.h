// The objects behind the drawing handles: icons, bitmaps and device contexts, each holding the
// native GDI object it stands for.
#pragma once

#include <vector>

#include <afx/Types.h>

struct HBITMAP__;
struct HDC__;
struct HICON__;
class CBitmap;
class CDC;

namespace afx {

// An icon group: its 32 x 32 image (drawn by DrawIcon) and its 16 x 16 image.
struct IconImage {
    UINT id = 0;
    HICON__* large = nullptr;
    HICON__* small = nullptr;
};

// One loaded bitmap and its size in pixels.
struct BitmapImage {
    UINT id = 0;
    HBITMAP__* native = nullptr;
    int width = 0;
    int height = 0;
};

// What a CDC draws on: a window being painted or memory (a selected bitmap).
struct DeviceContext {
    CDC* owner = nullptr;
    CWnd* window = nullptr;         // the window of a paint DC
    HDC__* native = nullptr;        // the GDI device context
    CBitmap* selected = nullptr;    // the bitmap selected into a memory DC
    HBITMAP__* original = nullptr;  // what a memory DC held before the first selection
    std::vector<int> saved;         // the native SaveDC levels of the layer's SaveDC calls
};

}  // namespace afx
