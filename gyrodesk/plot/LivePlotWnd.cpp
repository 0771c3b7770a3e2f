#include "LivePlotWnd.h"

#include "PlotPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

using gyrodesk::PlotClock;

BEGIN_MESSAGE_MAP(CLivePlotWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CLivePlotWnd::~CLivePlotWnd() { DestroyWindow(); }

namespace {

// Beside the owner where the screen has room; else on its right, kept on the screen (over
// part of the owner when the screen is too small for both).
CRect PlaceBeside(CWnd* owner, QSize size) {
    QWidget* ownerWidget = owner ? owner->GetSafeQWidget() : nullptr;
    QScreen* screen = ownerWidget ? ownerWidget->screen() : QGuiApplication::primaryScreen();
    const QRect dialog = ownerWidget ? ownerWidget->frameGeometry() : QRect();
    QRect place(dialog.right() + 1 + gyrodesk::kPlotGap, dialog.top(), size.width(), size.height());
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (const auto beside = gyrodesk::PlacePlotBeside(dialog, area, size)) {
            place = *beside;
        } else {
            place.moveLeft(
                std::max(area.left(), std::min(place.left(), area.right() + 1 - size.width())));
            place.moveTop(
                std::max(area.top(), std::min(place.top(), area.bottom() + 1 - size.height())));
        }
    }
    return CRect(place.left(), place.top(), place.right() + 1, place.bottom() + 1);
}

}  // namespace

BOOL CLivePlotWnd::Open(CWnd* owner) {
    if (IsOpen()) return SetForegroundWindow();

    repaintPending_ = false;
    const QSize size(gyrodesk::kDefaultClientWidth, gyrodesk::kDefaultClientHeight);
    CRect place(CW_USEDEFAULT, 0, CW_USEDEFAULT + size.width(), size.height());
    if (!gyrodesk::WindowManagerPlacesWindows()) place = PlaceBeside(owner, size);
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
    QPainter* painter = dc.GetQPainter();
    if (!painter) return;
    CRect client;
    GetClientRect(&client);
    painter_.Paint(*painter, QSize(client.Width(), client.Height()), history_);
}
