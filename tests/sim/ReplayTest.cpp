// Replaying a capture: the recorded tracker answering the host's commands in turn, its stream at
// the recorded pace.
#include "HostPort.h"

#include <korvisor/Replay.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace simtest {
namespace {

using Clock = std::chrono::steady_clock;

vexlink::Capture parse(const std::string& text) {
    vexlink::Capture capture;
    std::string error;
    EXPECT_TRUE(vexlink::ParseCapture(text, capture, error)) << error;
    return capture;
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

// A capture the replay cannot take whole is refused before anything plays: the program it would
// serve never starts, and the message names the file and the line.
TEST(CaptureReplay, RefusesACorruptCaptureNamingFileAndLineBeforePlaying) {
    const std::string good = "vexlink-capture 1 9600\n"
                             "100.000 host 58\n"
                             "100.015 tracker 4b4858\n"
                             "100.100 host 48\n";
    const struct {
        const char* name;
        std::string text;
        const char* error;  // after "FILE:"
    } cases[] = {
        {"no-header", "# vexlink capture\n100.000 host 58\n", "2: no header"},
        {"bad-hex", good + "100.110 tracker ff00zz0203040506\n", "5: bytes must be pairs"},
        {"unknown-sender", good + "100.110 modem ff00010203040506\n", "5: the sender must be"},
        {"time-backwards", good + "100.110 tracker ff00010203040506\n99.5 host 47\n",
         "6: time goes backwards"},
    };
    char dirTemplate[] = "/tmp/korvisor-replay-test-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/" + c.name + ".capture";
        std::ofstream(file) << c.text;
        const std::string ran = dir + "/ran";
        FILE* p = popen(("exec 2>&1; timeout -k 2 10 " KORVISOR_SIM_PROGRAM " --replay " + file +
                         " --com 3 -- touch " + ran)
                            .c_str(),
                        "r");
        std::string output;
        char buf[256];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        EXPECT_EQ(output.rfind("korvisor-sim: " + file + ":" + c.error, 0), 0u) << output;
        EXPECT_FALSE(std::filesystem::exists(ran)) << "the program was started";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace simtest
