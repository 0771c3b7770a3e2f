/*
 * Draws one frame of the live plot for a client size: Paint lays the area out with
 * PlotLayout::For, PaintBackground draws fills, grid, labels, frame, axis titles, legend and the
 * empty compass face, PaintSeries draws the three series over them, and only when the layout has a
 * side column do PaintAttitude and PaintHeading draw the instruments from the latest good reading,
 * followed by the rate line. SaveDC and RestoreDC pairs put back what each step selects, and the
 * three fonts are made once by the constructor and reused by every paint.
 */
#include "PlotPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace gyrodesk {

namespace {

constexpr int kFontPixels = 12;
constexpr COLORREF kGraphBackground = RGB(255, 255, 255);
constexpr COLORREF kFrame = RGB(150, 150, 150);
constexpr COLORREF kMajorGrid = RGB(205, 205, 205);
constexpr COLORREF kMinorGrid = RGB(232, 232, 232);
constexpr COLORREF kText = RGB(40, 40, 40);
constexpr COLORREF kHint = RGB(120, 120, 120);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSky = RGB(74, 144, 226);
constexpr COLORREF kGround = RGB(150, 106, 60);
// Sky and ground paler, before the first sample.
constexpr COLORREF kPaleSky = RGB(167, 208, 255);
constexpr COLORREF kPaleGround = RGB(240, 170, 96);
constexpr COLORREF kAircraft = RGB(255, 196, 0);

constexpr UINT kOneLineCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

int Round(double v) { return static_cast<int>(std::lround(v)); }
CRect Box(int x, int y, int width, int height) { return CRect(x, y, x + width, y + height); }
std::string Degrees(int value) { return std::to_string(value) + "\u00B0"; }

// The angle a series shows for a sample.
int ValueOf(Series series, const Reading& r) {
    // Yaw goes through FoldYaw so it is read on the graph's folded scale; pitch and roll are drawn
    // as read. The final return only serves values outside the enumeration.
    switch (series) {
    case Series::Pitch: return r.pitch;
    case Series::Yaw: return FoldYaw(r.yaw);
    case Series::Roll: return r.roll;
    }
    return 0;
}

void Line(CDC& dc, const CPen& pen, Point a, Point b) {
    const CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(Round(a.x), Round(a.y));
    dc.LineTo(Round(b.x), Round(b.y));
    dc.SelectObject(old);
}

// A filled round dot of diameter pixels centred on (x, y).
void Dot(CDC& dc, double x, double y, double diameter, COLORREF colour) {
    CBrush brush(colour);
    // The brush is selected outside the SaveDC pair and put back by hand; the pair only undoes the
    // null pen, which leaves the dot without an outline.
    const CBrush* oldBrush = dc.SelectObject(&brush);
    dc.SaveDC();
    dc.SelectStockObject(NULL_PEN);
    const double r = diameter / 2;
    // The right and bottom edges lie outside the figure, hence the +1: a 4-pixel dot at (10, 10)
    // gets the box 8 to 13 on both axes.
    dc.Ellipse(CRect(Round(x - r), Round(y - r), Round(x + r) + 1, Round(y + r) + 1));
    dc.RestoreDC(-1);
    dc.SelectObject(oldBrush);
}

// The part of polygon on the side of the line v = limit where side * (v - limit) <= 0.
std::vector<Point> ClipAtRow(const std::vector<Point>& polygon, double limit, double side) {
    std::vector<Point> out;
    const auto inside = [&](const Point& p) { return side * (p.y - limit) <= 0; };
    // With y growing downwards, side 1 keeps the part at or above the row and -1 the part at or
    // below it. Each edge a to b, the last closing back to the first, keeps a when inside and adds
    // the point where it crosses the row, so the output stays a closed polygon in order; it may
    // have fewer than three points.
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        if (inside(a)) out.push_back(a);
        if (inside(a) != inside(b)) {
            // Reached only when a and b lie on different sides, so their y values differ and the
            // division is never by zero.
            const double t = (limit - a.y) / (b.y - a.y);
            out.push_back({a.x + t * (b.x - a.x), limit});
        }
    }
    return out;
}

}  // namespace

PlotPainter::PlotPainter() {
    font_.CreateFont(kFontPixels);
    boldFont_.CreateFont(kFontPixels, 0, FW_BOLD);
    // upFont_ is made with 900, the font that serves the vertical degree title in PaintBackground.
    upFont_.CreateFont(kFontPixels, 900);
}

void PlotPainter::Paint(CDC& dc, int width, int height, const SampleHistory& history) {
    const PlotLayout layout = PlotLayout::For(width, height);
    dc.SaveDC();
    PaintBackground(dc, layout);
    PaintSeries(dc, layout, history);
    if (!layout.side.IsRectEmpty()) {
        const Reading* sample = history.LatestGood();
        PaintAttitude(dc, layout, sample);
        PaintHeading(dc, layout, sample);
        dc.SelectObject(&font_);
        dc.SetTextColor(kText);
        const double rate = history.RateReached();
        char text[48] = "Rate reached: -";
        // Stays at the dash while the rate is zero or less; otherwise 29.97, for example, prints
        // as Rate reached: 30.0 /s.
        if (rate > 0) std::snprintf(text, sizeof text, "Rate reached: %.1f /s", rate);
        dc.DrawText(text, layout.rate, kOneLineCentred);
    }
    dc.RestoreDC(-1);
}

void PlotPainter::PaintBackground(CDC& dc, const PlotLayout& l) {
    dc.FillBackground(l.client);
    dc.FillSolidRect(l.graph, kGraphBackground);
    dc.SelectObject(&font_);
    dc.SetTextColor(kText);
    const int textHeight = dc.GetTextExtent("0").cy;
    const CPen majorPen(PS_SOLID, 1, kMajorGrid);
    const CPen minorPen(PS_SOLID, 1, kMinorGrid);

    // Degrees: a line every 45, a label every 90.
    for (int d = kMinDegrees; d <= kMaxDegrees; d += kDegreeGridStep) {
        const int y = Round(l.YFor(d));
        // -90 % 90 is 0 in C++, so the labelled lines are -90, 0, 90, 180, 270 and 360, with the
        // 45-degree lines between them unlabelled.
        const bool major = d % kDegreeLabelStep == 0;
        Line(dc, major ? majorPen : minorPen, {double(l.graph.left), double(y)},
             {double(l.graph.right), double(y)});
        if (!major) continue;
        dc.DrawText(std::to_string(d).c_str(),
                    Box(0, y - textHeight / 2, l.graph.left - 6, textHeight),
                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // Time: a line every second, a label every two.
    for (int s = 0; s <= kSecondsShown; ++s) {
        // s counts seconds back, so s = 0 is the latest read at graph.right and s = 10 sits at
        // graph.left; labels read 0, -2 down to -10.
        const int x = Round(l.XFor(-s));
        Line(dc, s % kSecondsLabelStep == 0 ? majorPen : minorPen, {double(x), double(l.graph.top)},
             {double(x), double(l.graph.bottom)});
        if (s % kSecondsLabelStep != 0) continue;
        dc.DrawText(std::to_string(-s).c_str(), Box(x - 30, l.graph.bottom + 3, 60, textHeight),
                    DT_CENTER | DT_TOP | DT_SINGLELINE);
    }
    const CPen framePen(PS_SOLID, 1, kFrame);
    dc.SaveDC();
    dc.SelectObject(&framePen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(l.graph);
    dc.RestoreDC(-1);

    // Axis titles: the longest that fits.
    const char* timeTitle = "seconds before the latest read";
    if (dc.GetTextExtent(timeTitle).cx > l.graph.Width()) timeTitle = "seconds";
    dc.DrawText(timeTitle,
                Box(l.graph.left, l.graph.bottom + 5 + textHeight, l.graph.Width(), textHeight),
                DT_CENTER | DT_TOP | DT_SINGLELINE);
    const char* degreeTitle = "deg";
    for (const char* text : {"degrees (yaw folded to 0..359)", "deg (yaw 0..359)"}) {
        // Compared with the graph's height, not its width, because this title runs vertically;
        // when neither longer text fits, deg stays.
        if (dc.GetTextExtent(text).cx <= l.graph.Height()) {
            degreeTitle = text;
            break;
        }
    }
    dc.SelectObject(&upFont_);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.TextOut(4, l.graph.CenterPoint().y, degreeTitle);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.SelectObject(&font_);

    // Legend: a stroke of each series' colour and its name.
    int x = l.legend.left;
    const int y = l.legend.CenterPoint().y;
    for (Series series : kAllSeries) {
        Line(dc, CPen(PS_SOLID, 3, SeriesColour(series)), {double(x), double(y)},
             {double(x + 22), double(y)});
        const char* name = SeriesName(series);
        const int width = dc.GetTextExtent(name).cx;
        dc.DrawText(name, CRect(x + 28, l.legend.top, x + 32 + width, l.legend.bottom),
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // Each entry takes a 22-pixel stroke, a 6-pixel gap, the name and 24 pixels of space: a
        // 30-pixel name moves x on by 82.
        x += 28 + width + 24;
    }

    if (l.side.IsRectEmpty()) return;
    dc.SelectObject(&boldFont_);
    dc.DrawText("Attitude (pitch, roll)", l.attitudeTitle, kOneLineCentred);
    dc.DrawText("Heading (yaw)", l.headingTitle, kOneLineCentred);

    // The compass face: north up, a tick every 30 degrees, the cardinal letters inside.
    CRect dial = l.heading;
    dial.DeflateRect(1, 1);
    // Centre and radius come from the inclusive pixel edges after the 1-pixel inset: a 145-pixel
    // box leaves 143, radius 71, centre 71 pixels in from its first pixel.
    const Point centre{(dial.left + dial.right - 1) / 2.0, (dial.top + dial.bottom - 1) / 2.0};
    const double radius = (dial.Width() - 1) / 2.0;
    const CPen ringPen(PS_SOLID, 2, kFrame);
    CBrush face(kGraphBackground);
    dc.SaveDC();
    dc.SelectObject(&ringPen);
    dc.SelectObject(&face);
    dc.Ellipse(dial);
    dc.RestoreDC(-1);
    const char* const letters[] = {"N", "E", "S", "W"};
    const CPen cardinalPen(PS_SOLID, 2, kText);
    for (int a = 0; a < 360; a += 30) {
        const double rad = a * kPi / 180;
        // sin and -cos put 0 degrees straight up and turn clockwise on the screen, since y grows
        // downwards: 90 points east, 180 south.
        const Point dir{std::sin(rad), -std::cos(rad)};
        const bool cardinal = a % 90 == 0;
        // Cardinal ticks are 9 pixels long in the heavier text pen, the others 6 in the frame pen;
        // each stops one pixel inside the ring.
        const double inner = radius - (cardinal ? 9 : 6);
        Line(dc, cardinal ? cardinalPen : framePen,
             {centre.x + dir.x * inner, centre.y + dir.y * inner},
             {centre.x + dir.x * (radius - 1), centre.y + dir.y * (radius - 1)});
        if (!cardinal) continue;
        const Point at{centre.x + dir.x * (radius - 20), centre.y + dir.y * (radius - 20)};
        // letters[a / 90] gives N, E, S and W for 0, 90, 180 and 270, each centred 20 pixels in
        // from the rim.
        dc.DrawText(letters[a / 90], Box(Round(at.x) - 10, Round(at.y) - 9, 21, 19),
                    kOneLineCentred);
    }
}

void PlotPainter::PaintSeries(CDC& dc, const PlotLayout& l, const SampleHistory& history) {
    if (history.Empty()) {
        dc.SelectObject(&font_);
        dc.SetTextColor(kHint);
        CRect room = l.graph;
        room.DeflateRect(8, 8);
        dc.DrawText("No samples yet: press Poll, or choose Continuous and Start.", room,
                    DT_CENTER | DT_VCENTER | DT_WORDBREAK);
        return;
    }
    dc.SaveDC();
    CRect inside = l.graph;
    inside.DeflateRect(1, 1);
    // Clipped one pixel inside the frame so the 2-pixel lines never cover it; a point mapped left
    // of graph.left is cut away too.
    dc.IntersectClipRect(inside);
    const auto latest = history.Latest();
    std::vector<POINT> run;
    run.reserve(history.Readings().size());
    for (Series series : kAllSeries) {
        const COLORREF colour = SeriesColour(series);
        CPen pen(PS_SOLID, 2, colour);
        // A run of good samples is one line; a single sample between failed reads is a dot.
        auto flush = [&] {
            if (run.size() == 1) {
                Dot(dc, run.front().x, run.front().y, 4, colour);
            } else if (run.size() > 1) {
                const CPen* old = dc.SelectObject(&pen);
                dc.Polyline(run.data(), static_cast<int>(run.size()));
                dc.SelectObject(old);
            }
            run.clear();
        };
        int previous = 0;
        for (const Reading& r : history.Readings()) {
            if (!r.good) {
                flush();
                continue;
            }
            const int value = ValueOf(series, r);
            // Folded yaw crossing north would draw a line across the whole graph: break it.
            if (!run.empty() && series == Series::Yaw && std::abs(value - previous) > 180) flush();
            const double seconds = std::chrono::duration<double>(r.time - latest).count();
            const POINT p{Round(l.XFor(seconds)), Round(l.YFor(value))};
            // A reading landing on the pixel just added is dropped, which keeps the polyline short
            // at high rates; a run whose readings all share one pixel ends as a dot.
            if (run.empty() || run.back().x != p.x || run.back().y != p.y) run.push_back(p);
            previous = value;
        }
        flush();
    }
    dc.RestoreDC(-1);
}

void PlotPainter::PaintAttitude(CDC& dc, const PlotLayout& l, const Reading* sample) {
    CRect dial = l.attitude;
    dial.DeflateRect(1, 1);
    const Point c{(dial.left + dial.right - 1) / 2.0, (dial.top + dial.bottom - 1) / 2.0};
    const double radius = (dial.Width() - 1) / 2.0;
    // With no reading the disc shows a level horizon through the centre, in the pale colours.
    const int pitch = sample ? sample->pitch : 0;
    const int roll = sample ? sample->roll : 0;

    // Sky and ground meet at the horizon, which tilts against the roll and sinks as the nose
    // comes up (a quarter turn of pitch moves it by the disc's radius). Worked out in the
    // horizon's own frame (u along it, v down from the disc's centre), on a polygon of the disc.
    const double shift = std::clamp(pitch * radius / 90.0, -1.5 * radius, 1.5 * radius);
    // Negative so that a positive roll turns the horizon counter-clockwise on the screen: at roll
    // 30 its right end rises by half a radius.
    const double turn = -roll * kPi / 180;
    const auto toClient = [&](Point p) {
        return Point{c.x + p.x * std::cos(turn) - p.y * std::sin(turn),
                     c.y + p.x * std::sin(turn) + p.y * std::cos(turn)};
    };
    std::vector<Point> disc;
    constexpr int kSides = 96;
    for (int i = 0; i < kSides; ++i)
        disc.push_back(
            {radius * std::cos(2 * kPi * i / kSides), radius * std::sin(2 * kPi * i / kSides)});
    dc.SaveDC();
    dc.SelectStockObject(NULL_PEN);
    for (const bool sky : {true, false}) {
        // Sky keeps the part with v at most shift, ground the part with v at least shift; a part
        // with fewer than three points lies wholly beyond the horizon and is skipped.
        const std::vector<Point> part = ClipAtRow(disc, shift, sky ? 1 : -1);
        if (part.size() < 3) continue;
        std::vector<POINT> points;
        for (const Point& p : part) {
            const Point q = toClient(p);
            points.push_back({Round(q.x), Round(q.y)});
        }
        CBrush brush(sky ? (sample ? kSky : kPaleSky) : (sample ? kGround : kPaleGround));
        const CBrush* old = dc.SelectObject(&brush);
        dc.Polygon(points.data(), static_cast<int>(points.size()));
        dc.SelectObject(old);
    }
    dc.RestoreDC(-1);
    // The horizon and the pitch marks: chords of the disc, as long as the disc allows.
    const auto chord = [&](const CPen& pen, double v, double half) {
        // A chord at a distance of a radius or more misses the disc; otherwise its half-length is
        // cut to sqrt(r * r - v * v) so it ends on the rim.
        if (std::abs(v) >= radius) return;
        half = std::min(half, std::sqrt(radius * radius - v * v));
        Line(dc, pen, toClient({-half, v}), toClient({half, v}));
    };
    chord(CPen(PS_SOLID, 2, kWhite), shift, radius);
    const CPen markPen(PS_SOLID, 1, kWhite);
    for (int mark : {-60, -30, 30, 60})
        chord(markPen, shift - mark * radius / 90.0, radius * (std::abs(mark) == 30 ? 0.25 : 0.15));

    // The ring and the fixed aircraft symbol.
    CPen ringPen(PS_SOLID, 2, kFrame);
    dc.SaveDC();
    dc.SelectObject(&ringPen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(dial);
    dc.RestoreDC(-1);
    const CPen aircraft(PS_SOLID, 3, kAircraft);
    // The aircraft is fixed at the disc's centre and drawn last, over horizon and marks: wing bars
    // from 0.2 to 0.6 radii out on each side and a centre dot.
    Line(dc, aircraft, {c.x - 0.6 * radius, c.y}, {c.x - 0.2 * radius, c.y});
    Line(dc, aircraft, {c.x + 0.2 * radius, c.y}, {c.x + 0.6 * radius, c.y});
    Dot(dc, c.x, c.y, 3, kAircraft);

    dc.SelectObject(&font_);
    dc.SetTextColor(kText);
    const std::string caption =
        sample ? "Pitch " + Degrees(pitch) + "   Roll " + Degrees(roll) : "Pitch -   Roll -";
    dc.DrawText(caption.c_str(), l.attitudeCaption, kOneLineCentred);
}

void PlotPainter::PaintHeading(CDC& dc, const PlotLayout& l, const Reading* sample) {
    dc.SelectObject(&font_);
    dc.SetTextColor(kText);
    if (!sample) {
        dc.DrawText("Yaw -", l.headingCaption, kOneLineCentred);
        return;
    }
    const int heading = FoldYaw(sample->yaw);
    CRect dial = l.heading;
    dial.DeflateRect(1, 1);
    const Point c{(dial.left + dial.right - 1) / 2.0, (dial.top + dial.bottom - 1) / 2.0};
    const double radius = (dial.Width() - 1) / 2.0;
    const double rad = heading * kPi / 180;
    const Point dir{std::sin(rad), -std::cos(rad)};
    // A grey tail 0.35 radii long points away from the heading; the needle in yaw's series colour
    // stops 12 pixels short of the rim, inside the ticks.
    Line(dc, CPen(PS_SOLID, 3, kFrame), c,
         {c.x - dir.x * radius * 0.35, c.y - dir.y * radius * 0.35});
    Line(dc, CPen(PS_SOLID, 3, SeriesColour(Series::Yaw)), c,
         {c.x + dir.x * (radius - 12), c.y + dir.y * (radius - 12)});
    Dot(dc, c.x, c.y, 7, kText);

    std::string caption = "Yaw " + Degrees(heading);
    if (heading != sample->yaw) caption += " (read " + std::to_string(sample->yaw) + ")";
    dc.DrawText(caption.c_str(), l.headingCaption, kOneLineCentred);
}

}  // namespace gyrodesk
