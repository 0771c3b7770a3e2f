/*
 * Draws for the Win32 backend. CBitmap owns one loaded native bitmap. CDC wraps a GDI device
 * context: either a memory DC that it creates itself, or a paint DC that CPaintDC sets up. The
 * drawing calls turn the DC's shared drawing state into the pen, brush and font values that the
 * win32 helpers take. A memory DC remembers the bitmap its first selection displaced, so that
 * deselecting or DeleteDC can put it back. A paint DC is ended by CPaintDC's destructor, never by
 * DeleteDC. Icons are loaded once per id and kept for the life of the program.
 */
#include <afx/CDC.h>

#include <algorithm>
#include <map>
#include <vector>

#include <afx/CWnd.h>
#include <afx/Resources.h>

#include "../../src/BitBlt.h"
#include "WindowState.h"

namespace win32 = afx::win32;

// ---- CBitmap ------------------------------------------------------------------------------

CBitmap::~CBitmap() { DeleteObject(); }

// The new bitmap is loaded in full before the old one is deleted, so a failed load leaves the
// current bitmap in place. An id missing from the table returns FALSE.
BOOL CBitmap::LoadBitmap(UINT id) {
    if (!afx::FindBitmapResource(id)) return FALSE;
    auto bitmap = std::make_unique<afx::BitmapImage>();
    bitmap->id = id;
    bitmap->native = win32::LoadBitmap(id, bitmap->width, bitmap->height);
    if (!bitmap->native) return FALSE;
    DeleteObject();
    m_bitmap = std::move(bitmap);
    return TRUE;
}

// Returns FALSE when no bitmap is loaded.
BOOL CBitmap::DeleteObject() {
    if (!m_bitmap) return FALSE;
    win32::DeleteBitmap(m_bitmap->native);
    m_bitmap.reset();
    return TRUE;
}

// ---- CDC ----------------------------------------------------------------------------------

CDC::CDC() = default;
CDC::~CDC() { DeleteDC(); }

// Any DC this object already held is deleted first. A null source, or one without a context, makes
// it pass null to the backend.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
    DeleteDC();
    const win32::Hdc native =
        win32::CreateCompatibleDC(dc && dc->m_hDC ? dc->m_hDC->native : nullptr);
    if (!native) return FALSE;
    m_context = std::make_unique<afx::DeviceContext>();
    m_context->owner = this;
    m_context->native = native;
    m_hDC = m_context.get();
    return TRUE;
}

BOOL CDC::DeleteDC() {
    // Puts back the bitmap the DC started with before deleting it, so that the program's bitmap is
    // no longer selected into the DC.
    if (!m_hDC || m_hDC->window) return FALSE;  // a paint DC ends with its paint
    if (m_hDC->original) win32::SelectBitmap(m_hDC->native, m_hDC->original);
    win32::DeleteDC(m_hDC->native);
    m_context.reset();
    m_hDC = nullptr;
    return TRUE;
}

// Records the CBitmap even when it has no loaded image, but only a loaded image is selected
// natively. The first native selection stores the bitmap it displaced as original. Selecting null
// or an unloaded bitmap selects that original again. Returns the CBitmap recorded before.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!m_hDC) return nullptr;
    CBitmap* previous = m_hDC->selected;
    m_hDC->selected = bitmap;
    const HBITMAP image = bitmap ? bitmap->GetSafeHandle() : nullptr;
    if (image) {
        const win32::Hbitmap before = win32::SelectBitmap(m_hDC->native, image->native);
        if (!m_hDC->original) m_hDC->original = before;
    } else if (m_hDC->original) {
        win32::SelectBitmap(m_hDC->native, m_hDC->original);
    }
    return previous;
}

// Only SRCCOPY from a DC with a loaded bitmap selected is supported; anything else returns FALSE.
// Example: a 100 x 50 block from source (-10, 0) with a 60 x 40 bitmap copies 60 x 40 from source
// (0, 0) to (x + 10, y). A block wholly outside the bitmap copies nothing and still returns TRUE.
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* source, int xSrc, int ySrc, DWORD rop) {
    if (!m_hDC || !source || !source->m_hDC || rop != SRCCOPY) return FALSE;
    const CBitmap* selected = source->m_hDC->selected;
    const HBITMAP image = selected ? selected->GetSafeHandle() : nullptr;
    if (!image) return FALSE;
    const auto part =
        afx::detail::BlitInsideBitmap(x, y, w, h, xSrc, ySrc, image->width, image->height);
    if (!part) return TRUE;
    return win32::BitBlt(m_hDC->native, part->x, part->y, part->w, part->h, source->m_hDC->native,
                         part->srcX, part->srcY);
}

// Draws the icon's 32 x 32 image; an icon without one fails.
BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    if (!m_hDC || !icon || !icon->large) return FALSE;
    return win32::DrawIcon(m_hDC->native, x, y, icon->large);
}

void CDC::FillBackground(const RECT& rect) {
    if (m_hDC) win32::FillBackground(m_hDC->native, rect.left, rect.top, rect.right, rect.bottom);
}

// ---- Drawing -------------------------------------------------------------------------------

namespace {

// PS_NULL is the only pen style told apart; every other style goes through as a plain pen of its
// width and colour.
win32::Pen PenOf(const CPen& pen) { return {pen.m_style == PS_NULL, pen.m_width, pen.m_colour}; }
win32::Brush BrushOf(const CBrush& brush) { return {brush.m_null, brush.m_colour}; }
win32::Font FontOf(const CFont& font) { return {font.m_height, font.m_weight, font.m_escapement}; }

// Flattens the points into x, y pairs, so count points give 2 * count integers.
std::vector<std::int32_t> Pairs(const POINT* points, int count) {
    std::vector<std::int32_t> xy;
    xy.reserve(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        xy.push_back(points[i].x);
        xy.push_back(points[i].y);
    }
    return xy;
}

}  // namespace

// Each layer SaveDC pushes the native save level, and RestoreNative returns to the latest one.
// When no native level is recorded, RestoreNative does nothing.
void CDC::SaveNative() { m_hDC->saved.push_back(win32::SaveDC(m_hDC->native)); }

void CDC::RestoreNative() {
    if (m_hDC->saved.empty()) return;
    win32::RestoreDC(m_hDC->native, m_hDC->saved.back());
    m_hDC->saved.pop_back();
}

void CDC::IntersectClipRect(const RECT& r) {
    if (m_hDC && m_hDC->native)
        win32::IntersectClipRect(m_hDC->native, r.left, r.top, r.right, r.bottom);
}

// With fewer than two points nothing is drawn and FALSE is returned. Polygon below applies the
// same rule.
BOOL CDC::Polyline(const POINT* points, int count) {
    if (!m_hDC || !m_hDC->native || !points || count < 2) return FALSE;
    win32::Polyline(m_hDC->native, PenOf(Pen()), Pairs(points, count).data(), count);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
    if (!m_hDC || !m_hDC->native || !points || count < 2) return FALSE;
    win32::Polygon(m_hDC->native, PenOf(Pen()), BrushOf(Brush()), Pairs(points, count).data(),
                   count);
    return TRUE;
}

BOOL CDC::Rectangle(const RECT& r) {
    if (!m_hDC || !m_hDC->native) return FALSE;
    win32::Rectangle(m_hDC->native, PenOf(Pen()), BrushOf(Brush()), r.left, r.top, r.right,
                     r.bottom);
    return TRUE;
}

BOOL CDC::Ellipse(const RECT& r) {
    if (!m_hDC || !m_hDC->native) return FALSE;
    win32::Ellipse(m_hDC->native, PenOf(Pen()), BrushOf(Brush()), r.left, r.top, r.right, r.bottom);
    return TRUE;
}

void CDC::FillSolidRect(const RECT& r, COLORREF colour) {
    if (m_hDC && m_hDC->native)
        win32::FillRect(m_hDC->native, colour, r.left, r.top, r.right, r.bottom);
}

// Returns the helper's result, or 0 when there is no DC or no text.
int CDC::DrawText(const char* text, const RECT& r, UINT format) {
    if (!m_hDC || !m_hDC->native || !text) return 0;
    return win32::DrawText(m_hDC->native, FontOf(Font()), m_draw.textColour, text, r.left, r.top,
                           r.right, r.bottom, format);
}

BOOL CDC::TextOut(int x, int y, const char* text) {
    if (!m_hDC || !m_hDC->native || !text) return FALSE;
    win32::TextOut(m_hDC->native, FontOf(Font()), m_draw.textColour, m_draw.textAlign, x, y, text);
    return TRUE;
}

// Measures even without a DC by passing a null native DC. Null text is measured as empty.
SIZE CDC::GetTextExtent(const char* text) const {
    int width = 0;
    int height = 0;
    win32::TextExtent(m_hDC ? m_hDC->native : nullptr, FontOf(Font()), text ? text : "", width,
                      height);
    return SIZE{width, height};
}

// ---- CPaintDC -----------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window) {
    // A missing window, or one without a native window, leaves the DC without a context, so every
    // drawing call on it fails.
    if (!window || !window->GetSafeNativeWindow()) return;
    m_context = std::make_unique<afx::DeviceContext>();
    m_context->owner = this;
    m_context->window = window;
    // A window of one's own paints on a bitmap, shown whole when the paint ends: no flicker.
    m_context->native = win32::BeginPaint(window->GetSafeNativeWindow(), m_paint,
                                          afx::detail::WindowState::Of(*window).topLevel);
    m_hDC = m_context.get();
}

// EndPaint runs only if the window still has a native window and BeginPaint filled m_paint. The
// context is dropped either way.
CPaintDC::~CPaintDC() {
    if (m_hWnd && m_hWnd->GetSafeNativeWindow() && m_paint)
        win32::EndPaint(m_hWnd->GetSafeNativeWindow(), m_paint);
    m_context.reset();
    m_hDC = nullptr;
}

int GetSystemMetrics(int index) { return win32::GetSystemMetrics(index); }

// ---- Icons --------------------------------------------------------------------------------

namespace afx {

// Loads each id once and caches it for the program's life, so every caller shares one IconImage. A
// failed 32 x 32 load returns null and is not cached, so a later call tries again. A missing 16 x
// 16 image is kept as null.
HICON LoadIconResource(UINT id) {
    static std::map<UINT, std::unique_ptr<IconImage>> loaded;
    if (auto it = loaded.find(id); it != loaded.end()) return it->second.get();
    if (!FindIconResource(id)) return nullptr;
    auto icon = std::make_unique<IconImage>();
    icon->id = id;
    icon->large = win32::LoadIcon(id, 32);
    icon->small = win32::LoadIcon(id, 16);
    if (!icon->large) return nullptr;
    return loaded.emplace(id, std::move(icon)).first->second.get();
}

}  // namespace afx
