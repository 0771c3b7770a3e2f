#include "PlotWindowPlace.h"

namespace gyrodesk {

// Windows places a new top-level window itself (cascading from the last one).
CRect PlotWindowPlace(CWnd*, int width, int height) {
    return CRect(CW_USEDEFAULT, 0, CW_USEDEFAULT + width, height);
}

}  // namespace gyrodesk
