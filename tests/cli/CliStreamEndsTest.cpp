// How read and stream end: surviving an unplugged tracker (stream), giving up at once when the
// device has gone (read, --no-reconnect), and putting the tracker back on every signal.
#include "CliProcess.h"
#include "SimulatedTracker.h"
#include "UdpListener.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <filesystem>
#include <unistd.h>

using namespace cli_test;
using namespace std::chrono_literals;

namespace {

// A tracker behind a symbolic link, so that its path stays the same when it comes back.
korvisor::Options linkedTracker(const std::string& link) {
    // Starts from the suite's default tracker options and changes only the link path, so a linked
    // tracker differs from the others just in the path its tests pass as --port.
    korvisor::Options options = trackerOptions();
    options.linkPath = link;
    return options;
}

// Puts the process id in the name so that test processes running at the same time do not share a
// link: the word "replug" in process 4321 gives vexlink-cli-replug-4321 inside the system's
// temporary directory.
std::string tempLink(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("vexlink-cli-") + name + "-" + std::to_string(getpid())))
        .string();
}

}  // namespace

TEST(StreamReconnect, GoesOnAfterTheTrackerIsUnpluggedAndPluggedBack) {
    SimulatedTracker tracker(linkedTracker(tempLink("replug")));
    UdpListener listener;
    CliProcess stream({"stream", "--port", tracker.path(), "--udp",
                       "127.0.0.1:" + std::to_string(listener.port()), "--seconds", "4"});
    ASSERT_TRUE(listener.receive(3s)) << "no pose before the unplug";
    tracker.sim().vanish();
    // Keeps the tracker away longer than the half-second retry period named in the expected
    // message, so the stream has to notice the loss and retry before the tracker returns.
    std::this_thread::sleep_for(700ms);
    // Drains every pose still queued from before the unplug, so the receive after comeBack can
    // pass only on a pose sent once the tracker answered again.
    while (listener.receive(50ms)) {}
    tracker.sim().comeBack();
    EXPECT_TRUE(listener.receive(3s)) << "no pose after the tracker came back";
    const CliResult r = stream.finish(10s);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("has gone away; trying it again every half second"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("answers again"), std::string::npos) << r.err;
}

// The port drops back to 9600 bit/s under a stream at 19200, as an adapter plugged back comes
// up at 9600 while its tracker goes on streaming at 19200: nothing good arrives, the stream
// reconnects, and there the tracker hears nothing sent at 9600. It is still found.
TEST(StreamReconnect, FindsTheTrackerStillStreamingAt19200WhenThePortComesBackAt9600) {
    SimulatedTracker tracker;
    UdpListener listener;
    CliProcess stream({"stream", "--port", tracker.path(), "--udp",
                       "127.0.0.1:" + std::to_string(listener.port()), "--seconds", "12"});
    ASSERT_TRUE(listener.receive(3s)) << "no pose at first";
    // Checks that the stream really switched the line to 19200 bit/s before the port's speed is
    // pulled back under it.
    ASSERT_EQ(tracker.sim().state().speed, 19200);
    // Opens the tracker's device directly, without blocking and not as a controlling terminal, to
    // set its speed as a replugged adapter would; the speed is a setting of the device, so it
    // still holds for the stream's own descriptor after this one is closed.
    const int fd = open(tracker.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfsetspeed(&t, B9600);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    close(fd);
    // Lets poses sent before the speed change arrive and then drains them, so the 8 s wait below
    // counts only a pose found again after the change.
    std::this_thread::sleep_for(500ms);
    while (listener.receive(50ms)) {}
    EXPECT_TRUE(listener.receive(8s)) << "no pose after the port came back at 9600";
    const CliResult r = stream.finish(15s);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("answers again"), std::string::npos) << r.err;
}

TEST(StreamReconnect, NoReconnectAndReadEndAtOnceWhenTheDeviceGoes) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"stream --no-reconnect", {"stream", "--no-reconnect", "--udp", "127.0.0.1:9"}},
        {"read --continuous", {"read", "--continuous", "--checksum"}},
        {"read upon request", {"read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedTracker tracker;
        std::vector<std::string> args = c.args;
        // Inserts --port and the path right after the subcommand word, ahead of that case's own
        // options.
        args.insert(args.begin() + 1, {"--port", tracker.path()});
        CliProcess process(args);
        // Lets the process open the port and begin sampling before the device disappears; the time
        // to exit is measured from the vanish, not from the start.
        std::this_thread::sleep_for(600ms);
        tracker.sim().vanish();
        const auto gone = std::chrono::steady_clock::now();
        const CliResult r = process.finish(10s);
        const auto took = std::chrono::steady_clock::now() - gone;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("has gone away"), std::string::npos) << r.err;
        EXPECT_LT(took, 2s) << "not reported at once";
        // The row bound catches a run that goes on printing failed samples after the device is
        // gone instead of ending.
        EXPECT_LT(std::count(r.out.begin(), r.out.end(), '\n'), 80) << "rows after the device went";
    }
}

TEST(StreamEnds, EverySignalPutsTheTrackerBackAndResetsIt) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        SimulatedTracker tracker;
        UdpListener listener;
        CliProcess stream({"stream", "--port", tracker.path(), "--udp",
                           "127.0.0.1:" + std::to_string(listener.port())});
        // Waits for a first datagram so the signal arrives while the stream runs, after the
        // tracker was switched to its streaming modes.
        ASSERT_TRUE(listener.receive(3s));
        stream.sendSignal(sig);
        const CliResult r = stream.finish(5s);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The stream ran at 19200 bit/s: 'G', back to 9600 ('L'), then the reset byte.
        const std::vector<std::uint8_t> bytes = tracker.bytesAfterClose();
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(std::string(bytes.end() - 3, bytes.end()), "GLR");
        EXPECT_EQ(tracker.sim().state().transMode, 'G');
        EXPECT_EQ(tracker.sim().state().speed, 9600);
    }
}

TEST(StreamEnds, StreamDefaultsToHeadTrackingModes) {
    SimulatedTracker tracker;
    UdpListener listener;
    const CliResult r = runCli({"stream", "--port", tracker.path(), "--udp",
                                "127.0.0.1:" + std::to_string(listener.port()), "--count", "20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> bytes = tracker.sim().receivedBytes();
    // Looks for each byte anywhere in what the tracker received, in any order, so the check shows
    // only that each default mode was asked for.
    const auto has = [&](std::uint8_t b) {
        return std::find(bytes.begin(), bytes.end(), b) != bytes.end();
    };
    EXPECT_TRUE(has('M') && has('H') && has(0x8E)) << "checksum, continuous, rate 75";
}

TEST(StreamEnds, FailuresAreReportedAsSuch) {
    {
        SCOPED_TRACE("every sample failed");
        // A bad checksum on every frame makes all five samples fail, and a read whose samples all
        // failed exits with 1 although it ran to its count.
        SimulatedTracker tracker(trackerOptions(korvisor::Faults{.badChecksumEvery = 1}));
        const CliResult r =
            runCli({"read", "--port", tracker.path(), "--checksum", "--count", "5"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
    }
    {
        SCOPED_TRACE("answers, but every checksum fails");
        SimulatedTracker tracker(trackerOptions(korvisor::Faults{.badChecksumEvery = 1}));
        // With no count or seconds this run ends only when the program gives up on the tracker;
        // the message must tell a tracker that sends broken frames apart from one that sends
        // nothing.
        const CliResult r =
            runCli({"read", "--port", tracker.path(), "--checksum", "--continuous"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err.find("is lost"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("sends frames, but none was whole"), std::string::npos) << r.err;
    }
    {
        SCOPED_TRACE("broadcast without permission");
        SimulatedTracker tracker;
        const CliResult r = runCli(
            {"stream", "--port", tracker.path(), "--udp", "255.255.255.255:4242", "--count", "5"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
    }
    {
        SCOPED_TRACE("control bytes in the version");
        korvisor::Options options = trackerOptions();
        options.version = "1\x1b[2J";
        SimulatedTracker tracker(options);
        // The escape byte is printed as the four characters \x1B, while the printable bytes pass
        // through unchanged.
        const CliResult r = runCli({"version", "--port", tracker.path()});
        EXPECT_EQ(r.out, "1\\x1B[2J\n");
    }
}

TEST(StreamEnds, TheRateHoldsForAsciiFramesToo) {
    SimulatedTracker tracker;
    const CliResult r = runCli({"read", "--port", tracker.path(), "--ascii", "--continuous",
                                "--rate", "20", "--seconds", "1.5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long rows = std::count(r.out.begin(), r.out.end(), '\n') - 1;  // less the CSV header
    // The bounds leave slack around the count the rate allows in 1.5 s, for the start and the end
    // of the run.
    EXPECT_GE(rows, 20) << r.err;
    EXPECT_LE(rows, 34) << "more than the rate: frames were requested, not streamed";
}
