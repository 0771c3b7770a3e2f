// vexlink stream for head tracking: the line speed it settles on, the FlightGear datagram,
// recentering by SIGUSR1 and by `vexlink center`, and the configuration file.
#include "CliProcess.h"
#include "SimulatedTracker.h"
#include "UdpListener.h"

#include <vexlink/Pose.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace cli_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A folder of its own for a test's runtime or configuration files, removed afterwards.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const char* name)
        : path(fs::temp_directory_path() /
               (std::string("vexlink-ht-") + name + "-" + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_all);
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::string to(const UdpListener& l) { return "127.0.0.1:" + std::to_string(l.port()); }

// The yaw, pitch, roll of the last opentrack datagram within the next 200 ms (after the first
// that comes), by when a change of pose or a recenter has reached the output.
std::array<double, 3> latestPose(UdpListener& listener) {
    std::optional<std::vector<std::uint8_t>> last = listener.receive(2s);
    const auto until = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < until) {
        if (auto d = listener.receive(20ms)) last = d;
    }
    if (!last) return {999, 999, 999};
    const auto v = decodePose(*last);
    return {v[3], v[4], v[5]};
}

}  // namespace

TEST(HeadTrack, StreamsAt19200WhenTheTrackerTakesItElseAt9600) {
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "9600-only tracker" : "tracker takes 19200");
        korvisor::Options options = trackerOptions();
        options.faults.refuse19200 = refuse;
        SimulatedTracker tracker(options);
        UdpListener listener;
        CliProcess stream({"stream", "--port", tracker.path(), "--udp", to(listener)});
        ASSERT_TRUE(listener.receive(3s)) << "no pose";
        EXPECT_EQ(tracker.sim().state().speed, refuse ? 9600 : 19200);
        stream.sendSignal(SIGINT);
        EXPECT_EQ(stream.finish(5s).exitCode, 0);
    }
}

TEST(HeadTrack, FlightGearDatagramsBesideOpentrack) {
    SimulatedTracker tracker;
    UdpListener opentrack, flightgear;
    const CliResult r = runCli({"stream", "--port", tracker.path(), "--no-center", "--count", "3",
                                "--output", "opentrack:" + to(opentrack), "--output",
                                "flightgear:" + to(flightgear)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // kTestPose: yaw 451 (91), pitch 200 (-160), roll -45.
    const auto expected = vexlink::EncodeFlightGear(vexlink::Pose{91, -160, -45}, true);
    for (int i = 0; i < 3; ++i) {
        const auto fg = flightgear.receive(1s);
        ASSERT_TRUE(fg) << i;
        EXPECT_EQ(*fg, std::vector<std::uint8_t>(expected.begin(), expected.end()));
        ASSERT_TRUE(opentrack.receive(1s)) << i;
    }
    // The stream's end: status 0 with the view straight ahead, not left where it was.
    const auto stopped = vexlink::EncodeFlightGear(vexlink::Pose{}, false);
    const auto last = flightgear.receive(1s);
    ASSERT_TRUE(last) << "no datagram at the end";
    EXPECT_EQ(*last, std::vector<std::uint8_t>(stopped.begin(), stopped.end()));
}

TEST(HeadTrack, RecentersOnSignalAndOnTheCenterCommand) {
    TempFolder runtime("run");
    const EnvOverrides env = {{"XDG_RUNTIME_DIR", runtime.path.string()}};
    korvisor::Options options = trackerOptions();
    options.fixedPose = korvisor::Pose{0, 350, 0};
    SimulatedTracker tracker(options);
    UdpListener listener;
    CliProcess stream({"stream", "--port", tracker.path(), "--udp", to(listener)}, env);
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{0, 0, 0})) << "centred at start";

    tracker.sim().setPose({5, 10, 0});  // 20 degrees right of 350, across 0
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{20, 5, 0}));
    stream.sendSignal(SIGUSR1);
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{0, 0, 0})) << "SIGUSR1";

    tracker.sim().setPose({5, 40, 0});
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{30, 0, 0}));
    const CliResult center = runCli({"center", "--port", tracker.path()}, env);
    EXPECT_EQ(center.exitCode, 0) << center.err;
    EXPECT_EQ(center.out, "recentered the stream on " + tracker.path() + "\n");
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{0, 0, 0})) << "vexlink center";

    stream.sendSignal(SIGINT);
    EXPECT_EQ(stream.finish(5s).exitCode, 0);
    const CliResult none = runCli({"center"}, env);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no stream is running"), std::string::npos) << none.err;
}

TEST(HeadTrack, ConfigurationFileAndTheCommandLineOverIt) {
    TempFolder config("config");
    fs::create_directories(config.path / "vexlink");
    UdpListener fromFile, fromCommandLine;
    {
        std::ofstream(config.path / "vexlink" / "stream.conf")
            << "# head tracking\n\nno-center\noutput = opentrack:" << to(fromFile) << "\n";
    }
    const EnvOverrides env = {{"XDG_CONFIG_HOME", config.path.string()}};
    SimulatedTracker tracker;
    CliResult r = runCli({"stream", "--port", tracker.path(), "--count", "2"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(latestPose(fromFile), (std::array<double, 3>{91, -160, -45})) << "not centred";

    r = runCli({"stream", "--port", tracker.path(), "--count", "2", "--udp", to(fromCommandLine)},
               env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fromCommandLine.receive(1s));
    EXPECT_FALSE(fromFile.receive(300ms)) << "the command line's destination replaces the file's";

    {
        std::ofstream(config.path / "vexlink" / "stream.conf") << "no-center\nfilter = fancy\n";
    }
    r = runCli({"stream", "--port", tracker.path(), "--count", "2"}, env);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("stream.conf"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("none or smooth"), std::string::npos) << r.err;
}

// The response per axis, from the file and the command line: 2 degrees of dead zone and three
// times the head on yaw and pitch (a gain, a curve), roll off. The command line's --gain and
// --curve leave the file's dead zones alone.
TEST(HeadTrack, ResponseCurvesDeadZonesAndDisabledAxes) {
    TempFolder config("response");
    fs::create_directories(config.path / "vexlink");
    { std::ofstream(config.path / "vexlink" / "stream.conf") << "deadzone = yaw=2\ndeadzone = pitch=2\ndisable = roll\n"; }
    const EnvOverrides env = {{"XDG_CONFIG_HOME", config.path.string()}};
    korvisor::Options options = trackerOptions();
    options.fixedPose = korvisor::Pose{0, 0, 0};
    SimulatedTracker tracker(options);
    UdpListener listener;
    CliProcess stream({"stream", "--port", tracker.path(), "--udp", to(listener), "--gain", "yaw=3",
                       "--curve", "pitch=30:90"},
                      env);
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{0, 0, 0}));
    tracker.sim().setPose({5, 10, 7});  // pitch, yaw, roll
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{24, 9, 0}));
    tracker.sim().setPose({-1, 358, 7});  // within the dead zones
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{0, 0, 0}));
    tracker.sim().setPose({-12, 340, 7});
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{-54, -30, 0}));
    stream.sendSignal(SIGINT);
    EXPECT_EQ(stream.finish(5s).exitCode, 0);

    const CliResult bad = runCli({"stream", "--port", tracker.path(), "--curve", "yaw=30:90,20:100"}, env);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--curve"), std::string::npos) << bad.err;
}

// A stream started before its tracker is there says so once and waits for it; with
// --no-reconnect it ends at once, as before.
TEST(HeadTrack, WaitsAtStartForATrackerNotYetThere) {
    TempFolder folder("late");
    const std::string link = (folder.path / "tracker").string();
    const CliResult now = runCli({"stream", "--port", link, "--no-reconnect", "--count", "2"});
    EXPECT_EQ(now.exitCode, 1);

    UdpListener listener;
    CliProcess stream({"stream", "--port", link, "--udp", to(listener), "--count", "5"});
    std::this_thread::sleep_for(1200ms);  // two tries or more on a path that is not there
    EXPECT_FALSE(listener.receive(10ms));
    korvisor::Options options = trackerOptions();
    options.linkPath = link;
    SimulatedTracker tracker(options);
    EXPECT_TRUE(listener.receive(5s)) << "no pose once the tracker came";
    const CliResult r = stream.finish(10s);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto waiting = r.err.find("waiting for it, trying every half second");
    ASSERT_NE(waiting, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("waiting for it", waiting + 1), std::string::npos) << "said once:\n" << r.err;
    EXPECT_NE(r.err.find("answers"), std::string::npos) << r.err;

    // Stopped while it waits: a normal end.
    CliProcess waiter({"stream", "--port", link + "-none", "--udp", to(listener)});
    std::this_thread::sleep_for(700ms);
    waiter.sendSignal(SIGTERM);
    EXPECT_EQ(waiter.finish(5s).exitCode, 0);
}

// Pause holds the pose the outputs receive until paused again, by the command and by SIGUSR2.
TEST(HeadTrack, PauseHoldsThePoseAndTogglesBack) {
    TempFolder runtime("pause");
    const EnvOverrides env = {{"XDG_RUNTIME_DIR", runtime.path.string()}};
    korvisor::Options options = trackerOptions();
    options.fixedPose = korvisor::Pose{0, 0, 0};
    SimulatedTracker tracker(options);
    UdpListener listener;
    CliProcess stream({"stream", "--port", tracker.path(), "--udp", to(listener)}, env);
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{0, 0, 0})) << "centred at start";
    tracker.sim().setPose({0, 10, 0});
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{10, 0, 0}));

    CliResult r = runCli({"pause", "--port", tracker.path()}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "the stream on " + tracker.path() + " is held\n");
    tracker.sim().setPose({0, 30, 0});
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{10, 0, 0})) << "held, still sent";

    r = runCli({"pause"}, env);
    EXPECT_EQ(r.out, "the stream on " + tracker.path() + " is tracking\n");
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{30, 0, 0}));

    stream.sendSignal(SIGUSR2);
    std::this_thread::sleep_for(200ms);
    tracker.sim().setPose({0, 40, 0});
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{30, 0, 0})) << "held by SIGUSR2";
    stream.sendSignal(SIGUSR2);
    EXPECT_EQ(latestPose(listener), (std::array<double, 3>{40, 0, 0}));

    stream.sendSignal(SIGINT);
    const CliResult end = stream.finish(5s);
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_NE(end.err.find("held"), std::string::npos) << end.err;
    EXPECT_EQ(runCli({"pause"}, env).exitCode, 1);
}
