// The main dialog's commands against the simulated tracker: what each control sends, the status
// line it writes, and the enabling of the buttons it switches.
#include <QTest>
#include <QWidget>

#include "ConsoleFixture.h"

namespace gyrotest {
namespace {

// The rate byte is rate/5 + 127: 40/5 + 127 = 135 (0x87). The rate steps below follow the same
// rule, e.g. 45 gives 0x88 and 5 gives 0x80.
constexpr std::uint8_t kRate40 = 40 / 5 + 127;

struct CommandCase {
    const char* name;
    int control;
    std::vector<std::uint8_t> sent;  // with the tracker on COM3
    const char* status;
};

// One fixture runs both tests over every control listed in the Controls suite.
class CommandTest : public ConsoleTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, SendsItsBytesAndReportsTheCommand) {
    const CommandCase& c = GetParam();
    Start();
    Click(*dlg, c.control);
    // An empty sent list means the test expects the tracker to have received nothing after the
    // click.
    ExpectReceived(c.sent, c.name);
    EXPECT_EQ(Status(), c.status);
}

// With no port open the commands reach no tracker and still report themselves.
TEST_P(CommandTest, ReportsTheCommandWithNoPortOpen) {
    const CommandCase& c = GetParam();
    QuietLink quiet;
    // Start(std::nullopt) opens no port, so this test checks only the status line and no bytes.
    Start(std::nullopt);
    Click(*dlg, c.control);
    EXPECT_EQ(Status(), c.status);
}

// The 9600 and averaging controls send nothing. Continuous sends the current rate before 'H'.
// Reset sends three 'R' and then the rate byte twice. The lambda names each instance after its
// name field.
INSTANTIATE_TEST_SUITE_P(
    Controls, CommandTest,
    ::testing::Values(
        CommandCase{"ChecksumOn", IDC_CHECKSUM_ON, {'M'}, "Checksum Mode Enabled"},
        CommandCase{"ChecksumOff", IDC_CHECKSUM_OFF, {'N'}, "Checksum Mode Disabled"},
        CommandCase{"HysteresisOn", IDC_HYSTERESIS_ON, {'P'}, "Hysteresis Filter Mode Enabled"},
        CommandCase{"HysteresisOff", IDC_HYSTERESIS_OFF, {'O'}, "Hysteresis Filter Mode Disabled"},
        CommandCase{"Speed9600", IDC_9600, {}, "Serial port set to 9600 bps"},
        CommandCase{"Speed19200", IDC_19200, {'K'}, "Serial port set to 19200 bps"},
        CommandCase{"AveragingOn", IDC_AVERAGING_ON, {}, "Averaging Filter Mode Enabled"},
        CommandCase{"AveragingOff", IDC_AVERAGING_OFF, {}, "Averaging Filter Mode Disabled"},
        CommandCase{"Ascii", IDC_ASCII, {'E'}, "ASCII Mode Enabled"},
        CommandCase{"Binary", IDC_BINARY, {'F'}, "Binary Mode Enabled"},
        CommandCase{"Continuous", IDC_CONTINUOUS, {kRate40, 'H'}, "Continuous Mode Enabled"},
        CommandCase{"UponRequest", IDC_UPON_REQUEST, {'G'}, "Single request Mode Enabled"},
        CommandCase{"Reset", IDC_RESET, {'R', 'R', 'R', kRate40, kRate40}, "Hard Reset Performed"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Enabling ---------------------------------------------------------------------------------

struct Enabling {
    // The state expected for each button; checksum covers both checksum buttons at once.
    bool poll, start, stop, checksum;
};

// The control clicked, and the button state expected once that click is done.
struct EnablingStep {
    int control;
    Enabling after;
};

struct EnablingCase {
    const char* name;
    std::vector<EnablingStep> steps;
};

class EnablingTest : public ConsoleTest, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(EnablingTest, SwitchesTheButtonsAsEachCommandSays) {
    Start();
    auto expect = [&](const Enabling& e, const char* when) {
        EXPECT_EQ(Enabled(*dlg, IDC_POLL), e.poll) << when;
        EXPECT_EQ(Enabled(*dlg, IDC_START), e.start) << when;
        EXPECT_EQ(Enabled(*dlg, IDC_STOP), e.stop) << when;
        EXPECT_EQ(Enabled(*dlg, IDC_CHECKSUM_ON), e.checksum) << when;
        EXPECT_EQ(Enabled(*dlg, IDC_CHECKSUM_OFF), e.checksum) << when;
    };
    // Checks the start-up state before any step: Poll and the checksum buttons are enabled, Start
    // and Stop are not.
    expect({true, false, false, true}, "start-up");
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const EnablingStep& step = GetParam().steps[i];
        Click(*dlg, step.control);
        // Steps are counted from 1 in the failure message.
        expect(step.after, ("step " + std::to_string(i + 1)).c_str());
    }
}

// Continuous swaps Poll for Start and Stop, and Stop leaves that swap in place. ASCII disables the
// checksum buttons. Reset keeps them disabled, while Binary enables them again.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EnablingTest,
    ::testing::Values(EnablingCase{"ContinuousThenUponRequest",
                                   {{IDC_CONTINUOUS, {false, true, true, true}},
                                    {IDC_UPON_REQUEST, {true, false, false, true}}}},
                      EnablingCase{"ContinuousStopKeepsPollDisabled",
                                   {{IDC_CONTINUOUS, {false, true, true, true}},
                                    {IDC_STOP, {false, true, true, true}},
                                    {IDC_RESET, {true, false, false, true}}}},
                      EnablingCase{"AsciiThenBinary",
                                   {{IDC_ASCII, {true, false, false, false}},
                                    {IDC_BINARY, {true, false, false, true}}}},
                      EnablingCase{"AsciiThenResetKeepsChecksumDisabled",
                                   {{IDC_ASCII, {true, false, false, false}},
                                    {IDC_RESET, {true, false, false, false}}}}),
    [](const auto& info) { return std::string(info.param.name); });

class ModeTest : public ConsoleTest {};

// After Reset the radio buttons show Binary, yet the link's data mode stays 'E', the letter that
// ASCII sent.
TEST_F(ModeTest, ResetAfterAsciiShowsBinaryButKeepsTheLinksFrameFormat) {
    Start();
    Click(*dlg, IDC_ASCII);
    Click(*dlg, IDC_RESET);
    EXPECT_TRUE(Checked(*dlg, IDC_BINARY));
    EXPECT_FALSE(Checked(*dlg, IDC_ASCII));
    EXPECT_EQ(dlg->link.GetDataMode(), 'E');
}

TEST_F(ModeTest, BinaryAfterAsciiLeavesTheChecksumChoiceAlone) {
    Start();
    Click(*dlg, IDC_CHECKSUM_ON);
    Click(*dlg, IDC_ASCII);
    Click(*dlg, IDC_BINARY);
    EXPECT_TRUE(Checked(*dlg, IDC_CHECKSUM_ON));
    EXPECT_EQ(dlg->link.GetCheckStatus(), 1);
    // Reads off what the tracker received, and none of those bytes are checked.
    Received();
}

TEST_F(ModeTest, ResetClearsTheOutputFieldsAndSelectsEveryDefault) {
    Start();
    // Takes a sample first, so the yaw field has text for Reset to clear.
    TakeSample(*dlg, [&] { Click(*dlg, IDC_POLL); });
    ASSERT_NE(Text(*dlg, IDC_YAW), "");
    for (int id :
         {IDC_19200, IDC_HYSTERESIS_ON, IDC_AVERAGING_OFF, IDC_CHECKSUM_ON, IDC_CONTINUOUS})
        Click(*dlg, id);
    Click(*dlg, IDC_RESET);
    // Reset leaves each output field holding a single space, not empty text.
    for (int id : {IDC_PORT_OUTPUT, IDC_PITCH, IDC_YAW, IDC_ROLL})
        EXPECT_EQ(Text(*dlg, id), " ") << id;
    for (int id : {IDC_BINARY, IDC_CHECKSUM_OFF, IDC_UPON_REQUEST, IDC_AVERAGING_ON,
                   IDC_HYSTERESIS_OFF, IDC_9600})
        EXPECT_TRUE(Checked(*dlg, id)) << id;
    EXPECT_EQ(dlg->link.GetTransMode(), 'G');
    EXPECT_EQ(Text(*dlg, IDC_RATE_EDIT), "40");
    EXPECT_TRUE(Checked(*dlg, IDC_COM3)) << "the port stays";
    EXPECT_EQ(Text(*dlg, IDC_VERSION), "2.31");
}

// ---- The continuous-sampling timer --------------------------------------------------------

class TimerTest : public ConsoleTest {
protected:
    // Counts how far the dialog's tick counter moves while events are pumped for the period.
    int TicksDuring(std::chrono::milliseconds period) {
        const int before = dlg->ticks;
        Pump(period);
        return dlg->ticks - before;
    }
};

// Continuous alone starts no timer: no ticks come, and yaw keeps its empty start-up text.
TEST_F(TimerTest, ContinuousAloneShowsNoSamples) {
    Start();
    Click(*dlg, IDC_CONTINUOUS);
    EXPECT_EQ(TicksDuring(150ms), 0);
    EXPECT_EQ(Text(*dlg, IDC_YAW), "");
}

TEST_F(TimerTest, StartShowsLiveSamplesUntilStop) {
    Start();
    Click(*dlg, IDC_CONTINUOUS);
    Click(*dlg, IDC_START);
    // More than three ticks in 300 ms, and the fields show the simulated tracker's fixed pose.
    EXPECT_GT(TicksDuring(300ms), 3);
    EXPECT_EQ(Text(*dlg, IDC_YAW), "250");
    EXPECT_EQ(Text(*dlg, IDC_PITCH), "12");
    EXPECT_EQ(Text(*dlg, IDC_ROLL), "-30");
    Click(*dlg, IDC_STOP);
    Pump(30ms);  // a tick already waiting may still arrive
    EXPECT_EQ(TicksDuring(150ms), 0);
}

TEST_F(TimerTest, StartTwiceGivesOneTimerThatOneStopEnds) {
    Start();
    Click(*dlg, IDC_CONTINUOUS);
    Click(*dlg, IDC_START);
    // A second Start adds no second timer, so the single Stop below ends all ticks.
    Click(*dlg, IDC_START);
    EXPECT_GT(TicksDuring(200ms), 0);
    Click(*dlg, IDC_STOP);
    Pump(30ms);
    EXPECT_EQ(TicksDuring(150ms), 0);
    Click(*dlg, IDC_STOP);  // with no timer running: nothing changes
    EXPECT_EQ(Status(), "Continuous Mode Enabled");
}

struct StopCase {
    const char* name;
    int control;
    std::vector<std::uint8_t> sent;
    const char* status;
};

// Builds on TimerTest so the stop cases can count ticks.
class StreamStopTest : public TimerTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StreamStopTest, EndsTheTicksAndReturnsToRequests) {
    const StopCase& c = GetParam();
    Start();
    Click(*dlg, IDC_CONTINUOUS);
    Click(*dlg, IDC_START);
    ASSERT_GT(TicksDuring(150ms), 0);
    // Takes the streaming bytes off first, so ExpectReceived sees only the bytes of the stopping
    // control.
    Received();
    Click(*dlg, c.control);
    ExpectReceived(c.sent, c.name);
    Pump(30ms);
    EXPECT_EQ(TicksDuring(150ms), 0);
    // Both stopping controls return the link to request mode 'G' and give Poll back.
    EXPECT_EQ(dlg->link.GetTransMode(), 'G');
    EXPECT_EQ(Status(), c.status);
    EXPECT_TRUE(Enabled(*dlg, IDC_POLL));
    EXPECT_FALSE(Enabled(*dlg, IDC_START));
    EXPECT_FALSE(Enabled(*dlg, IDC_STOP));
    // Requests work again: Poll asks for a sample.
    Click(*dlg, IDC_POLL);
    const std::vector<std::uint8_t> bytes = Received();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.front(), 'S') << Describe(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StreamStopTest,
    ::testing::Values(
        StopCase{"UponRequest", IDC_UPON_REQUEST, {'G'}, "Single request Mode Enabled"},
        StopCase{"Reset", IDC_RESET, {'R', 'R', 'R', kRate40, kRate40}, "Hard Reset Performed"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The rate control ---------------------------------------------------------------------

struct RateStep {
    Qt::Key key;
    const char* text;
    std::vector<std::uint8_t> sent;
};

// Each arrow-key step sends the new rate byte at once. Up from 40 gives 45 and 0x88, and 75 gives
// 0x8E. At 75 a further Up changes nothing and sends nothing.
TEST_F(ConsoleTest, EachRateStepSendsTheNewRateAtOnce) {
    Start();
    // Keys go to the spin control's native widget, the one that reacts to them.
    QWidget* spin = dlg->GetDlgItem(IDC_RATE_SPIN)->GetSafeNativeWindow();
    const std::vector<RateStep> steps = {
        {Qt::Key_Up, "45", {0x88}}, {Qt::Key_Up, "50", {0x89}}, {Qt::Key_Down, "45", {0x88}},
        {Qt::Key_Up, "50", {0x89}}, {Qt::Key_Up, "55", {0x8A}}, {Qt::Key_Up, "60", {0x8B}},
        {Qt::Key_Up, "65", {0x8C}}, {Qt::Key_Up, "70", {0x8D}}, {Qt::Key_Up, "75", {0x8E}},
        {Qt::Key_Up, "75", {}},  // the upper limit: no change, nothing sent
    };
    for (const RateStep& step : steps) {
        QTest::keyClick(spin, step.key);
        EXPECT_EQ(Text(*dlg, IDC_RATE_EDIT), step.text);
        ExpectReceived(step.sent, step.text);
    }
    EXPECT_EQ(dlg->link.GetSamplingRate(), 75);
    // 14 Down steps of 5 take 75 to 5, and Received() then takes off their bytes.
    for (int i = 0; i < 14; ++i) QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(Text(*dlg, IDC_RATE_EDIT), "5");
    Received();
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(Text(*dlg, IDC_RATE_EDIT), "5");
    ExpectReceived({}, "below the lower limit");
    // Continuous sends the current rate again before the mode letter.
    Click(*dlg, IDC_CONTINUOUS);
    // 5/5 + 127 = 128, which is 0x80, sent before the mode letter 'H'.
    ExpectReceived({0x80, 'H'}, "Continuous at rate 5");
}

}  // namespace
}  // namespace gyrotest
