// Text quoted from outside (a map file's line and name, a device path, a holder's name) reaches
// the user's terminal escaped: the one escaping rule, and every library message that quotes.
#include "platform/CommApi.h"

#include <FakeSystem.h>
#include <ScriptedDevice.h>
#include <vexlink/Ports.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::FakeSystem;
using vexlink::escapeText;

TEST(EscapeText, ControlBytesAndInvalidUtf8AreWrittenAsHexAndTheRestIsKept) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0 7.5", "/dev/ttyUSB0 7.5"},
        {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\tCR\rLF\nDEL\x7f", "tab\\x09CR\\x0DLF\\x0ADEL\\x7F"},
        {"back\\slash", "back\\x5Cslash"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xc2\x9b" "2J", "\\xC2\\x9B2J"},                       // C1 control (CSI) in UTF-8
        {"\x9b" "2J", "\\x9B2J"},                                // lone C1 byte
        {"\xc0\xaf", "\\xC0\\xAF"},                              // overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                     // surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},            // beyond U+10FFFF
        {"cut \xe2\x82", "cut \\xE2\\x82"},                      // sequence cut short
        {"\xe2\x80\xae" "txt.exe", "\\xE2\\x80\\xAEtxt.exe"},    // right-to-left override
    };
    for (const Case& c : cases) EXPECT_EQ(escapeText(c.in), c.out) << c.out;
}

// Nothing a terminal would act on: printable ASCII and line ends only (the hostile text below
// has no valid UTF-8 of its own to keep).
bool inert(const std::string& text) {
    for (const unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c >= 0x7F) return false;
    return true;
}

const std::string kHostile = "\x1b]0;owned\x07\x1b[2J\x9b";
const std::string kEscaped = "\\x1B]0;owned\\x07\\x1B[2J\\x9B";

class QuotedText : public ::testing::Test {
protected:
    QuotedText() {
        for (int n = 1; n <= 4; ++n) env.unset(n);
        vexlink::platform::SetMessageHandler(record, &shown);
    }
    ~QuotedText() override { vexlink::platform::SetMessageHandler(nullptr, nullptr); }
    static void record(const char* text, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(text);
    }
    testsupport::PortEnvironment env;
    FakeSystem system;
    std::vector<std::string> shown;
};

TEST_F(QuotedText, EveryLibraryMessageThatQuotesOutsideTextEscapesIt) {
    struct Case {
        const char* what;
        std::function<std::string()> message;
    };
    const std::string root = system.root();
    const Case cases[] = {
        {"map line",
         [&] {
             FakeSystem::writeFile(system.userMap(), "COM2 = " + kHostile + "\n");
             vexlink::resolvePort("COM2");
             return shown.empty() ? std::string() : shown.back();
         }},
        {"map file name",
         [&] {
             const std::string file = root + "/" + kHostile + ".conf";
             FakeSystem::writeFile(file, "not a mapping\n");
             vexlink::readPortMap(file);
             return shown.empty() ? std::string() : shown.back();
         }},
        {"map that cannot be written",
         [&] {
             FakeSystem::writeFile(root + "/" + kHostile, "a file, not a folder\n");
             std::string error;
             vexlink::setPortMapping(root + "/" + kHostile + "/ports.conf", 1, "/dev/x", error);
             return error;
         }},
    };
    for (const Case& c : cases) {
        const std::string text = c.message();
        EXPECT_TRUE(inert(text)) << c.what << ": " << escapeText(text);
        EXPECT_NE(text.find(kEscaped), std::string::npos) << c.what << ": " << escapeText(text);
    }

    // Each failed open quotes the name, the path, where the path came from and the holder.
    using vexlink::PortFault;
    for (const PortFault fault :
         {PortFault::InvalidName, PortFault::NoPort, PortFault::NotFound,
          PortFault::PermissionDenied, PortFault::Busy, PortFault::NotSerial,
          PortFault::SystemConsole, PortFault::Gone, PortFault::SystemError}) {
        vexlink::PortError e;
        e.fault = fault;
        e.osError = 5;
        e.name = "COM3" + kHostile;
        e.path = "/dev/" + kHostile;
        e.source = kHostile;
        e.holder = kHostile + " (pid 1)";
        const std::string text = vexlink::describePortError(e);
        EXPECT_TRUE(inert(text)) << static_cast<int>(fault) << ": " << text;
        EXPECT_NE(text.find(kEscaped), std::string::npos) << static_cast<int>(fault) << ": " << text;
    }
}

}  // namespace
