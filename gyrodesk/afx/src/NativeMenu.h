// What a CMenu with a native menu (CMenu::SetNativeMenu) passes on to it; each backend
// defines these (the Qt one has no native menus and never calls them).
#pragma once

#include <afx/Types.h>

namespace afx::detail {
void NativeAppendMenu(void* menu, UINT flags, UINT_PTR id, const char* text);
void NativeEnableMenuItem(void* menu, UINT id, UINT enable);
}  // namespace afx::detail
