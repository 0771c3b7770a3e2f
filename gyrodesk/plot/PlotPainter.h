// Paints the live plot through the window layer's CDC: the axes, grid, labels, legend and the
// compass face, then the three series, the attitude disc, the compass needle and the figures.
#pragma once

#include <afx/Afx.h>

#include "PlotLayout.h"
#include "SampleHistory.h"

namespace gyrodesk {

class PlotPainter {
public:
    PlotPainter();

    // Paints a client area of width x height.
    void Paint(CDC& dc, int width, int height, const SampleHistory& history);

private:
    void PaintBackground(CDC& dc, const PlotLayout& layout);
    void PaintSeries(CDC& dc, const PlotLayout& layout, const SampleHistory& history);
    void PaintAttitude(CDC& dc, const PlotLayout& layout, const Reading* sample);
    void PaintHeading(CDC& dc, const PlotLayout& layout, const Reading* sample);

    CFont font_, boldFont_, upFont_;  // upFont_: turned a quarter, for the vertical axis
};

}  // namespace gyrodesk
