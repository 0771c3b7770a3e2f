// The program's string table.
#include "Templates.h"

#include "resource.h"

namespace gyrodesk {

const afx::StringResource kStringTable[] = {
    {IDS_ABOUTBOX, "&About Gyrodesk..."},
#ifndef GYRODESK_NO_LIVE_PLOT
    {IDS_LIVEPLOT, "Live &Plot..."},
#endif
};

const std::span<const afx::StringResource> kStrings{kStringTable};

}  // namespace gyrodesk
