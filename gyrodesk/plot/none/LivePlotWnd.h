// CLivePlotWnd where the build has no live plot (the Windows build: the plot paints with Qt):
// the same calls as the plot window's, with no window behind them. The dialog hands it its
// reads as ever; Open opens nothing, and the program's menu has no plot item (its string is
// left out of the resources).
#pragma once

#include <afx/Afx.h>

class CLivePlotWnd : public CWnd {
public:
    static constexpr const char* kTitle = "Gyrodesk - Live Plot";

    BOOL Open(CWnd*) { return FALSE; }
    bool IsOpen() const { return false; }
    void Record(bool, int, int, int) {}
};
