// Outside text quoted in the tool's and the library's messages (stream.conf's words and path,
// command-line words, port names and the devices they resolve to, response options, capture
// paths) reaches the terminal escaped: every hostile text of the table, through every message,
// comes out as vexlink::escapeText writes it, with no control byte left.
#include "Options.h"

#include <vexlink/Capture.h>
#include <vexlink/Pose.h>
#include <vexlink/Ports.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

using namespace vexlink_cli;

namespace {

// An escape sequence that retitles the terminal, one that clears it, a C1 control (bare and
// UTF-8-encoded), a carriage return, DEL and a backslash.
const std::vector<std::string> kHostile = {
    "\x1b]0;owned\x07", "x\x1b[2J", "\x9b" "31m", "\xc2\x9b" "1m", "a\rb", "del\x7f", "back\\slash",
};

// Yields the UsageError's message, or "(accepted)" when the command line parses to Options; that
// text never holds the escaped hostile text, so an accepted input fails the check at 150.
std::string usageError(const std::vector<std::string>& args, const ConfigFile& config = {}) {
    const ParseResult result = parseCommandLine(args, config);
    const UsageError* e = std::get_if<UsageError>(&result);
    return e != nullptr ? e->message : "(accepted)";
}

// Writes each byte as two uppercase hex digits and a space, e.g. "a\rb" gives "61 0D 62 ", so the
// trace shows raw bytes without sending control bytes to the terminal; byte[4] fits two digits,
// the space and the terminator.
std::string hex(const std::string& text) {
    std::string out;
    char byte[4];
    for (const unsigned char c : text) {
        std::snprintf(byte, sizeof byte, "%02X ", c);
        out += byte;
    }
    return out;
}

// Holds one folder per process id, so runs in separate processes write capture files apart; the
// test removes it once all cases are done.
const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / ("vexlink-quoted-" + std::to_string(getpid()));

// A null content writes no file, so ReadCapture meets a missing path; otherwise the text is
// written byte for byte in binary mode. A capture that reads without error gives "(accepted)",
// which fails the check as for usageError.
std::string captureError(const std::string& name, const char* content) {
    std::filesystem::create_directories(kFolder);
    const std::string path = (kFolder / name).string();
    if (content != nullptr) std::ofstream(path, std::ios::binary) << content;
    vexlink::Capture capture;
    std::string error;
    if (vexlink::ReadCapture(path, capture, error)) return "(accepted)";
    return error;
}

// Pairs a label for the trace with a function that puts one hostile text into a single spot and
// returns the message that results.
struct Message {
    const char* what;
    std::function<std::string(const std::string& hostile)> make;
};

// In each config pair the first string is the file's path and the second its text, as the two path
// cases show by putting the hostile text in the first.
const std::vector<Message> kMessages = {
    {"stream.conf: an unknown option",
     [](const std::string& h) { return usageError({"stream"}, {"stream.conf", h + " = 1\n"}); }},
    {"stream.conf: a value refused",
     [](const std::string& h) { return usageError({"stream"}, {"stream.conf", "rate = " + h}); }},
    {"stream.conf: its path, on a line's refusal",
     [](const std::string& h) { return usageError({"stream"}, {"/home/" + h, "nothing\n"}); }},
    {"stream.conf: its path, on a refusal of the whole file",
     [](const std::string& h) {
         // The file's lines here are count and seconds and --port is given, so this case reaches a
         // refusal of the file as a whole rather than of one line.
         return usageError({"stream", "--port", "COM1"}, {"/home/" + h, "count = 3\nseconds = 2\n"});
     }},
    {"an unknown subcommand", [](const std::string& h) { return usageError({h}); }},
    {"an unknown option", [](const std::string& h) { return usageError({"read", "--port", "COM1", "--" + h}); }},
    {"a stray argument", [](const std::string& h) { return usageError({"read", "--port", "COM1", h}); }},
    {"a value refused on the command line",
     [](const std::string& h) { return usageError({"read", "--port", "COM1", "--count", h}); }},
    {"ports: a COM name", [](const std::string& h) { return usageError({"ports", "unset", h}); }},
    {"ports: a device path",
     [](const std::string& h) { return usageError({"ports", "set", "COM1", h}); }},
    {"ports: a verb", [](const std::string& h) { return usageError({"ports", h}); }},
    {"a port by path", [](const std::string& h) { return vexlink::describePort("/dev/" + h); }},
    {"a COM name's device",
     [](const std::string& h) {
         // Overwrites any existing VEXLINK_COM3, so describePort resolves COM3 to a device path
         // holding the hostile text.
         setenv("VEXLINK_COM3", ("/dev/" + h).c_str(), 1);
         const std::string text = vexlink::describePort("COM3");
         // Removed straight after the call, so later cases and tests never see this COM3 mapping.
         unsetenv("VEXLINK_COM3");
         return text;
     }},
    {"a response option's axis",
     [](const std::string& h) {
         // Fresh default settings on each call, so no earlier case's option carries over.
         vexlink::PoseSettings settings;
         return vexlink::ApplyResponseOption(settings, vexlink::ResponseOption::Gain, h + "=2");
     }},
    {"a response option's number",
     [](const std::string& h) {
         // Here the axis "yaw" and the first number are plain and only the text after the colon is
         // hostile, so only the number can draw the refusal.
         vexlink::PoseSettings settings;
         return vexlink::ApplyResponseOption(settings, vexlink::ResponseOption::Curve, "yaw=1:" + h);
     }},
    {"a capture that cannot be read",
     [](const std::string& h) { return captureError("missing-" + h, nullptr); }},
    {"a capture's bad line",
     [](const std::string& h) { return captureError("bad-" + h, "vexlink-capture 1 9600\n1 host zz\n"); }},
};

}  // namespace

// Runs every message against every hostile text: 17 messages times 7 texts gives 119 cases.
TEST(QuotedText, EveryMessageQuotesOutsideTextEscaped) {
    for (const Message& m : kMessages) {
        for (const std::string& hostile : kHostile) {
            const std::string message = m.make(hostile);
            SCOPED_TRACE(std::string(m.what) + " quoting " + hex(hostile) + ": " + hex(message));
            // The message has to contain exactly what escapeText writes for this text, not merely
            // lack the control bytes.
            EXPECT_NE(message.find(vexlink::escapeText(hostile)), std::string::npos);
            // Bytes of 0x80 and above pass this test, since UTF-8 text needs them.
            for (const unsigned char c : message) ASSERT_TRUE(c >= 0x20 && c != 0x7F);
            // The two-byte UTF-8 form of the C1 control passes the byte test above, so it is
            // looked for on its own.
            EXPECT_EQ(message.find("\xc2\x9b"), std::string::npos);
        }
    }
    std::filesystem::remove_all(kFolder);
}
