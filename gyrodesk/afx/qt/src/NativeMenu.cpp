// Qt draws the system menu itself from the CMenu's items: there is no native menu to keep.
#include "../../src/NativeMenu.h"

namespace afx::detail {
void NativeAppendMenu(void*, UINT, UINT_PTR, const char*) {}
void NativeEnableMenuItem(void*, UINT, UINT) {}
}  // namespace afx::detail
