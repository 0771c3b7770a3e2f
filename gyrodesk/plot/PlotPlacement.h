// Where the live plot opens: beside the dialog, on the screen, over none of the dialog where
// the screen has room; and whether a window manager places new windows itself.
#pragma once

#include <optional>

#include <afx/Afx.h>

namespace gyrodesk {

// The gap between the dialog and the plot.
inline constexpr int kPlotGap = 12;
// The narrowest plot that still shows its instruments beside the graph.
inline constexpr int kNarrowestPlotBeside = 480;

// The plot's client rectangle beside dialog (its frame) within area (the screen's available
// part): right of it at full size, else left of it, else on the wider of the two sides narrowed
// to fit (not below kNarrowestPlotBeside), else below or above it; top edges aligned with the
// dialog's where the height allows. No value when the screen has no room beside the dialog.
// Rectangles in screen pixels, their right and bottom edges outside them.
std::optional<CRect> PlacePlotBeside(const CRect& dialog, const CRect& area, int width, int height);

// True when a window manager decides where new windows go (an X server with one running, a
// Wayland compositor); false on a bare X server, on the offscreen platform and on Windows,
// where a window goes where it is put.
bool WindowManagerPlacesWindows();

}  // namespace gyrodesk
