// vexlink ports and detect --all on a machine of the test's own: a dev folder holding a USB
// adapter (by-id link, ttyUSB node) with a simulated tracker behind it, a modem with none,
// and a serial console that must never be written to; a sysfs tree describing them.
#include "CliProcess.h"
#include "SimulatedTracker.h"

#include <FakeSystem.h>
#include <ScriptedDevice.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace cli_test;
using testsupport::FakeSystem;

namespace {

// The by-id link name of the adapter. Later checks expect this name, not ttyUSB0, in listings, map
// lines and detect output.
const char kById[] = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

// Builds a fake machine for each test. ttyUSB0 leads to the simulated tracker and gets a by-id
// link. ttyACM0 leads to a scripted device that is not a tracker. ttyS0, a UART marked as the
// system console, leads to a scripted device whose received text must stay empty. All members are
// built before the constructor body uses their paths.
class PortsCommand : public ::testing::Test {
protected:
    PortsCommand() {
        system.addNode("ttyUSB0", tracker.path());
        byId = system.addById(kById, "ttyUSB0");
        system.describeUsb("ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART",
                           "A1B2C3");
        system.addNode("ttyACM0", modem.path());
        system.describeUsb("ttyACM0", "cdc_acm", "1d6b", "0104", "Maker", "Modem", "");
        system.addNode("ttyS0", console.path());
        system.describeUart("ttyS0", 4);
        system.setConsoles("ttyS0");
    }

    // The machine's variables, and no port variable at all: only the maps and defaults count.
    EnvOverrides environment() const {
        EnvOverrides env;
        for (const auto& [name, value] : system.environment()) env[name] = value;
        // Each VEXLINK_COMn is overridden with kUnset whatever the outer environment holds, so
        // only the map files and the defaults decide where a COM name leads.
        for (int n = 1; n <= 4; ++n) env["VEXLINK_COM" + std::to_string(n)] = kUnset;
        return env;
    }
    CliResult run(const std::vector<std::string>& args) const {
        return runCli(args, environment());
    }

    FakeSystem system;
    SimulatedTracker tracker;
    testsupport::ScriptedDevice modem;
    testsupport::ScriptedDevice console{0};
    std::string byId;
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(PortsCommand, ListsDevicesAndTheComMapWithWhereEachCameFrom) {
    FakeSystem::writeFile(system.systemMap(), "COM4 = " + system.dev() + "/ttyACM0\n");
    const CliResult r = run({"ports"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = splitLines(r.out);
    // Ten lines: the header, three devices (ttyACM0, ttyS0, then the adapter), a blank line, the
    // COM header, and COM1 to COM4.
    ASSERT_EQ(lines.size(), 10u) << r.out;
    EXPECT_EQ(lines[0].rfind("DEVICE", 0), 0u);
    EXPECT_TRUE(has(lines[1], system.dev() + "/ttyACM0") && has(lines[1], "cdc_acm") &&
                has(lines[1], "1d6b:0104") && has(lines[1], "COM4"))
        << lines[1];
    EXPECT_TRUE(has(lines[2], system.dev() + "/ttyS0") && has(lines[2], "serial8250") &&
                has(lines[2], "SYSTEM CONSOLE") && has(lines[2], "COM1"))
        << lines[2];
    EXPECT_TRUE(has(lines[3], byId) && has(lines[3], "ttyUSB0") && has(lines[3], "ftdi_sio") &&
                has(lines[3], "0403:6001") && has(lines[3], "FTDI FT232R USB UART, serial A1B2C3"))
        << lines[3];
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5].rfind("COM", 0), 0u);
    EXPECT_TRUE(has(lines[6], "system console") && has(lines[6], "default")) << lines[6];
    EXPECT_TRUE(has(lines[7], "not present") && has(lines[7], "default")) << lines[7];
    EXPECT_TRUE(has(lines[9], "present") &&
                has(lines[9], "system map (" + system.systemMap() + ":1)"))
        << lines[9];
    // Listing ports must never write to any device, the console included.
    EXPECT_EQ(console.receivedText(), "");

    const CliResult json = run({"ports", "--format", "jsonl"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto objects = splitLines(json.out);
    // jsonl gives seven objects, the three devices and then the four COM names, with no header or
    // blank line.
    ASSERT_EQ(objects.size(), 7u) << json.out;
    EXPECT_TRUE(has(objects[2], "\"kind\":\"device\",\"path\":\"" + byId + "\"")) << objects[2];
    EXPECT_TRUE(has(objects[2], "\"serial\":\"A1B2C3\",\"console\":false,\"com\":[]"))
        << objects[2];
    EXPECT_TRUE(has(objects[1], "\"console\":true,\"com\":[\"COM1\"]")) << objects[1];
    EXPECT_TRUE(has(objects[6], "{\"kind\":\"com\",\"name\":\"COM4\",\"path\":\"" + system.dev() +
                                    "/ttyACM0\",\"source\":\"system map\""))
        << objects[6];
}

// Setting COM3 to ttyUSB0 stores the adapter's by-id link instead, and lowercase com3 is written
// as COM3 under a header comment line.
TEST_F(PortsCommand, SetStoresTheStableNameAndUnsetRemovesIt) {
    const CliResult set = run({"ports", "set", "com3", system.dev() + "/ttyUSB0"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_TRUE(has(set.out, "Using " + byId + " for " + system.dev() + "/ttyUSB0")) << set.out;
    EXPECT_EQ(FakeSystem::readFile(system.userMap()),
              "# Vexlink port map: COMn = device path (see vexlink ports).\nCOM3 = " + byId + "\n");
    // version through COM3 shows that the stored by-id name reaches the tracker.
    const CliResult version = run({"version", "--port", "COM3"});
    EXPECT_EQ(version.exitCode, 0) << version.err;

    // --system writes the system map instead of the user map.
    const CliResult system_ = run({"ports", "set", "COM2", byId, "--system"});
    ASSERT_EQ(system_.exitCode, 0) << system_.err;
    EXPECT_TRUE(has(FakeSystem::readFile(system.systemMap()), "COM2 = " + byId + "\n"));

    const CliResult unset = run({"ports", "unset", "COM3"});
    ASSERT_EQ(unset.exitCode, 0) << unset.err;
    // After unset, COM3 falls back to its default, ttyS2, and the user map has no COM3 line left.
    EXPECT_TRUE(has(unset.out, "COM3 is now " + system.dev() + "/ttyS2 (default)")) << unset.out;
    EXPECT_FALSE(has(FakeSystem::readFile(system.userMap()), "COM3"));
}

// One refused command line: its arguments, the expected exit status (1 where a device is refused,
// 2 where the command itself is malformed), and a piece of the error message.
struct Refusal {
    const char* what;
    std::vector<std::string> args;  // "$DEV" stands for the dev folder
    int status;
    const char* says;
};
// Lets GoogleTest show a failing case by its what text.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class PortsRefusals : public PortsCommand, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PortsRefusals, SayWhyAndChangeNothing) {
    std::vector<std::string> args = GetParam().args;
    // Only a leading $DEV is replaced: "$DEV/ttyUSB9" becomes the dev folder followed by
    // "/ttyUSB9".
    for (std::string& a : args)
        if (a.rfind("$DEV", 0) == 0) a = system.dev() + a.substr(4);
    const CliResult r = run(args);
    EXPECT_EQ(r.exitCode, GetParam().status);
    // A refusal gives exactly one line on standard error and must not create the user map.
    EXPECT_EQ(splitLines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(has(r.err, GetParam().says)) << r.err;
    EXPECT_FALSE(std::filesystem::exists(system.userMap()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortsRefusals,
    ::testing::Values(
        Refusal{"not serial",
                {"ports", "set", "COM1", "/dev/null"},
                1,
                "/dev/null is not a serial device"},
        Refusal{"missing", {"ports", "set", "COM1", "$DEV/ttyUSB9"}, 1, "does not exist"},
        Refusal{"console", {"ports", "set", "COM1", "$DEV/ttyS0"}, 1, "is the system console"},
        Refusal{"relative", {"ports", "set", "COM1", "ttyUSB0"}, 2, "must be absolute"},
        Refusal{"bad name", {"ports", "set", "COM7", "$DEV/ttyUSB0"}, 2, "COM1 to COM4"},
        Refusal{"bad verb", {"ports", "add", "COM1"}, 2, "unexpected argument 'add'"},
        Refusal{"save alone", {"detect", "--save"}, 2, "--save applies only with --all"}),
    [](const auto& info) {
        // Parameter names may not contain spaces, so "bad name" becomes "bad_name".
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// The first-run step: every device but the console is tried, the tracker is found behind its
// by-id name and saved under the first free COM name (COM1 is the console), and from then on
// that name reaches it with no variable set.
TEST_F(PortsCommand, DetectAllSaveFindsTheTrackerAndMapsIt) {
    const CliResult r = run({"detect", "--all", "--save"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.err, "identification bytes")) << r.err;
    const auto lines = splitLines(r.out);
    // One line for each device tried, then the save. ttyACM0 is opened and gives no answer, and
    // the console is skipped, so it receives nothing.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], system.dev() + "/ttyACM0 no tracker");
    EXPECT_EQ(lines[1], system.dev() + "/ttyS0 skipped: the system console");
    EXPECT_EQ(lines[2].rfind(byId + " version 7.5", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "Saved COM2 = " + byId + " in " + system.userMap() + ".");
    EXPECT_EQ(console.receivedText(), "");
    // The last byte the tracker heard, once detect had closed it, must be 'R'.
    EXPECT_EQ(tracker.bytesAfterClose().back(), 'R');

    const CliResult detect = run({"detect"});
    EXPECT_EQ(detect.exitCode, 0) << detect.err;
    EXPECT_EQ(detect.out.rfind("COM2 version 7.5", 0), 0u) << detect.out;
    EXPECT_EQ(console.receivedText(), "");

    // A second run finds COM2 already naming the adapter and says so. Naming COM4 explicitly
    // writes a COM4 line for it as well.
    const CliResult again = run({"detect", "--all", "--save"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(has(again.out, "COM2 already names " + byId)) << again.out;
    const CliResult chosen = run({"detect", "--all", "--save", "COM4"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_TRUE(has(FakeSystem::readFile(system.userMap()), "COM4 = " + byId + "\n"));
}

TEST_F(PortsCommand, DetectAllSkipsADeviceInUse) {
    // A running read holds the adapter. Waiting for two lines of its output makes sure it is under
    // way before detect runs.
    CliProcess holder({"read", "--port", byId}, environment());
    ASSERT_TRUE(holder.waitForLines(2, std::chrono::seconds(5)));
    const CliResult r = run({"detect", "--all"});
    EXPECT_EQ(r.exitCode, 1);
    // detect names the holding program and its pid, and with no other tracker it exits with status
    // 1.
    EXPECT_TRUE(has(r.out, byId + " skipped: " + byId + " is busy: vexlink (pid ")) << r.out;
    EXPECT_TRUE(has(r.err, "no tracker answered on any serial device")) << r.err;
    holder.sendSignal(SIGINT);
    EXPECT_EQ(holder.finish(std::chrono::seconds(5)).exitCode, 0);
}

// Text from outside (USB strings, map lines and paths, port names given) is quoted escaped in
// every message of the tool, so that it cannot retitle, clear or reprogram the terminal.
TEST(QuotedText, EveryToolMessageThatQuotesOutsideTextEscapesIt) {
    // escaped writes each non-printable byte as \x with two upper-case hex digits and leaves the
    // printable ones as they are.
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J\x9b";
    const std::string escaped = "\\x1B]0;owned\\x07\\x1B[2J\\x9B";
    FakeSystem system;
    SimulatedTracker tracker;
    system.addNode("ttyUSB0", tracker.path());
    system.describeUsb("ttyUSB0", "ftdi_sio", "0403", "6001", hostile, "UART" + hostile, hostile);
    // The user map places the same bytes inside a path in one line and as a whole value in
    // another.
    FakeSystem::writeFile(system.userMap(), "COM3 = /dev/" + hostile + "\nCOM4 = " + hostile + "\n");
    EnvOverrides env;
    for (const auto& [name, value] : system.environment()) env[name] = value;
    for (int n = 1; n <= 4; ++n) env["VEXLINK_COM" + std::to_string(n)] = kUnset;

    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"device table, COM map, unreadable map line", {"ports"}},
        {"set to a missing path", {"ports", "set", "COM1", "/nonexistent/" + hostile}},
        {"open of a missing path", {"read", "--port", "/nonexistent/" + hostile, "--count", "1"}},
        {"open of a mapped name", {"read", "--port", "COM3", "--count", "1"}},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args, env);
        for (const std::string* text : {&r.out, &r.err}) {
            // Every byte of both streams must be a newline or printable ASCII. The escaped form
            // must also appear, which shows that the text was quoted and not silently dropped.
            for (const unsigned char b : *text)
                EXPECT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7F)) << c.what << ": byte " << int(b);
        }
        EXPECT_TRUE(has(r.out + r.err, escaped)) << c.what << ":\n" << r.out << r.err;
    }
}

}  // namespace
