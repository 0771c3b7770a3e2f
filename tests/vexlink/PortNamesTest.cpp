// Port names: the order in which COM1..COM4 resolve (environment, user map, system map,
// default), the map files as a user writes them, and changes to one mapping.
#include "platform/CommApi.h"
#include "ports/ComName.h"
#include "PortNameTable.h"

#include <FakeSystem.h>
#include <ScriptedDevice.h>
#include <vexlink/Ports.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using testsupport::FakeSystem;
using vexlink::PortSource;

// Collects the library's warnings for the length of a test.
class Messages {
public:
    // The constructor registers record with a pointer to shown as its context, so each library
    // warning ends up in shown. The destructor unregisters the handler, so no warning can be
    // written into the vector after it is destroyed.
    Messages() { vexlink::platform::SetMessageHandler(record, &shown); }
    ~Messages() { vexlink::platform::SetMessageHandler(nullptr, nullptr); }
    std::vector<std::string> shown;

private:
    // The context is the address of shown given at registration. Each message text is copied into
    // a std::string, so it stays valid after the library reuses its buffer.
    static void record(const char* text, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(text);
    }
};

class PortNameTest : public ::testing::Test {
protected:
    // Unsets the variable for each of COM1..COM4, so that values in the shell running the tests
    // cannot decide any result. The env member restores them when the test ends.
    PortNameTest() {
        for (int n = 1; n <= 4; ++n) env.unset(n);
    }
    testsupport::PortEnvironment env;  // gives the COM variables back afterwards
    FakeSystem system;
    // Declared after system, so the handler is installed once the fake system exists and is
    // removed before the fake system is destroyed.
    Messages messages;
};

// The one COM-name parser, with the bounds it is used with: COM1..COM4 for the port map and
// Linux (comNumber), COM1..COM255 for Windows' own names; any letter case for both.
TEST(ComNames, OneParserForTheMapAndForWindows) {
    using vexlink::ports::parseComName;
    // A zero in map or windows means the name is rejected under that bound. For example, "COM5"
    // gives 0 for the map, which stops at 4, but 5 for Windows. "COM01" and "COM1:" are rejected
    // by both, so a leading zero or a trailing character is never accepted.
    struct Case {
        const char* name;
        int map;      // comNumber: 1..4
        int windows;  // 1..255
    };
    const Case cases[] = {
        {"COM1", 1, 1},     {"COM4", 4, 4},       {"COM5", 0, 5},           {"COM12", 0, 12},
        {"COM255", 0, 255}, {"COM256", 0, 0},     {"COM99999999999", 0, 0}, {"com3", 3, 3},
        {"Com2", 2, 2},     {"COM0", 0, 0},       {"COM01", 0, 0},          {"COM", 0, 0},
        {"COM1:", 0, 0},    {"COM 1", 0, 0},      {"COM-1", 0, 0},          {"XCOM1", 0, 0},
        {"", 0, 0},         {"/dev/ttyS0", 0, 0},
    };
    // Every name is checked under both bounds, and streaming c.name labels the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(vexlink::comNumber(c.name), c.map) << c.name;
        EXPECT_EQ(parseComName(c.name, 255), c.windows) << c.name;
    }
}

// One row of the resolution table. path and origin hold placeholders because the fake system's
// folders are only known once a test has started.
struct OrderCase {
    const char* what;
    const char* name;
    std::optional<std::string> variable;  // VEXLINK_<name>
    const char* userMap;                  // file contents, or null for no file
    const char* systemMap;
    std::string path;  // "$DEV" stands for the test's dev folder
    PortSource source;
    std::string origin;  // "$USER", "$SYSTEM" stand for the map files
};

// Makes gtest name a failing parameter by its description instead of dumping the bytes of the
// struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class ResolutionOrder : public PortNameTest, public ::testing::WithParamInterface<OrderCase> {};

// Replaces only the first occurrence of each placeholder, which is enough because each expected
// string contains at most one. For example, "$SYSTEM:3" becomes the system map's path followed by
// ":3", the file and line that supplied the entry.
std::string expand(std::string text, const FakeSystem& system) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"$DEV", system.dev()},
                                     {"$USER", system.userMap()},
                                     {"$SYSTEM", system.systemMap()}}) {
        if (const auto at = text.find(key); at != std::string::npos)
            text.replace(at, key.size(), value);
    }
    return text;
}

TEST_P(ResolutionOrder, FirstSourceWithAnEntryWins) {
    const OrderCase& c = GetParam();
    // An empty optional leaves the variable unset, but "" sets it to the empty string. These
    // differ: the table expects an empty variable to win as Environment with no path.
    if (c.variable) setenv((std::string("VEXLINK_") + c.name).c_str(), c.variable->c_str(), 1);
    // Null contents mean no file is written, so the map is missing.
    if (c.userMap) FakeSystem::writeFile(system.userMap(), c.userMap);
    if (c.systemMap) FakeSystem::writeFile(system.systemMap(), c.systemMap);

    const vexlink::ResolvedPort resolved = vexlink::resolvePort(c.name);
    EXPECT_EQ(resolved.path, expand(c.path, system));
    EXPECT_EQ(resolved.source, c.source) << vexlink::toString(resolved.source);
    EXPECT_EQ(resolved.origin, expand(c.origin, system));
    // Every map in the table is well formed, so no case expects a warning.
    EXPECT_TRUE(messages.shown.empty());
}

const char kUser[] = "# mine\nCOM2 = /dev/user2\n\nCOM3 =\n";
const char kSystem[] = "COM2 = /dev/system2\nCOM3 = /dev/system3\nCOM4 = /dev/system4\n";

// COM1 is in neither map, so it falls through to the default under the dev folder. Names other
// than COM1..COM4 in any case, and paths that are not absolute, are Invalid with empty path and
// origin. Absolute paths pass through as Path.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolutionOrder,
    ::testing::Values(
        OrderCase{"default", "COM1", std::nullopt, nullptr, nullptr, "$DEV/ttyS0",
                  PortSource::Default, "default"},
        OrderCase{"default past both maps", "COM1", std::nullopt, kUser, kSystem, "$DEV/ttyS0",
                  PortSource::Default, "default"},
        OrderCase{"system map", "COM4", std::nullopt, kUser, kSystem, "/dev/system4",
                  PortSource::SystemMap, "$SYSTEM:3"},
        OrderCase{"user map over system map", "COM2", std::nullopt, kUser, kSystem, "/dev/user2",
                  PortSource::UserMap, "$USER:2"},
        OrderCase{"empty user entry stops the search", "COM3", std::nullopt, kUser, kSystem, "",
                  PortSource::UserMap, "$USER:4"},
        OrderCase{"environment over both maps", "COM2", "/dev/env2", kUser, kSystem, "/dev/env2",
                  PortSource::Environment, "VEXLINK_COM2"},
        OrderCase{"empty variable: no port", "COM4", "", kUser, kSystem, "",
                  PortSource::Environment, "VEXLINK_COM4"},
        OrderCase{"absolute path", "/dev/serial/by-id/x", std::nullopt, kUser, kSystem,
                  "/dev/serial/by-id/x", PortSource::Path, ""},
        OrderCase{"COM5", "COM5", std::nullopt, kUser, kSystem, "", PortSource::Invalid, ""},
        OrderCase{"lower case is the same name", "com2", std::nullopt, kUser, kSystem,
                  "/dev/user2", PortSource::UserMap, "$USER:2"},
        OrderCase{"kernel name", "ttyS0", std::nullopt, kUser, kSystem, "", PortSource::Invalid,
                  ""},
        OrderCase{"relative path", "dev/ttyS0", std::nullopt, kUser, kSystem, "",
                  PortSource::Invalid, ""},
        OrderCase{"empty name", "", std::nullopt, kUser, kSystem, "", PortSource::Invalid, ""}));

// A relative XDG_CONFIG_HOME falls back to .config under the fake home, while an absolute one is
// used as given. The system map path stays the same throughout.
TEST_F(PortNameTest, UserMapFollowsXdgConfigHomeElseHome) {
    EXPECT_EQ(vexlink::userPortMapPath(), system.userMap());
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored, as XDG says
    EXPECT_EQ(vexlink::userPortMapPath(), system.root() + "/home/.config/vexlink/ports.conf");
    setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
    EXPECT_EQ(vexlink::userPortMapPath(), "/elsewhere/vexlink/ports.conf");
    EXPECT_EQ(vexlink::systemPortMapPath(), system.root() + "/etc/vexlink/ports.conf");
}

// A line that cannot be read is reported once, with file and line, and skipped; the rest of
// the map still counts, and the last line for a name wins.
TEST_F(PortNameTest, UnreadableLinesAreReportedOnceAndSkipped) {
    FakeSystem::writeFile(system.userMap(),
                          "COM1 = /dev/first\n"  // 1
                          "  # indented comment\n"
                          "COM5 = /dev/x\n"   // 3: no such name
                          "COM2 /dev/y\n"     // 4: no '='
                          "COM3 = ttyUSB0\n"  // 5: not absolute
                          "just words\n"      // 6
                          "\t COM1\t=\t/dev/second \t\n");
    // Two rounds of lookups still leave exactly four messages, so each bad line is reported once,
    // not once per lookup.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(vexlink::resolvePort("COM1").path, "/dev/second");
        EXPECT_EQ(vexlink::resolvePort("COM2").source, PortSource::Default);
        EXPECT_EQ(vexlink::resolvePort("COM3").source, PortSource::Default);
    }
    ASSERT_EQ(messages.shown.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string where = system.userMap() + ":" + std::to_string(i + 3) + ": ";
        EXPECT_EQ(messages.shown[i].rfind(where, 0), 0u) << messages.shown[i];
    }
    // The rejected line is quoted whole, in double quotes.
    EXPECT_NE(messages.shown[2].find("\"COM3 = ttyUSB0\""), std::string::npos) << messages.shown[2];

    const auto entries = vexlink::readPortMap(system.userMap());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].com, 1);
    EXPECT_EQ(entries[0].line, 7);
}

// Both a missing file and a folder at the map's path read as an empty map, without a warning.
TEST_F(PortNameTest, MissingOrUnreadableMapIsEmpty) {
    EXPECT_TRUE(vexlink::readPortMap(system.userMap()).empty());
    std::filesystem::create_directories(system.userMap());  // a folder where the file should be
    EXPECT_EQ(vexlink::resolvePort("COM2").source, PortSource::Default);
    EXPECT_TRUE(messages.shown.empty());
}

// Changing one mapping keeps every other line as the user wrote it.
TEST_F(PortNameTest, SettingAndRemovingKeepTheRestOfTheFile) {
    // No map file exists yet, so this call must create one.
    std::string error;
    ASSERT_TRUE(vexlink::setPortMapping(system.userMap(), 3, "/dev/serial/by-id/a", error))
        << error;
    EXPECT_EQ(vexlink::resolvePort("COM3").path, "/dev/serial/by-id/a");

    // The first COM3 line is rewritten in place, the later duplicate is dropped, and the comment,
    // the COM1 line and the blank line keep their places.
    FakeSystem::writeFile(system.userMap(),
                          "# my ports\nCOM1 = /dev/one\nCOM3 = /dev/old\n\nCOM3 = /dev/older\n");
    ASSERT_TRUE(vexlink::setPortMapping(system.userMap(), 3, "/dev/new", error)) << error;
    EXPECT_EQ(FakeSystem::readFile(system.userMap()),
              "# my ports\nCOM1 = /dev/one\nCOM3 = /dev/new\n\n");
    // An empty path is appended as "COM4 =". That entry stops the search, so COM4 resolves to no
    // port instead of the default.
    ASSERT_TRUE(vexlink::setPortMapping(system.userMap(), 4, "", error)) << error;
    EXPECT_EQ(FakeSystem::readFile(system.userMap()),
              "# my ports\nCOM1 = /dev/one\nCOM3 = /dev/new\n\nCOM4 =\n");
    EXPECT_EQ(vexlink::resolvePort("COM4").path, "");

    // Removing the mapping deletes its line. Removing a COM2 that is not present succeeds and
    // leaves the file unchanged.
    ASSERT_TRUE(vexlink::removePortMapping(system.userMap(), 3, error)) << error;
    ASSERT_TRUE(vexlink::removePortMapping(system.userMap(), 2, error))
        << error;  // none: nothing to do
    EXPECT_EQ(FakeSystem::readFile(system.userMap()), "# my ports\nCOM1 = /dev/one\n\nCOM4 =\n");
    EXPECT_EQ(vexlink::resolvePort("COM3").source, PortSource::Default);

    // COM5 and a relative path are both refused through the return value and error, not through
    // the message handler.
    EXPECT_FALSE(vexlink::setPortMapping(system.userMap(), 5, "/dev/x", error));
    EXPECT_FALSE(vexlink::setPortMapping(system.userMap(), 1, "ttyUSB0", error));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PortNameTest, WritingFailsWithAReason) {
    // A file sits where a folder is needed, so the map's folder cannot be created. The error must
    // name that blocking path.
    FakeSystem::writeFile(system.root() + "/blocked", "a file, not a folder\n");
    std::string error;
    EXPECT_FALSE(
        vexlink::setPortMapping(system.root() + "/blocked/ports.conf", 1, "/dev/x", error));
    EXPECT_NE(error.find(system.root() + "/blocked"), std::string::npos) << error;
}

}  // namespace

// The one table of names that the tool and the Python module run through too.
TEST(PortNameTable, SpeltAndNumberedAsTheLibraryTakesThem) {
    // Each row holds a name, its expected spelling (empty when refused) and its number.
    // resolvePort must call a name Invalid exactly when the table spells it as empty.
    for (const auto& row : vexlink_test::readPortNameTable(VEXLINK_TEST_DATA_DIR "/port-names.tsv")) {
        SCOPED_TRACE("'" + row.name + "'");
        EXPECT_EQ(vexlink::portName(row.name), row.spelt);
        EXPECT_EQ(vexlink::comNumber(row.name), row.portId);
        EXPECT_EQ(vexlink::resolvePort(row.name).source == vexlink::PortSource::Invalid,
                  row.spelt.empty());
    }
    // A NUL byte ends no name early: "COM3\0junk" and "/dev/x\0junk" are no names.
    EXPECT_EQ(vexlink::portName(std::string_view("COM3\0junk", 9)), "");
    EXPECT_EQ(vexlink::portName(std::string_view("/dev/x\0junk", 11)), "");
    EXPECT_EQ(vexlink::resolvePort(std::string_view("/dev/x\0junk", 11)).source,
              vexlink::PortSource::Invalid);
}
