// Painting: CPaintDC for a window's OnPaint, memory DCs with a selected CBitmap as BitBlt's
// source, DrawIcon, and the drawing calls of a paint DC (lines, shapes, fills and text with the
// selected CPen, CBrush and CFont). Client coordinates are pixels; a rectangle's right and
// bottom edges lie outside it.
//
// BitBlt copies the part of the source rectangle that lies inside the selected bitmap; the rest
// of the destination rectangle is left as it is (it shows the dialog's background).
#pragma once

#include <memory>
#include <vector>

#include <afx/Constants.h>
#include <afx/GdiObjects.h>
#include <afx/Native.h>

class CWnd;

class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Loads bitmap id from the resource table (a fresh copy each time); FALSE when missing.
    BOOL LoadBitmap(UINT id);
    BOOL DeleteObject();
    HBITMAP GetSafeHandle() const { return m_bitmap.get(); }
    operator HBITMAP() const { return m_bitmap.get(); }

private:
    std::unique_ptr<afx::BitmapImage> m_bitmap;
};

// A pen: solid lines of a width in pixels (round ends and joins), or PS_NULL for no outline.
class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour) {
        m_style = style;
        m_width = width < 1 ? 1 : width;
        m_colour = colour;
        return TRUE;
    }
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_colour = RGB(0, 0, 0);
};

// A brush: the fill of shapes, one colour or none (a hollow brush).
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour) {
        m_null = false;
        m_colour = colour;
        return TRUE;
    }
    bool m_null = false;
    COLORREF m_colour = RGB(255, 255, 255);
};

// A font: the user interface's face at a height in pixels, a weight (FW_NORMAL, FW_BOLD) and an
// escapement (the text's angle in tenths of a degree, counter-clockwise; TextOut only).
class CFont {
public:
    BOOL CreateFont(int height, int escapement = 0, int weight = FW_NORMAL) {
        m_height = height;
        m_escapement = escapement;
        m_weight = weight;
        return TRUE;
    }
    int m_height = 12;
    int m_escapement = 0;
    int m_weight = FW_NORMAL;
};

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC dc) { return dc ? dc->owner : nullptr; }

    // Makes this a memory DC (a source for BitBlt) compatible with dc.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // Selects bitmap (null allowed) into a memory DC; returns the one selected before.
    CBitmap* SelectObject(CBitmap* bitmap);

    // Copies the w x h block at (xSrc, ySrc) of source's bitmap to (x, y). Only SRCCOPY.
    BOOL BitBlt(int x, int y, int w, int h, CDC* source, int xSrc, int ySrc, DWORD rop);
    // Draws the icon's 32 x 32 image with its top-left corner at (x, y).
    BOOL DrawIcon(int x, int y, HICON icon);
    // Fills the rectangle with the window's background colour.
    void FillBackground(const RECT& rect);

    // ---- Drawing: each returns the object selected before ----------------------------------
    // (The DC only reads the objects: it takes them const.)
    const CPen* SelectObject(const CPen* pen);
    const CBrush* SelectObject(const CBrush* brush);
    const CFont* SelectObject(const CFont* font);
    // NULL_PEN or NULL_BRUSH: no outline, or no fill.
    void SelectStockObject(int object);
    COLORREF SetTextColor(COLORREF colour);
    // Where TextOut's point lies on the text: TA_LEFT, TA_CENTER or TA_RIGHT with TA_TOP,
    // TA_BASELINE or TA_BOTTOM.
    UINT SetTextAlign(UINT align);
    // Saves the selected objects, the colours and the clipping; RestoreDC(-1) brings back the
    // last saved.
    int SaveDC();
    BOOL RestoreDC(int saved);
    // Limits drawing to the part of the clipping region inside rect.
    void IntersectClipRect(const RECT& rect);

    // Lines with the selected pen: from the current position, and through points.
    POINT MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Polyline(const POINT* points, int count);
    // Shapes outlined with the pen and filled with the brush.
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(const RECT& rect);
    BOOL Ellipse(const RECT& rect);
    void FillSolidRect(const RECT& rect, COLORREF colour);
    // Text in the selected font and text colour, without a background: within rect after the
    // DT_ format (DT_LEFT, DT_CENTER, DT_RIGHT; DT_TOP, DT_VCENTER, DT_BOTTOM place the lines
    // in rect's height; DT_WORDBREAK wraps at spaces), or at a point after the text alignment
    // (and turned by the font's escapement). DrawText returns the height of the text.
    int DrawText(const char* text, const RECT& rect, UINT format);
    BOOL TextOut(int x, int y, const char* text);
    // The size of text's line in the selected font.
    SIZE GetTextExtent(const char* text) const;

protected:
    // What the drawing calls draw with.
    struct DrawState {
        const CPen* pen = nullptr;
        const CBrush* brush = nullptr;
        const CFont* font = nullptr;
        COLORREF textColour = RGB(0, 0, 0);
        UINT textAlign = TA_LEFT | TA_TOP;
    };
    const CPen& Pen() const;
    const CBrush& Brush() const;
    const CFont& Font() const;

    HDC m_hDC = nullptr;
    std::unique_ptr<afx::DeviceContext> m_context;
    DrawState m_draw;
    std::vector<DrawState> m_saved;
    POINT m_position{0, 0};

private:
    // The toolkit's side of SaveDC and RestoreDC: its clipping.
    void SaveNative();
    void RestoreNative();
};

// The DC of one paint of a window: valid inside the window's OnPaint. Outside a paint it draws
// nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;

    HWND m_hWnd;

private:
    void* m_paint = nullptr;  // the native paint's state, between its begin and end
};

// SM_CXICON and SM_CYICON are 32, SM_CXSMICON and SM_CYSMICON 16; others 0.
int GetSystemMetrics(int index);
