/*
 * Keeps a menu's items as a list and repeats each change on a native menu when one is attached.
 * Separators keep no id or text.
 */
#include <afx/CMenu.h>

#include <utility>

#include "NativeMenu.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
    Item item;
    item.flags = flags;
    if (!(flags & MF_SEPARATOR)) {
        item.id = static_cast<UINT>(id);
        item.text = text ? text : "";
    }
    m_items.push_back(std::move(item));
    if (m_native) afx::detail::NativeAppendMenu(m_native, flags, id, text);
    return TRUE;
}

// Takes only the MF_GRAYED and MF_DISABLED bits from enable and changes only the first item with
// the id. It returns that item's previous state bits, or -1 cast to UINT when no item has the id.
UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    for (Item& item : m_items) {
        if (item.IsSeparator() || item.id != id) continue;
        const UINT state = MF_GRAYED | MF_DISABLED;
        const UINT previous = item.flags & state;
        item.flags = (item.flags & ~state) | (enable & state);
        if (m_native) afx::detail::NativeEnableMenuItem(m_native, id, enable & state);
        return previous;
    }
    return static_cast<UINT>(-1);
}
