/*
 * Implements the Qt drawing layer: bitmaps read from the image paths in the resource table, memory
 * and paint device contexts, and GDI-style drawing calls carried out with a QPainter. Each CDC
 * owns an afx::DeviceContext reached through m_hDC. A paint DC gets a painter only while its
 * window's paint event runs, and a memory DC never gets one. Drawing calls do nothing, or return
 * FALSE or 0, without a painter. BitBlt, DrawIcon and FillBackground write a paint record before
 * checking for a painter, so they are logged even when nothing is drawn.
 */
#include <afx/CDC.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QWidget>

#include <afx/CWnd.h>
#include <afx/Resources.h>

#include "../../src/BitBlt.h"
#include "PaintLog.h"
#include "WindowState.h"

using afx::detail::PaintRecord;

// ---- CBitmap ------------------------------------------------------------------------------

CBitmap::~CBitmap() = default;

// On a missing id or an unreadable file this returns FALSE and keeps any bitmap loaded earlier; on
// success the new image replaces it.
BOOL CBitmap::LoadBitmap(UINT id) {
    const afx::BitmapResource* resource = afx::FindBitmapResource(id);
    if (!resource) return FALSE;
    QImage image(QString::fromUtf8(resource->path));
    if (image.isNull()) return FALSE;
    m_bitmap = std::make_unique<afx::BitmapImage>();
    m_bitmap->id = id;
    m_bitmap->image = std::move(image);
    return TRUE;
}

BOOL CBitmap::DeleteObject() {
    if (!m_bitmap) return FALSE;
    m_bitmap.reset();
    return TRUE;
}

// ---- CDC ----------------------------------------------------------------------------------

CDC::CDC() = default;
CDC::~CDC() = default;

// The argument is ignored. The new context has no window and no painter, so it only holds a
// selected bitmap for use as a BitBlt source; a second call drops the earlier context and its
// selection.
BOOL CDC::CreateCompatibleDC(CDC*) {
    m_context = std::make_unique<afx::DeviceContext>();
    m_context->owner = this;
    m_hDC = m_context.get();
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    m_context.reset();
    m_hDC = nullptr;
    return TRUE;
}

// Returns the previous selection (null the first time, or when there is no context). The DC only
// points at the bitmap and does not own it.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!m_hDC) return nullptr;
    CBitmap* previous = m_hDC->selected;
    m_hDC->selected = bitmap;
    return previous;
}

// Only SRCCOPY is accepted, and the source must have a loaded bitmap selected. With no destination
// painter the call is logged and returns TRUE. Only the part that BlitInsideBitmap returns is
// drawn; when it returns none, nothing is drawn, yet the result is still TRUE.
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* source, int xSrc, int ySrc, DWORD rop) {
    if (!m_hDC || !source || !source->m_hDC || rop != SRCCOPY) return FALSE;
    CBitmap* selected = source->m_hDC->selected;
    const afx::BitmapImage* bitmap = selected ? selected->GetSafeHandle() : nullptr;
    if (!bitmap) return FALSE;
    if (afx::detail::PaintLogActive()) {
        PaintRecord r{PaintRecord::Kind::BitBlt, m_hDC->window, x, y, w, h};
        r.srcX = xSrc;
        r.srcY = ySrc;
        r.resourceId = bitmap->id;
        r.srcWidth = bitmap->image.width();
        r.srcHeight = bitmap->image.height();
        afx::detail::RecordPaint(r);
    }
    if (!m_hDC->painter) return TRUE;
    if (const auto part = afx::detail::BlitInsideBitmap(x, y, w, h, xSrc, ySrc,
                                                        bitmap->image.width(),
                                                        bitmap->image.height())) {
        m_hDC->painter->drawImage(QPoint(part->x, part->y), bitmap->image,
                                  QRect(part->srcX, part->srcY, part->w, part->h));
    }
    return TRUE;
}

// The icon's 32 x 32 image is drawn at its own size, and that size is what the paint log records.
BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    if (!m_hDC || !icon) return FALSE;
    if (afx::detail::PaintLogActive()) {
        PaintRecord r{PaintRecord::Kind::DrawIcon, m_hDC->window,       x, y,
                      icon->large.width(),         icon->large.height()};
        r.resourceId = icon->id;
        afx::detail::RecordPaint(r);
    }
    if (m_hDC->painter) m_hDC->painter->drawImage(QPoint(x, y), icon->large);
    return TRUE;
}

// The RECT's right and bottom edges are exclusive: {10, 20, 50, 40} gives a 40 x 20 area at (10,
// 20). The area is filled with the window palette's brush, and only when both a painter and a
// widget exist.
void CDC::FillBackground(const RECT& rect) {
    if (!m_hDC) return;
    const QRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (afx::detail::PaintLogActive())
        afx::detail::RecordPaint({PaintRecord::Kind::EraseBackground, m_hDC->window, r.x(), r.y(),
                                  r.width(), r.height()});
    QWidget* widget = m_hDC->window ? m_hDC->window->GetSafeNativeWindow() : nullptr;
    if (m_hDC->painter && widget) m_hDC->painter->fillRect(r, widget->palette().window());
}

// ---- Drawing -------------------------------------------------------------------------------
// The painter draws antialiased, its strokes through the middle of the pixels the integer
// coordinates name, so that a one-pixel line along a row covers that row alone as in GDI.

namespace {

QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QPen PenOf(const CPen& pen) {
    // PS_NULL draws no stroke. Every other style is drawn as a solid line of m_width with round
    // caps and joins.
    if (pen.m_style == PS_NULL) return QPen(Qt::NoPen);
    return QPen(Colour(pen.m_colour), pen.m_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QBrush BrushOf(const CBrush& brush) {
    return brush.m_null ? QBrush(Qt::NoBrush) : QBrush(Colour(brush.m_colour));
}

// Keeps the application font's face, uses m_height as the pixel size (clamped so 0 or negative
// becomes 1) and makes it bold from FW_BOLD up.
QFont FontOf(const CFont& f) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(f.m_height, 1));
    font.setBold(f.m_weight >= FW_BOLD);
    return font;
}

// The half-pixel shift puts each point at a pixel's centre, for example (3, 4) becomes (3.5, 4.5).
QPolygonF Points(const POINT* points, int count) {
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i) polygon.append(QPointF(points[i].x + 0.5, points[i].y + 0.5));
    return polygon;
}

// The outline's rectangle: the middle of rect's edge pixels.
QRectF Outline(const RECT& r) {
    // For {0, 0, 10, 10} this gives a 9 x 9 rectangle at (0.5, 0.5). The stroke runs through
    // pixels 0 and 9 and so stays inside the exclusive right and bottom edges.
    return QRectF(r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
}

QRect Rect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

// Without a painter these two calls do nothing.
void CDC::SaveNative() {
    if (m_hDC->painter) m_hDC->painter->save();
}

void CDC::RestoreNative() {
    if (m_hDC->painter) m_hDC->painter->restore();
}

void CDC::IntersectClipRect(const RECT& rect) {
    QPainter* p = m_hDC ? m_hDC->painter : nullptr;
    if (!p) return;
    // The first clip replaces having none; later ones intersect, so the clip only narrows until
    // the painter is restored.
    p->setClipRect(Rect(rect), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

BOOL CDC::Polyline(const POINT* points, int count) {
    QPainter* p = m_hDC ? m_hDC->painter : nullptr;
    if (!p || !points || count < 2) return FALSE;
    p->setPen(PenOf(Pen()));
    p->drawPolyline(Points(points, count));
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
    QPainter* p = m_hDC ? m_hDC->painter : nullptr;
    if (!p || !points || count < 2) return FALSE;
    p->setPen(PenOf(Pen()));
    p->setBrush(BrushOf(Brush()));
    p->drawPolygon(Points(points, count));
    return TRUE;
}

BOOL CDC::Rectangle(const RECT& rect) {
    QPainter* p = m_hDC ? m_hDC->painter : nullptr;
    if (!p) return FALSE;
    // The brush fills the whole rectangle first. The outline is then drawn with no brush so that
    // the interior is not filled a second time.
    if (!Brush().m_null) p->fillRect(Rect(rect), Colour(Brush().m_colour));
    p->setPen(PenOf(Pen()));
    p->setBrush(Qt::NoBrush);
    p->drawRect(Outline(rect));
    return TRUE;
}

BOOL CDC::Ellipse(const RECT& rect) {
    QPainter* p = m_hDC ? m_hDC->painter : nullptr;
    if (!p) return FALSE;
    p->setPen(PenOf(Pen()));
    p->setBrush(BrushOf(Brush()));
    p->drawEllipse(Outline(rect));
    return TRUE;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF colour) {
    if (QPainter* p = m_hDC ? m_hDC->painter : nullptr) p->fillRect(Rect(rect), Colour(colour));
}

// DT_CENTER wins over DT_RIGHT and DT_VCENTER over DT_BOTTOM; the other format bits are not read.
// Returns the height of the rectangle the text took, or 0 with no painter or no text.
int CDC::DrawText(const char* text, const RECT& rect, UINT format) {
    QPainter* p = m_hDC ? m_hDC->painter : nullptr;
    if (!p || !text) return 0;
    int flags = (format & DT_CENTER)  ? Qt::AlignHCenter
                : (format & DT_RIGHT) ? Qt::AlignRight
                                      : Qt::AlignLeft;
    flags |= (format & DT_VCENTER)  ? Qt::AlignVCenter
             : (format & DT_BOTTOM) ? Qt::AlignBottom
                                    : Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    p->setFont(FontOf(Font()));
    p->setPen(Colour(m_draw.textColour));
    QRect drawn;
    p->drawText(Rect(rect), flags, QString::fromUtf8(text), &drawn);
    return drawn.height();
}

BOOL CDC::TextOut(int x, int y, const char* text) {
    QPainter* p = m_hDC ? m_hDC->painter : nullptr;
    if (!p || !text) return FALSE;
    const QFont font = FontOf(Font());
    const QFontMetrics metrics(font);
    const QString string = QString::fromUtf8(text);
    const int width = metrics.horizontalAdvance(string);
    const UINT align = m_draw.textAlign;
    // TA_CENTER (6) contains TA_RIGHT's bit and TA_BASELINE (24) contains TA_BOTTOM's, so the full
    // values are tested first. For example, a width of 40 with TA_CENTER puts the text's left edge
    // at -20.
    const int left = (align & TA_CENTER) == TA_CENTER ? -width / 2
                     : (align & TA_RIGHT)             ? -width
                                                      : 0;
    const int top = (align & TA_BASELINE) == TA_BASELINE ? -metrics.ascent()
                    : (align & TA_BOTTOM)                ? -metrics.height()
                                                         : 0;
    // The translation and rotation are undone by restore, so later drawing is not affected.
    // Escapement is in tenths of a degree: 900 rotates by -90 degrees, and the text then runs
    // upwards.
    p->save();
    p->translate(x, y);
    p->rotate(-Font().m_escapement / 10.0);
    p->setFont(font);
    p->setPen(Colour(m_draw.textColour));
    p->drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop, string);
    p->restore();
    return TRUE;
}

// Needs no painter. Null text measures as empty, giving width 0 and the font's line height.
SIZE CDC::GetTextExtent(const char* text) const {
    const QFontMetrics metrics(FontOf(Font()));
    return SIZE{metrics.horizontalAdvance(QString::fromUtf8(text ? text : "")), metrics.height()};
}

// ---- CPaintDC -----------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window) {
    // The context records the window so that FillBackground and the paint records know which
    // window is being painted.
    m_context = std::make_unique<afx::DeviceContext>();
    m_context->owner = this;
    m_context->window = window;
    m_hDC = m_context.get();
    QWidget* widget = window ? window->GetSafeNativeWindow() : nullptr;
    // A painter can exist only during the widget's paint event; outside one, nothing is drawn.
    if (widget && afx::detail::WindowState::Of(*window).painting) {
        m_context->paintPainter = std::make_unique<QPainter>(widget);
        m_context->painter = m_context->paintPainter.get();
        m_context->painter->setRenderHint(QPainter::Antialiasing, true);
    }
}

// The painter is dropped here, ending the drawing on the widget before the context itself goes.
CPaintDC::~CPaintDC() {
    m_context->painter = nullptr;
    m_context->paintPainter.reset();
}

// The icon sizes match IconImage's large (32) and small (16) images; any other index gives 0.
int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}
