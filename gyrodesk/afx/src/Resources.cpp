/*
 * Holds the program's one resource table, which AfxSetResourceTable replaces whole, and finds
 * dialogs, bitmaps, icons and strings in it by id with a linear scan.
 */
#include <afx/Resources.h>

namespace {

afx::ResourceTable& Table() {
    static afx::ResourceTable table{};
    return table;
}

// Returns the first entry with the id, so a duplicate id hides later entries. Returns null when no
// entry has it.
template <class Resource>
const Resource* FindById(std::span<const Resource> resources, UINT id) {
    for (const Resource& r : resources)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace

void AfxSetResourceTable(const afx::ResourceTable& table) { Table() = table; }

const afx::ResourceTable& AfxGetResourceTable() { return Table(); }

namespace afx {

const DialogTemplate* FindDialogTemplate(UINT id) { return FindById(Table().dialogs, id); }
const BitmapResource* FindBitmapResource(UINT id) { return FindById(Table().bitmaps, id); }
const IconResource* FindIconResource(UINT id) { return FindById(Table().icons, id); }

// Returns null both when no string has the id and when the string's text pointer is null.
const char* FindStringResource(UINT id) {
    const StringResource* s = FindById(Table().strings, id);
    return s ? s->text : nullptr;
}

}  // namespace afx
