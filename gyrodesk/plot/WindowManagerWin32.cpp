// On Windows a new window goes where the program puts it.
#include "PlotPlacement.h"

namespace gyrodesk {

bool WindowManagerPlacesWindows() { return false; }

}  // namespace gyrodesk
