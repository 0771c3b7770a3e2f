/*
 * Keeps every read in the history and repaints the open plot at most once per kRepaintPeriod:
 * Record hands each read to ScheduleRepaint, which either invalidates at once or arms a one-shot
 * timer whose OnTimer invalidates later, and OnPaint passes the client size and the history to the
 * painter.
 */
#include "LivePlotWnd.h"

#include <algorithm>

#include "PlotWindowPlace.h"

using gyrodesk::PlotClock;

BEGIN_MESSAGE_MAP(CLivePlotWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CLivePlotWnd::~CLivePlotWnd() { DestroyWindow(); }

BOOL CLivePlotWnd::Open(CWnd* owner) {
    if (IsOpen()) return SetForegroundWindow();

    // A timer pending when the window was last closed goes with that window; left true, this flag
    // would stop ScheduleRepaint from ever arming a timer again.
    repaintPending_ = false;
    const CRect place = gyrodesk::PlotWindowPlace(owner, gyrodesk::kDefaultClientWidth,
                                                  gyrodesk::kDefaultClientHeight);
    return CreateEx(kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, place, owner);
}

void CLivePlotWnd::Record(bool good, int pitch, int yaw, int roll) {
    history_.Record({PlotClock::now(), good, pitch, yaw, roll});
    if (IsOpen()) ScheduleRepaint();
}

void CLivePlotWnd::ScheduleRepaint() {
    if (repaintPending_) return;
    const auto now = PlotClock::now();
    const auto since = now - lastRepaint_;
    if (since >= kRepaintPeriod) {
        lastRepaint_ = now;
        Invalidate(FALSE);
        return;
    }
    // Example: 20 ms after the last repaint the timer is set to 13 ms; a sub-millisecond remainder
    // rounds up to 1 ms.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kRepaintPeriod - since);
    repaintPending_ = true;
    SetTimer(kRepaintTimer, static_cast<UINT>(std::max<long long>(wait.count(), 1)), nullptr);
}

void CLivePlotWnd::OnTimer(UINT) {
    KillTimer(kRepaintTimer);
    repaintPending_ = false;
    lastRepaint_ = PlotClock::now();
    Invalidate(FALSE);
}

void CLivePlotWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    painter_.Paint(dc, client.Width(), client.Height(), history_);
}
