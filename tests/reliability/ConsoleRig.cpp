/*
 * Drives the Gyrodesk dialog against a simulated tracker on COM3 and measures what it does.
 * WatchedDlg wraps each timer tick, recording the longest tick and counting ticks, complete reads,
 * the no-reply status and readouts that disagree with the simulator's pose. LoopWatch records the
 * longest gap between its 20 ms timer firings, which shows any stall of the event loop. Console
 * claims the tracker port before it creates the dialog. Its stream() method sets the rate, picks
 * checksum, continuous mode and start, and pumps events between the clicks. Its destructor stops
 * the timer, closes the port and destroys the window.
 */
#include "ConsoleRig.h"

#include <QEventLoop>
#include <QTest>
#include <QWidget>

#include "resource.h"

namespace reliability {

void WatchedDlg::OnTimer(UINT nIDEvent) {
    const auto start = Clock::now();
    CGyrodeskDlg::OnTimer(nIDEvent);
    longestTick = std::max(longestTick, Clock::now() - start);
    ++ticks;
    // A complete read is 8 bytes in mode 'F' (binary), 9 bytes with a checksum, and 19 otherwise.
    // For example, a binary tick with checksum on counts as good only when 9 bytes were read.
    const int full = link.GetDataMode() == 'F' ? (link.GetCheckStatus() ? 9 : 8) : 19;
    if (link.GetBytesRead() == full) ++goodReads;
    if (text(*this, IDC_STATUS) == "No reply from Korvisor !!!") sawNoReply = true;
    const QString pitch = text(*this, IDC_PITCH).trimmed(), yaw = text(*this, IDC_YAW).trimmed(),
                  roll = text(*this, IDC_ROLL).trimmed();
    // Blank fields before the first sample are skipped, so they never count as wrong readouts.
    if (pitch.isEmpty() && yaw.isEmpty() && roll.isEmpty()) return;  // nothing shown yet
    if (pitch.toInt() != pose.pitch || yaw.toInt() != pose.yaw || roll.toInt() != pose.roll)
        ++wrongShown;
}

BEGIN_MESSAGE_MAP(WatchedDlg, CGyrodeskDlg)
    ON_WM_TIMER()
END_MESSAGE_MAP()

LoopWatch::LoopWatch() : last_(Clock::now()) {
    // Each firing widens longest_ by the time since the previous one. If the loop is blocked for
    // 300 ms, longest_ becomes at least that long.
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const auto now = Clock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    });
    timer_.start();
}

QString text(CWnd& dialog, int id) {
    CString value;
    dialog.GetDlgItemText(id, value);
    return QString::fromStdString(value.str());
}

void click(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    if (!item || !item->GetSafeNativeWindow()) return;
    QWidget* widget = item->GetSafeNativeWindow();
    // The click lands 4 pixels in from the left edge at mid-height.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, widget->height() / 2));
}

void pump(Clock::duration duration) {
    QEventLoop loop;
    // A nested event loop runs for the duration, so timers and dialog messages are handled while
    // the test waits.
    QTimer::singleShot(static_cast<int>(std::chrono::duration_cast<milliseconds>(duration).count()),
                       &loop, &QEventLoop::quit);
    loop.exec();
}

Console::Console(korvisor::Options options) {
    sim = &ports.tracker(3, std::move(options));
    dlg = std::make_unique<WatchedDlg>();
    dlg->pose = guardedPose();
    dlg->Create(IDD_GYRODESK_DIALOG);
}

Console::~Console() {
    if (!dlg) return;
    // Timer 1 is killed first so that no tick runs against a port being closed.
    dlg->KillTimer(1);
    if (dlg->link.GetPortId() != 0) dlg->link.CloseCom(dlg->link.GetComHandle());
    dlg->DestroyWindow();
}

void Console::stream(bool checksum) {
    dlg->SetDlgItemText(IDC_RATE_EDIT, "75");
    if (checksum) click(*dlg, IDC_CHECKSUM_ON);
    // Events are pumped between the clicks so each setting takes effect before the next one and
    // before Start.
    pump(milliseconds(50));
    click(*dlg, IDC_CONTINUOUS);
    pump(milliseconds(50));
    click(*dlg, IDC_START);
}

}  // namespace reliability
