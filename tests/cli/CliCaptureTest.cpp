// vexlink capture: a stream whose bytes, both ways, are written to a capture file that
// korvisor-sim --replay plays back to the same program; and the captures kept in
// tests/data/captures, each decoded by vexlink read as its expected log says.
#include "CliProcess.h"
#include "SimulatedTracker.h"

#include <vexlink/Capture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace cli_test;
using namespace std::chrono_literals;

namespace {

const std::string kSim = KORVISOR_SIM_PROGRAM;
const std::string kVexlink = VEXLINK_CLI_PATH;

struct TempDir {
    TempDir() {
        char t[] = "/tmp/vexlink-capture-test-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

struct Shell {
    int status = -1;
    std::string output;  // standard output and error
};

// Runs a command line under a time limit, as a user would in a shell; what it does not
// redirect itself is collected.
Shell shell(const std::string& line) {
    Shell r;
    FILE* p = popen(("exec 2>&1; timeout -k 2 20 " + line).c_str(), "r");
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::vector<std::uint8_t> joined(const vexlink::Capture& c, bool fromHost) {
    std::vector<std::uint8_t> out;
    for (const auto& e : c.events)
        if (e.fromHost == fromHost) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

// Whether every piece occurs in whole, in this order.
bool inOrder(const std::vector<std::uint8_t>& all,
             const std::vector<std::vector<std::uint8_t>>& pieces) {
    auto from = all.begin();
    for (const auto& p : pieces) {
        from = std::search(from, all.end(), p.begin(), p.end());
        if (from == all.end()) return false;
        from += static_cast<std::ptrdiff_t>(p.size());
    }
    return true;
}

TEST(Capture, RecordsEveryByteBothWaysAndPlaysBack) {
    TempDir dir;
    const std::string file = dir.path + "/stream.capture";
    SimulatedTracker tracker;
    const CliResult r =
        runCli({"capture", "--port", "COM2", "--seconds", "0.6", "--udp", "127.0.0.1:9", file},
               tracker.asCom2());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("recorded in " + file), std::string::npos) << r.err;

    vexlink::Capture c;
    std::string error;
    ASSERT_TRUE(vexlink::ReadCapture(file, c, error)) << error;
    EXPECT_EQ(c.speed, 9600);
    // The host's side whole: every byte the tracker heard, the closing reset included.
    EXPECT_EQ(joined(c, true), tracker.bytesAfterClose());
    // The tracker's side: the identification replies, then its frames in the order sent.
    std::vector<std::vector<std::uint8_t>> pieces = {{'K', 'H', 'X'}};
    const auto frames = tracker.sim().sentFrames();
    ASSERT_GT(frames.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) pieces.push_back(frames[i].bytes);
    EXPECT_TRUE(inOrder(joined(c, false), pieces));
    ASSERT_FALSE(c.events.empty());
    const auto span = c.events.back().time - c.events.front().time;
    EXPECT_GT(span, 500ms);
    EXPECT_LT(span, 5s);

    // The same program gets the same stream back from the recording.
    const Shell replayed = shell(kSim + " --replay " + file + " --com 2 -- " + kVexlink +
                                 " stream --port COM2 --count 20 --udp 127.0.0.1:9");
    EXPECT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("20 samples, 0 failures"), std::string::npos) << replayed.output;
}

TEST(Capture, AFileThatCannotBeWrittenFailsBeforeThePortIsOpened) {
    SimulatedTracker tracker;
    const CliResult r = runCli(
        {"capture", "--port", "COM2", "--count", "3", "/dev/null/none.capture"}, tracker.asCom2());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("vexlink capture: cannot write /dev/null/none.capture"), std::string::npos)
        << r.err;
    EXPECT_TRUE(tracker.sim().receivedBytes().empty());
}

// Each capture (made with the simulator's faults, see tests/data/captures/README.md) and the
// options of vexlink read that decode it: its first 40 samples must come out as recorded in
// NAME.expected, with the time column left out (it is the replay's own clock) and the summary
// cut after its counts.
struct Regression {
    const char* name;
    const char* readOptions;
};
const Regression kRegressions[] = {
    {"binary-checksum", "--checksum --rate 75 --speed 19200"},
    {"bad-checksum", "--checksum --rate 75 --speed 19200"},
    {"dropped-bytes", "--checksum --rate 75 --speed 19200"},
    {"ascii", "--ascii --rate 40"},
    {"usb-adapter", "--checksum --rate 75 --speed 19200"},
};

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CaptureRegression, EachCaptureDecodesAsItsLogSays) {
    const std::string data = VEXLINK_TEST_DATA_DIR "/captures/";
    TempDir dir;
    for (const Regression& r : kRegressions) {
        SCOPED_TRACE(r.name);
        const std::string capture = data + r.name + ".capture";
        const Shell run = shell(kSim + " --replay " + capture + " --com 3 -- " + kVexlink +
                                " read --port COM3 --continuous " + r.readOptions +
                                " --count 40 >" + dir.path + "/out 2>" + dir.path + "/err");
        EXPECT_EQ(run.status, 0) << run.output << readText(dir.path + "/err");
        std::string decoded;
        std::istringstream out(readText(dir.path + "/out"));
        for (std::string line; std::getline(out, line);)
            decoded += line.substr(line.find(',') + 1) + "\n";
        const std::regex rate(R"(\), [0-9.]+ samples/s over .*)");
        decoded += std::regex_replace(readText(dir.path + "/err"), rate, ")");
        EXPECT_EQ(decoded, readText(data + r.name + ".expected"));
    }
}

}  // namespace
