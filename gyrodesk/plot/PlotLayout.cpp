/*
 * Computes, from the client size alone, the rectangles the painter draws into, and maps angles and
 * times onto the graph's pixels. The instruments' column on the right is laid out only when its
 * dials reach kSmallestDial and at least 240 pixels of width remain; the graph and legend then
 * take the width left of it, inside the axis margins.
 */
#include "PlotLayout.h"

#include <algorithm>

namespace gyrodesk {

namespace {
// A rectangle by its corner and size.
CRect Box(int x, int y, int width, int height) { return CRect(x, y, x + width, y + height); }

constexpr int kMargin = 10;
constexpr int kAxisLeft = 52;    // tick labels and the rotated axis title
constexpr int kAxisBottom = 42;  // tick labels and the axis title
constexpr int kLegendHeight = 24;
constexpr int kSideWidth = 180;
constexpr int kLine = 18;  // one line of text in the side column
constexpr int kSmallestDial = 60;
}  // namespace

COLORREF SeriesColour(Series series) {
    switch (series) {
    case Series::Pitch: return RGB(214, 39, 40);
    case Series::Yaw: return RGB(31, 119, 180);
    case Series::Roll: return RGB(44, 160, 44);
    }
    return RGB(0, 0, 0);
}

const char* SeriesName(Series series) {
    switch (series) {
    case Series::Pitch: return "Pitch";
    case Series::Yaw: return "Yaw";
    case Series::Roll: return "Roll";
    }
    return "";
}

PlotLayout PlotLayout::For(int width, int height) {
    PlotLayout l;
    l.client = Box(0, 0, width, height);

    // The side column: two dials, each with a title and a caption, and the rate line.
    const int sideHeight = height - 2 * kMargin;
    // Example at the default 700 x 420: sideHeight 400 and dial min(160, (400 - 90 - 20) / 2) =
    // 145, so the column is kept; it needs a height of at least 250 and a width of at least 420.
    const int dial = std::min(kSideWidth - 2 * kMargin, (sideHeight - 5 * kLine - 2 * kMargin) / 2);
    const bool withSide = dial >= kSmallestDial && width - kSideWidth >= 240;
    if (withSide) {
        l.side = Box(width - kSideWidth, kMargin, kSideWidth - kMargin, sideHeight);
        const int x = l.side.left;
        const int w = l.side.Width();
        const int dialX = x + (w - dial) / 2;
        // Centred in the column's height.
        const int used = 2 * dial + 5 * kLine + 2 * kMargin;
        // Slack above the fixed stack of two dials, five lines and two gaps is split evenly above
        // and below it.
        int y = l.side.top + std::max(sideHeight - used, 0) / 2;
        l.attitudeTitle = Box(x, y, w, kLine);
        y += kLine;
        l.attitude = Box(dialX, y, dial, dial);
        y += dial;
        l.attitudeCaption = Box(x, y, w, kLine);
        y += kLine + kMargin;
        l.headingTitle = Box(x, y, w, kLine);
        y += kLine;
        l.heading = Box(dialX, y, dial, dial);
        y += dial;
        l.headingCaption = Box(x, y, w, kLine);
        y += kLine + kMargin;
        l.rate = Box(x, y, w, kLine);
    }

    // At 700 x 420 right is 502, so the graph spans (52, 34) to (502, 378); the max calls keep it
    // at least one pixel each way for tiny windows.
    const int right = (withSide ? l.side.left : width) - kMargin - 8;
    const int top = kMargin + kLegendHeight;
    l.legend = Box(kAxisLeft, kMargin, std::max(right - kAxisLeft, 0), kLegendHeight);
    l.graph = Box(kAxisLeft, top, std::max(right - kAxisLeft, 1),
                  std::max(height - top - kAxisBottom, 1));
    return l;
}

double PlotLayout::YFor(double degrees) const {
    const double span = kMaxDegrees - kMinDegrees;
    // 360 maps to graph.top and -90 to graph.bottom: with the 344-pixel graph above, 0 degrees
    // lands at 34 + 360 * 344 / 450 = 309.2.
    return graph.top + (kMaxDegrees - degrees) * graph.Height() / span;
}

double PlotLayout::XFor(double secondsBeforeLatest) const {
    // -10 s maps to graph.left and 0 to graph.right: with a 450-pixel graph, -5 s lands at 52 +
    // 225 = 277.
    return graph.left + (secondsBeforeLatest + kSecondsShown) * graph.Width() / kSecondsShown;
}

}  // namespace gyrodesk
