// Replaying a capture: what a capture file may hold, and the recorded tracker answering the
// host's commands in turn, its stream at the recorded pace.
#include "HostPort.h"

#include <korvisor/Replay.h>

#include <gtest/gtest.h>

#include <sstream>

namespace simtest {
namespace {

using Clock = std::chrono::steady_clock;

korvisor::Capture parse(const std::string& text) {
    std::istringstream in(text);
    return korvisor::parseCapture(in);
}

TEST(CaptureFormat, ReadsHeaderEventsAndSkipsComments) {
    const auto c = parse(
        "# a comment\n"
        "\n"
        "vexlink-capture 1 19200\r\n"
        "  # indented comment\n"
        "10.5 host 58\n"
        "10.515000 tracker 4B4858\n");
    EXPECT_EQ(c.speed, 19200);
    ASSERT_EQ(c.events.size(), 2u);
    EXPECT_TRUE(c.events[0].fromHost);
    EXPECT_DOUBLE_EQ(c.events[0].seconds, 10.5);
    EXPECT_EQ(c.events[0].bytes, bytesOf("X"));
    EXPECT_FALSE(c.events[1].fromHost);
    EXPECT_EQ(c.events[1].bytes, bytesOf("KHX"));
}

TEST(CaptureFormat, RefusesWhatItCannotPlayNamingTheLine) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"1.0 host 58\n", "line 1: no header"},
        {"vexlink-capture 2 9600\n", "line 1: unknown version 2"},
        {"vexlink-capture 1 4800\n", "line 1: the line speed"},
        {"vexlink-capture 1 9600\n1.0 host 5\n", "line 2: bytes must be pairs"},
        {"vexlink-capture 1 9600\n1.0 host 5g\n", "line 2: not hex"},
        {"vexlink-capture 1 9600\n1.0 modem 58\n", "line 2: the sender"},
        {"vexlink-capture 1 9600\nsoon host 58\n", "line 2: not a time"},
        {"vexlink-capture 1 9600\n2.0 host 58\n1.0 host 58\n", "line 3: time goes backwards"},
        {"vexlink-capture 1 9600\n1.0 host 58 59\n", "line 2: want three fields"},
        {"# only a comment\n", "no header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// Identification, then three stream frames 40 ms apart once 'H' has come.
const char kCapture[] =
    "vexlink-capture 1 9600\n"
    "100.000 host 58\n"
    "100.015 tracker 4b4858\n"
    "100.100 host 48\n"
    "100.110 tracker ff00010203040506\n"
    "100.150 tracker ff00111213141516\n"
    "100.190 tracker ff00212223242526\n"
    "100.300 host 47\n";

TEST(CaptureReplay, AnswersEachCommandOnlyOnceItHasCome) {
    korvisor::Replay replay(parse(kCapture));
    replay.start();
    HostPort host(replay.devicePath());
    EXPECT_TRUE(host.readFor(100ms).empty()) << "nothing before the host asks";

    host.send('X');
    EXPECT_EQ(host.read(3, 1000ms), bytesOf("KHX"));
    EXPECT_TRUE(host.readFor(100ms).empty()) << "the stream waits for 'H'";

    host.send('H');
    const auto start = Clock::now();
    const Bytes frames = host.read(24, 2000ms);
    const auto took = Clock::now() - start;
    EXPECT_EQ(frames.size(), 24u);
    EXPECT_EQ(frames[8], 0xFF);
    EXPECT_EQ(frames[23], 0x26);
    EXPECT_GE(took, 75ms) << "the frames keep their recorded pace (80 ms from first to last)";
    host.send('G');
    EXPECT_TRUE(host.readFor(50ms).empty());
    EXPECT_TRUE(replay.finished());
}

// A capture made on a slow or busy machine stamps a reply late (here 400 ms after its command,
// when the reading host got to it); the replay answers at once all the same, as the tracker did.
TEST(CaptureReplay, AnswersACommandPromptlyHoweverLateTheReplyWasStamped) {
    korvisor::Replay replay(parse("vexlink-capture 1 9600\n"
                                  "10.000 host 58\n"
                                  "10.400 tracker 4b4858\n"
                                  "10.420 tracker 31\n"));
    replay.start();
    HostPort host(replay.devicePath());
    host.send('X');
    const auto start = Clock::now();
    EXPECT_EQ(host.read(3, 1000ms), bytesOf("KHX"));
    EXPECT_LT(Clock::now() - start, 200ms);
    EXPECT_EQ(host.read(1, 1000ms), bytesOf("1")) << "the event after the reply keeps its pace";
}

TEST(CaptureReplay, SkipsToACommandTheHostSendsWithoutTheOnesBefore) {
    korvisor::Replay replay(parse(kCapture));
    replay.start();
    HostPort host(replay.devicePath());
    host.send('Q');  // in no host event: ignored
    host.send('H');  // the identification left out: its reply is skipped too
    const Bytes got = host.read(24, 2000ms);
    ASSERT_EQ(got.size(), 24u);
    EXPECT_EQ(got[0], 0xFF);
}

}  // namespace
}  // namespace simtest
