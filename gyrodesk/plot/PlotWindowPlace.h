// Where the live plot's window opens, for CWnd::CreateEx: its client rectangle in screen pixels
// (PlotPlacement.cpp).
#pragma once

#include <afx/Afx.h>

namespace gyrodesk {

// A width x height client area beside owner where the program places its windows itself; with
// left at CW_USEDEFAULT where the window system places new windows.
CRect PlotWindowPlace(CWnd* owner, int width, int height);

}  // namespace gyrodesk
