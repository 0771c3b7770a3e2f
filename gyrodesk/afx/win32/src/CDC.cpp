#include <afx/CDC.h>

#include <algorithm>
#include <map>

#include <afx/CWnd.h>
#include <afx/Resources.h>

#include "../../src/BitBlt.h"
#include "WindowState.h"

namespace win32 = afx::win32;

// ---- CBitmap ------------------------------------------------------------------------------

CBitmap::~CBitmap() { DeleteObject(); }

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

BOOL CBitmap::DeleteObject() {
    if (!m_bitmap) return FALSE;
    win32::DeleteBitmap(m_bitmap->native);
    m_bitmap.reset();
    return TRUE;
}

// ---- CDC ----------------------------------------------------------------------------------

CDC::CDC() = default;
CDC::~CDC() { DeleteDC(); }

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
    if (!m_hDC || m_hDC->window) return FALSE;  // a paint DC ends with its paint
    if (m_hDC->original) win32::SelectBitmap(m_hDC->native, m_hDC->original);
    win32::DeleteDC(m_hDC->native);
    m_context.reset();
    m_hDC = nullptr;
    return TRUE;
}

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

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    if (!m_hDC || !icon || !icon->large) return FALSE;
    return win32::DrawIcon(m_hDC->native, x, y, icon->large);
}

void CDC::FillBackground(const RECT& rect) {
    if (m_hDC) win32::FillBackground(m_hDC->native, rect.left, rect.top, rect.right, rect.bottom);
}

// ---- CPaintDC -----------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window) {
    if (!window || !window->GetSafeNativeWindow()) return;
    m_context = std::make_unique<afx::DeviceContext>();
    m_context->owner = this;
    m_context->window = window;
    m_context->native = win32::BeginPaint(window->GetSafeNativeWindow(), m_paint);
    m_hDC = m_context.get();
}

CPaintDC::~CPaintDC() {
    if (m_hWnd && m_hWnd->GetSafeNativeWindow() && m_paint)
        win32::EndPaint(m_hWnd->GetSafeNativeWindow(), m_paint);
    m_context.reset();
    m_hDC = nullptr;
}

int GetSystemMetrics(int index) { return win32::GetSystemMetrics(index); }

// ---- Icons --------------------------------------------------------------------------------

namespace afx {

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
