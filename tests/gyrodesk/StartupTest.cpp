// The main dialog as it first shows: every control's default, the tracker found on its port
// (or the warning box first when there is none), and the rate passed on before detection.
#include <algorithm>
#include <optional>

#include <QMessageBox>
#include <QWidget>

#include <afx/Testing.h>
#include <gtest/gtest.h>

#include "DialogHarness.h"
#include "GyrodeskDlg.h"
#include "resource.h"

namespace gyrotest {
namespace {

struct StartupCase {
    const char* name;
    int trackerCom;       // 0: no tracker anywhere
    int checkedCom;       // the COM radio selected, 0 for none
    const char* version;  // IDC_VERSION
};

class StartupTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupTest, ShowsDefaultsAndTheTrackerFound) {
    const StartupCase& c = GetParam();
    std::optional<korvisor::Simulator> tracker;
    if (c.trackerCom != 0) {
        tracker.emplace(TrackerOptions());
        tracker->start();
        SetPorts({{c.trackerCom, tracker->devicePath()}});
    } else {
        SetPorts({});
    }

    CGyrodeskDlg dlg;
    dlg.link.samplingRate = 5;  // only the start-up's rate text can bring it back to 40

    bool boxShown = false;
    bool dialogVisibleUnderBox = true;
    if (c.trackerCom == 0) {
        // The handler is set before RunModal so it is in place when the warning opens during
        // start-up. It records whether the dialog's native window was already visible then, which
        // the no-tracker branch after the run expects to be false.
        WhenMessageBoxOpens([&](QWidget* box) {
            boxShown = true;
            dialogVisibleUnderBox =
                dlg.GetSafeNativeWindow() && dlg.GetSafeNativeWindow()->isVisible();
            auto* mb = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(mb, nullptr);
            EXPECT_EQ(mb->text(), "Korvisor not available\nCheck your connections");
            EXPECT_EQ(mb->windowTitle(), "Error");
            EXPECT_EQ(mb->icon(), QMessageBox::Warning);
            EXPECT_EQ(mb->buttons().size(), 1);
            // Pressing the box's single OK button lets start-up carry on, so the modal body below
            // still runs in the no-tracker case.
            DismissWindow(box, Dismiss::OkButton);
        });
    }

    // The checks run inside the dialog's modal loop, after start-up has finished. The dialog is
    // expected to end with IDCANCEL, so no OK path runs.
    const int result = RunModal(dlg, [&] {
        struct Radio {
            int id;
            bool checked;
        };
        // In each pair exactly one radio is checked. Among the COM radios, only the tracker's own
        // port is checked, and none is checked when there is no tracker.
        const Radio radios[] = {
            {IDC_ASCII, false},
            {IDC_BINARY, true},
            {IDC_CHECKSUM_ON, false},
            {IDC_CHECKSUM_OFF, true},
            {IDC_UPON_REQUEST, true},
            {IDC_CONTINUOUS, false},
            {IDC_AVERAGING_ON, true},
            {IDC_AVERAGING_OFF, false},
            {IDC_HYSTERESIS_ON, false},
            {IDC_HYSTERESIS_OFF, true},
            {IDC_9600, true},
            {IDC_19200, false},
            {IDC_COM1, c.checkedCom == 1},
            {IDC_COM2, c.checkedCom == 2},
            {IDC_COM3, c.checkedCom == 3},
            {IDC_COM4, c.checkedCom == 4},
        };
        for (const Radio& r : radios) EXPECT_EQ(Checked(dlg, r.id), r.checked) << "radio " << r.id;

        struct Enabling {
            int id;
            bool enabled;
        };
        // Start and Stop begin disabled while every other listed control is enabled.
        const Enabling enabling[] = {
            {IDC_POLL, true},
            {IDC_RESET, true},
            {IDC_ABOUT, true},
            {IDC_HELP_ME, true},
            {IDOK, true},
            {IDC_START, false},
            {IDC_STOP, false},
            {IDC_CHECKSUM_ON, true},
            {IDC_CHECKSUM_OFF, true},
        };
        for (const Enabling& e : enabling)
            EXPECT_EQ(Enabled(dlg, e.id), e.enabled) << "control " << e.id;

        EXPECT_EQ(Text(dlg, IDC_RATE_EDIT), "40");
        EXPECT_EQ(Text(dlg, IDC_VERSION), c.version);
        // Every readout and the status stay blank, because nothing has been read from the tracker
        // yet.
        for (int id : {IDC_PITCH, IDC_YAW, IDC_ROLL, IDC_PORT_OUTPUT, IDC_STATUS})
            EXPECT_EQ(Text(dlg, id), "") << "field " << id;

        EXPECT_EQ(dlg.link.samplingRate, 40);
        // The port id is the port where detection found the tracker, or 0 in the no-tracker case.
        EXPECT_EQ(dlg.link.GetPortId(), c.trackerCom);
        EXPECT_EQ(dlg.timerId, 1u);
        EXPECT_EQ(dlg.GetSafeNativeWindow()->focusWidget(),
                  dlg.GetDlgItem(IDC_POLL)->GetSafeNativeWindow())
            << "the focus goes to the first tab stop";

        // The items are indexed from the end so that whatever system items come first do not
        // matter. The size check keeps menu.size() - 3 from wrapping below zero.
        const std::vector<CMenu::Item> menu = afx::testing::SystemMenuItems(dlg);
        ASSERT_GE(menu.size(), 3u);
        EXPECT_TRUE(menu[menu.size() - 3].IsSeparator());
        EXPECT_EQ(menu[menu.size() - 2].id, static_cast<UINT>(IDM_ABOUTBOX));
        EXPECT_EQ(menu[menu.size() - 2].text, "&About Gyrodesk...");
        EXPECT_EQ(menu.back().id, static_cast<UINT>(IDM_LIVEPLOT));
        EXPECT_EQ(menu.back().text, "Live &Plot...");
    });
    EXPECT_EQ(result, IDCANCEL);

    if (c.trackerCom == 0) {
        EXPECT_TRUE(boxShown);
        EXPECT_FALSE(dialogVisibleUnderBox) << "the warning comes before the dialog shows";
    } else {
        // The rate went to SetSamplingRate before any port was open, so the tracker never saw
        // its byte (40 / 5 + 127).
        const std::vector<std::uint8_t> bytes = tracker->receivedBytes();
        // The rate byte is counted anywhere in the received bytes rather than at a set place,
        // since detection traffic comes before it.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x87), 0);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'R'), 0) << "cancel sends no reset";
    }
}

// The last argument names each instance after its name field, so a failure shows which port case
// ran.
INSTANTIATE_TEST_SUITE_P(Ports, StartupTest,
                         ::testing::Values(StartupCase{"TrackerOnCom3", 3, 3, "2.31"},
                                           StartupCase{"TrackerOnCom1", 1, 1, "2.31"},
                                           StartupCase{"NoTracker", 0, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gyrotest
