// The part of a BitBlt that is copied, the same for every backend: the block of the source that
// lies inside the selected bitmap, and where it lands; the rest of the destination keeps what it
// shows.
#pragma once

#include <algorithm>
#include <optional>

namespace afx::detail {

struct BlitPart {
    int x, y, w, h;  // the destination
    int srcX, srcY;  // the source's top-left corner
};

// The part of the w x h block at (xSrc, ySrc), drawn at (x, y), that a bitmapWidth x
// bitmapHeight bitmap holds; none when it holds none of it.
inline std::optional<BlitPart> BlitInsideBitmap(int x, int y, int w, int h, int xSrc, int ySrc,
                                                int bitmapWidth, int bitmapHeight) {
    const int left = std::max(xSrc, 0);
    const int top = std::max(ySrc, 0);
    const int right = std::min(xSrc + w, bitmapWidth);
    const int bottom = std::min(ySrc + h, bitmapHeight);
    if (right <= left || bottom <= top) return std::nullopt;
    return BlitPart{x + (left - xSrc), y + (top - ySrc), right - left, bottom - top, left, top};
}

}  // namespace afx::detail
