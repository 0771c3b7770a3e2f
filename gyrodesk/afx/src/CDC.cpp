// The drawing state of a DC, the same for every backend: the selected objects, the colours and
// the current position. The backends draw with it.
#include <afx/CDC.h>

#include <utility>

namespace {
// What Pen, Brush and Font return while nothing is selected: a 1-pixel black solid pen, a white
// brush and a default font. The null pen and brush are the objects that SelectStockObject selects.
const CPen kDefaultPen(PS_SOLID, 1, RGB(0, 0, 0));
const CPen kNullPen(PS_NULL, 1, RGB(0, 0, 0));
const CBrush kDefaultBrush(RGB(255, 255, 255));
// Built by a lambda so that the const object can have m_null set after default construction.
const CBrush kNullBrush = [] {
    CBrush brush;
    brush.m_null = true;
    return brush;
}();
const CFont kDefaultFont;
}  // namespace

const CPen& CDC::Pen() const { return m_draw.pen ? *m_draw.pen : kDefaultPen; }
const CBrush& CDC::Brush() const { return m_draw.brush ? *m_draw.brush : kDefaultBrush; }
const CFont& CDC::Font() const { return m_draw.font ? *m_draw.font : kDefaultFont; }

// Returns the previous selection, which is null when nothing was selected. The DC keeps only a
// pointer, so a selected object must outlive its selection.
const CPen* CDC::SelectObject(const CPen* pen) { return std::exchange(m_draw.pen, pen); }
const CBrush* CDC::SelectObject(const CBrush* brush) { return std::exchange(m_draw.brush, brush); }
const CFont* CDC::SelectObject(const CFont* font) { return std::exchange(m_draw.font, font); }

// Only NULL_PEN and NULL_BRUSH are handled; any other index leaves the selection as it is.
void CDC::SelectStockObject(int object) {
    if (object == NULL_PEN) m_draw.pen = &kNullPen;
    if (object == NULL_BRUSH) m_draw.brush = &kNullBrush;
}

COLORREF CDC::SetTextColor(COLORREF colour) { return std::exchange(m_draw.textColour, colour); }
UINT CDC::SetTextAlign(UINT align) { return std::exchange(m_draw.textAlign, align); }

int CDC::SaveDC() {
    if (!m_hDC) return 0;
    m_saved.push_back(m_draw);
    SaveNative();
    return static_cast<int>(m_saved.size());
}

// Example: after three saves, RestoreDC(2) pops levels 3 and 2 and leaves one, while RestoreDC(-1)
// pops only the last. Zero, or a level deeper than the stack, returns FALSE. Each pop also
// restores the backend's native state.
BOOL CDC::RestoreDC(int saved) {
    if (!m_hDC || m_saved.empty()) return FALSE;
    const std::size_t depth = saved < 0 ? m_saved.size() : static_cast<std::size_t>(saved);
    if (depth == 0 || depth > m_saved.size()) return FALSE;
    while (m_saved.size() >= depth) {
        m_draw = m_saved.back();
        m_saved.pop_back();
        RestoreNative();
    }
    return TRUE;
}

POINT CDC::MoveTo(int x, int y) { return std::exchange(m_position, POINT{x, y}); }

// The current position moves to (x, y) even when Polyline fails.
BOOL CDC::LineTo(int x, int y) {
    const POINT line[] = {m_position, {x, y}};
    m_position = line[1];
    return Polyline(line, 2);
}
