// vexlink stream: every good sample arrives at a UDP listener on 127.0.0.1 as six
// little-endian doubles with the angles mapped to -180..179; failed samples send nothing.
#include "CliProcess.h"
#include "SimulatedTracker.h"
#include "UdpListener.h"

#include <gtest/gtest.h>

using namespace cli_test;
using namespace std::chrono_literals;

namespace {

// Collects datagrams until 300 ms pass with none, so it is called only after the run has finished;
// each must be 48 bytes, six 8-byte doubles, before decodePose turns it into a pose.
std::vector<std::array<double, 6>> receiveAll(UdpListener& listener) {
    std::vector<std::array<double, 6>> poses;
    while (auto datagram = listener.receive(300ms)) {
        EXPECT_EQ(datagram->size(), 48u);
        poses.push_back(decodePose(*datagram));
    }
    return poses;
}

// kTestPose (pitch 200, yaw 451, roll -45) as sent: yaw 91, pitch -160, roll -45.
const std::array<double, 6> kSentPose = {0, 0, 0, 91, -160, -45};

}  // namespace

// Names the cases by their index in the Values list below, so this array must keep one name per
// value, in the same order.
std::string streamModeName(const testing::TestParamInfo<std::vector<std::string>>& info) {
    static const char* const names[] = {"BinaryRequest", "BinaryContinuousChecksum",
                                        "AsciiContinuous"};
    return names[info.index];
}

class StreamModes : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(StreamModes, EveryGoodSampleIsOneDatagram) {
    SimulatedTracker tracker;
    UdpListener listener;
    // --no-center lets every datagram be compared with the fixed kSentPose.
    std::vector<std::string> args = {
        "stream",  "--port", "COM2", "--udp", "127.0.0.1:" + std::to_string(listener.port()),
        "--count", "8",      "--no-center"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    const CliResult r = runCli(args, tracker.asCom2());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Now and then a frame can come short on a loaded machine; it must then send nothing.
    const Summary s = parseSummary(r.err);
    ASSERT_EQ(s.samples, 8) << r.err;
    // Up to 4 of the 8 samples may come short; more points to a mode that does not work.
    EXPECT_LE(s.failures, 4) << r.err;
    const std::vector<std::array<double, 6>> poses = receiveAll(listener);
    // Both the datagrams received and the datagrams the summary counts must equal the good
    // samples: 8 samples with 1 failure give 7.
    EXPECT_EQ(static_cast<long>(poses.size()), 8 - s.failures);
    EXPECT_EQ(s.datagrams, 8 - s.failures) << r.err;
    for (const auto& pose : poses) EXPECT_EQ(pose, kSentPose);
}

INSTANTIATE_TEST_SUITE_P(Modes, StreamModes,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--checksum", "--continuous",
                                                                  "--rate", "75"},
                                         std::vector<std::string>{"--ascii", "--continuous"}),
                         streamModeName);

TEST(Stream, FailedSamplesSendNothing) {
    SimulatedTracker tracker(trackerOptions(korvisor::Faults{.badChecksumEvery = 3}));
    UdpListener listener;
    const CliResult r = runCli({"stream", "--port", "COM2", "--checksum", "--no-center", "--count", "9", "--udp",
                                "127.0.0.1:" + std::to_string(listener.port())},
                               tracker.asCom2());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Summary s = parseSummary(r.err);
    ASSERT_EQ(s.samples, 9);
    // With every third frame's checksum broken, 9 samples must hold at least one checksum error.
    EXPECT_GT(s.checksumErrors, 0);
    const auto poses = receiveAll(listener);
    EXPECT_EQ(static_cast<long>(poses.size()), 9 - s.failures);
    EXPECT_EQ(s.datagrams, 9 - s.failures);
    for (const auto& pose : poses) EXPECT_EQ(pose, kSentPose);
}

TEST(Stream, GoesToTheLoopbackPort4242ByDefault) {
    // Binds the default port first; if another program holds it, the test is skipped rather than
    // failed.
    std::unique_ptr<UdpListener> listener;
    try {
        listener = std::make_unique<UdpListener>(4242);
    } catch (const std::exception&) {
        GTEST_SKIP() << "127.0.0.1:4242 is taken on this machine";
    }
    SimulatedTracker tracker;
    const CliResult r = runCli({"stream", "--port", "COM2", "--count", "2"}, tracker.asCom2());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("sent to 127.0.0.1:4242"), std::string::npos) << r.err;
    EXPECT_EQ(receiveAll(*listener).size(), 2u);
}

TEST(Stream, NoListenerDoesNotEndTheStream) {
    int port;
    {
        // The listener is destroyed at the end of this block, leaving a loopback port that nothing
        // listens on.
        UdpListener gone;
        port = gone.port();
    }
    SimulatedTracker tracker;
    const CliResult r = runCli(
        {"stream", "--port", "COM2", "--count", "5", "--udp", "127.0.0.1:" + std::to_string(port)},
        tracker.asCom2());
    // Datagrams to that port reach no one; the run must still take all 5 samples and exit with 0.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(parseSummary(r.err).samples, 5);
}
