#include "PlotPlacement.h"

#include <algorithm>

#include "PlotWindowPlace.h"

namespace gyrodesk {

std::optional<CRect> PlacePlotBeside(const CRect& dialog, const CRect& area, int width,
                                     int height) {
    width = std::min<int>(width, area.Width());
    height = std::min<int>(height, area.Height());
    const auto box = [](int x, int y, int w, int h) { return CRect(x, y, x + w, y + h); };
    const int top = std::clamp<int>(dialog.top, area.top, area.bottom - height);
    const int rightRoom = area.right - dialog.right - kPlotGap;
    const int leftRoom = dialog.left - kPlotGap - area.left;
    const auto right = [&](int w) { return box(dialog.right + kPlotGap, top, w, height); };
    const auto left = [&](int w) { return box(dialog.left - kPlotGap - w, top, w, height); };
    if (rightRoom >= width) return right(width);
    if (leftRoom >= width) return left(width);
    if (std::max(rightRoom, leftRoom) >= kNarrowestPlotBeside)
        return rightRoom >= leftRoom ? right(rightRoom) : left(leftRoom);

    const int x = std::clamp<int>(dialog.left, area.left, area.right - width);
    if (area.bottom - dialog.bottom - kPlotGap >= height)
        return box(x, dialog.bottom + kPlotGap, width, height);
    if (dialog.top - kPlotGap - area.top >= height)
        return box(x, dialog.top - kPlotGap - height, width, height);
    return std::nullopt;
}

// Beside the owner where the screen has room; else on its right, kept on the screen (over
// part of the owner when the screen is too small for both). Where a window manager places new
// windows, it places this one too.
CRect PlotWindowPlace(CWnd* owner, int width, int height) {
    if (WindowManagerPlacesWindows()) return CRect(CW_USEDEFAULT, 0, CW_USEDEFAULT + width, height);
    CRect dialog;
    if (owner) owner->GetWindowRect(&dialog);
    CRect area;
    AfxGetWorkArea(owner, &area);
    if (const auto beside = PlacePlotBeside(dialog, area, width, height)) return *beside;
    const int x =
        std::max<int>(area.left, std::min<int>(dialog.right + kPlotGap, area.right - width));
    const int y = std::max<int>(area.top, std::min<int>(dialog.top, area.bottom - height));
    return CRect(x, y, x + width, y + height);
}

}  // namespace gyrodesk
