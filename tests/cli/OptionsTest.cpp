// The command line: what each subcommand accepts, the defaults, and the one-line reasons for
// everything it refuses.
#include "Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace vexlink_cli;

namespace {

// Parses with parseCommandLine's default configuration argument, for tests that want the raw
// ParseResult.
ParseResult parse(const std::vector<std::string>& args) { return parseCommandLine(args); }

// Parses with a configuration file named stream.conf holding configText; a UsageError is reported
// as a test failure, and any result that is not Options, such as ShowHelp, yields a default
// Options so the caller's checks fail instead of the test crashing.
Options accepted(const std::vector<std::string>& args, const std::string& configText = {}) {
    const ParseResult result = parseCommandLine(args, {"stream.conf", configText});
    if (const UsageError* e = std::get_if<UsageError>(&result)) ADD_FAILURE() << e->message;
    const Options* options = std::get_if<Options>(&result);
    return options != nullptr ? *options : Options{};
}

}  // namespace

// Mixes the NAME=VALUE form (--rate=75) with the spaced form; the lower-case com3 comes back as
// COM3, and --seconds leaves the count unset.
TEST(CommandLine, ReadTakesEveryModeAndLimit) {
    const Options o = accepted({"read", "--port", "com3", "--continuous", "--rate=75", "--checksum",
                                "--seconds", "2.5", "--format", "jsonl"});
    EXPECT_EQ(o.subcommand, Subcommand::Read);
    EXPECT_EQ(o.port, "COM3");
    EXPECT_TRUE(o.modes.continuous);
    EXPECT_TRUE(o.modes.checksum);
    EXPECT_FALSE(o.modes.ascii);
    EXPECT_EQ(o.modes.rate, 75);
    ASSERT_TRUE(o.limit.seconds.has_value());
    EXPECT_DOUBLE_EQ(*o.limit.seconds, 2.5);
    EXPECT_FALSE(o.limit.count.has_value());
    EXPECT_EQ(o.format, OutputFormat::Jsonl);
}

#if defined(_WIN32)
// On Windows COM numbers above 4 are accepted and upper-cased, up to COM255; COM256 and COM05 are
// refused in the cases below.
TEST(CommandLine, WindowsPortNamesAreAnyComNumberInUpperCase) {
    EXPECT_EQ(accepted({"read", "--port", "com12"}).port, "COM12");
    EXPECT_EQ(accepted({"read", "--port", "COM255"}).port, "COM255");
}
#endif

// A device path with a '#' in a word, which is no comment.
#if defined(_WIN32)
#define HASH_PATH "\\\\.\\usb-A#1"
#else
#define HASH_PATH "/dev/serial/by-id/usb-A#1"
#endif

TEST(CommandLine, DefaultsAreBinaryUponRequestCsvToTheStandardUdpPort) {
#if defined(_WIN32)
    const char* const device = "\\\\.\\COM12";
#else
    const char* const device = "/dev/ttyUSB0";
#endif
    const Options read = accepted({"read", "--port", device});
    EXPECT_EQ(read.port, device);
    EXPECT_FALSE(read.modes.ascii || read.modes.checksum || read.modes.continuous);
    EXPECT_EQ(read.modes.rate, 40);
    EXPECT_FALSE(read.limit.count || read.limit.seconds);
    EXPECT_EQ(read.format, OutputFormat::Csv);

    const Options stream = accepted({"stream", "--port", "COM1", "--count", "9"});
    EXPECT_EQ(stream.udp.host, "127.0.0.1");
    EXPECT_EQ(stream.udp.port, 4242);
    EXPECT_EQ(stream.limit.count, 9);
}

TEST(CommandLine, PortsAndDetectAllTakeTheirWordsAndOptions) {
    const Options list = accepted({"ports"});
    // ports with no word lists them, as a table unless --format says otherwise.
    EXPECT_EQ(list.ports.action, PortsAction::List);
    EXPECT_EQ(list.format, OutputFormat::Table);
    EXPECT_EQ(accepted({"ports", "--format=jsonl"}).format, OutputFormat::Jsonl);

    // set and unset take a COM name in any case and keep only its number: com4 gives 4, COM2 gives
    // 2.
    const Options set = accepted({"ports", "--system", "set", "com4", "/dev/serial/by-id/x"});
    EXPECT_EQ(set.ports.action, PortsAction::Set);
    EXPECT_EQ(set.ports.com, 4);
    EXPECT_EQ(set.ports.path, "/dev/serial/by-id/x");
    EXPECT_TRUE(set.ports.system);
    const Options unset = accepted({"ports", "unset", "COM2"});
    EXPECT_EQ(unset.ports.action, PortsAction::Unset);
    EXPECT_EQ(unset.ports.com, 2);
    EXPECT_FALSE(unset.ports.system);

    struct SaveCase {
        std::vector<std::string> args;
        bool save;
        int saveAs;
    };
    // --save takes a following COM name as its value even before --all, or one after '='; a bare
    // --save leaves saveAs at 0.
    for (const SaveCase& c :
         {SaveCase{{"detect", "--all"}, false, 0}, SaveCase{{"detect", "--all", "--save"}, true, 0},
          SaveCase{{"detect", "--save", "com3", "--all"}, true, 3},
          SaveCase{{"detect", "--all", "--save=COM4"}, true, 4}}) {
        const Options o = accepted(c.args);
        EXPECT_TRUE(o.detect.all);
        EXPECT_EQ(o.detect.save, c.save);
        EXPECT_EQ(o.detect.saveAs, c.saveAs);
    }
    EXPECT_FALSE(accepted({"detect"}).detect.all);
}

TEST(CommandLine, StreamDefaultsToHeadTrackingAndOptionsChooseTheRest) {
    struct Case {
        std::vector<std::string> extra;
        bool continuous, checksum, ascii;
        int rate, speed;
        bool reconnect;
    };
    // Stream's defaults are continuous, checksum, rate 75 at 19200 bit/s with reconnect on;
    // --ascii drops the checksum, and --request drops continuous and falls back to 9600 while
    // keeping the checksum and the rate.
    const Case cases[] = {
        {{}, true, true, false, 75, 19200, true},
        {{"--no-checksum"}, true, false, false, 75, 19200, true},
        {{"--ascii", "--speed", "9600"}, true, false, true, 75, 9600, true},
        {{"--request"}, false, true, false, 75, 9600, true},
        {{"--rate", "40", "--speed", "19200", "--no-reconnect"},
         true,
         true,
         false,
         40,
         19200,
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"stream", "--port", "COM1"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(testing::PrintToString(args));
        const Options o = accepted(args);
        EXPECT_EQ(o.modes.continuous, c.continuous);
        EXPECT_EQ(o.modes.checksum, c.checksum);
        EXPECT_EQ(o.modes.ascii, c.ascii);
        EXPECT_EQ(o.modes.rate, c.rate);
        EXPECT_EQ(o.modes.speed, c.speed);
        EXPECT_EQ(o.reconnect, c.reconnect);
    }
    // --speed applies to read too.
    EXPECT_EQ(accepted({"read", "--port", "COM1", "--speed", "19200"}).modes.speed, 19200);
}

TEST(CommandLine, CaptureIsAStreamWithAFile) {
    const Options o = accepted({"capture", "--port", "COM1", "--seconds", "10", "--no-center",
                                "--udp", "127.0.0.1:9", "my.capture"});
    EXPECT_EQ(o.subcommand, Subcommand::Capture);
    // The single positional word is the file; --udp gives the one output and --seconds the limit.
    EXPECT_EQ(o.captureFile, "my.capture");
    EXPECT_EQ(o.limit.seconds, 10.0);
    EXPECT_FALSE(o.pose.center);
    ASSERT_EQ(o.outputs.size(), 1u);
    EXPECT_EQ(o.outputs[0].endpoint.port, 9);
    // The stream's defaults, and its configuration file.
    EXPECT_TRUE(o.modes.continuous && o.modes.checksum);
    EXPECT_EQ(o.modes.speed, 19200);
    // The configuration text applies to capture as to stream: rate = 40 replaces the default 75.
    EXPECT_EQ(accepted({"capture", "--port", "COM1", "f"}, "rate = 40\n").modes.rate, 40);
}

TEST(CommandLine, HelpWinsOnEverySubcommandEvenOverMistakes) {
    // Help must win for each subcommand, both with --help and with -h after an unknown option that
    // would otherwise be refused.
    for (const char* sub : {"detect", "version", "read", "stream", "capture", "reset", "ports", "center"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{sub, "--help"}, {sub, "--bogus", "-h"}}) {
            const ParseResult r = parse(args);
            const ShowHelp* help = std::get_if<ShowHelp>(&r);
            ASSERT_NE(help, nullptr) << sub;
            // rfind from position 0 tests that the help text starts with "usage: vexlink " and the
            // subcommand.
            EXPECT_EQ(help->text.rfind(std::string("usage: vexlink ") + sub, 0), 0u) << help->text;
        }
    }
    EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse({"--help"})));
}

// A refused command line and a piece its one-line message must contain; PrintTo shows that piece,
// so a failing case can be told apart in the output.
struct Refusal {
    std::vector<std::string> args;
    const char* reasonContains;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.reasonContains; }

class CommandLineRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefuses, WithAOneLineReason) {
    const ParseResult r = parse(GetParam().args);
    const UsageError* e = std::get_if<UsageError>(&r);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->message.find(GetParam().reasonContains), std::string::npos) << e->message;
    EXPECT_EQ(e->message.find('\n'), std::string::npos) << e->message;
}

// Notable cases: with "--port --ascii=yes" the port takes the option as its value and refuses it
// as a port; 0, 42 and 80 fail the rate's steps of 5; inf and 0 are no positive number of seconds;
// an endpoint needs a host, a port from 1 to 65535 and brackets around an IPv6 address; the
// accepted port names differ between Windows and the other platforms.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, CommandLineRefuses,
    testing::Values(
        Refusal{{}, "no subcommand"}, Refusal{{"fly"}, "unknown subcommand 'fly'"},
        Refusal{{"read"}, "--port is required"}, Refusal{{"version", "--port"}, "needs a value"},
        Refusal{{"read", "--port", "COM1", "--speed", "9"}, "--speed wants 9600 or 19200, not '9'"},
        Refusal{{"stream", "--port", "COM1", "--request", "--rate", "40"},
                "only with --continuous"},
        Refusal{{"stream", "--port", "COM1", "--checksum", "--no-checksum"}, "not both"},
        Refusal{{"stream", "--port", "COM1", "--ascii", "--checksum"}, "binary frames only"},
        Refusal{{"version", "--port", "COM1", "--no-reconnect"}, "does not apply here"},
        Refusal{{"read", "--port", "COM1", "extra"}, "unexpected argument 'extra'"},
        Refusal{{"reset", "--port", "COM1", "--count", "3"}, "does not apply"},
        Refusal{{"detect", "--port", "COM1"}, "does not apply"},
        Refusal{{"read", "--port", "--ascii=yes"}, "COM1 to COM4"},
        Refusal{{"read", "--port", "COM1", "--ascii=yes"}, "takes no value"},
#if defined(_WIN32)
        Refusal{{"read", "--port", "COM256"}, "COM1 to COM4"},
        Refusal{{"read", "--port", "COM05"}, "COM1 to COM4"},
        Refusal{{"read", "--port", "/dev/ttyUSB0"}, "COM1 to COM4"},
#else
        Refusal{{"read", "--port", "COM5"}, "COM1 to COM4"},
#endif
        Refusal{{"read", "--port", "ttyS0"}, "device path"},
        Refusal{{"read", "--port", "COM1", "--continuous", "--rate", "42"}, "steps of 5"},
        Refusal{{"read", "--port", "COM1", "--continuous", "--rate", "0"}, "steps of 5"},
        Refusal{{"read", "--port", "COM1", "--continuous", "--rate", "80"}, "steps of 5"},
        Refusal{{"read", "--port", "COM1", "--rate", "40"}, "only with --continuous"},
        Refusal{{"read", "--port", "COM1", "--count", "0"}, "positive whole number"},
        Refusal{{"read", "--port", "COM1", "--count", "-3"}, "positive whole number"},
        Refusal{{"read", "--port", "COM1", "--count", "3x"}, "positive whole number"},
        Refusal{{"read", "--port", "COM1", "--seconds", "-1"}, "positive number of seconds"},
        Refusal{{"read", "--port", "COM1", "--seconds", "inf"}, "positive number of seconds"},
        Refusal{{"read", "--port", "COM1", "--seconds", "0"}, "positive number of seconds"},
        Refusal{{"read", "--port", "COM1", "--count", "3", "--seconds", "1"}, "not both"},
        Refusal{{"read", "--port", "COM1", "--format", "xml"}, "csv or jsonl"},
        Refusal{{"read", "--port", "COM1", "--ascii", "--checksum"}, "binary frames only"},
        Refusal{{"stream", "--port", "COM1", "--udp", "127.0.0.1"}, "HOST:PORT"},
        Refusal{{"stream", "--port", "COM1", "--udp", "127.0.0.1:0"}, "HOST:PORT"},
        Refusal{{"stream", "--port", "COM1", "--udp", "127.0.0.1:65536"}, "HOST:PORT"},
        Refusal{{"stream", "--port", "COM1", "--udp", ":4242"}, "HOST:PORT"},
        Refusal{{"stream", "--port", "COM1", "--udp", "::1:4242"}, "HOST:PORT"},
        Refusal{{"stream", "--port", "COM1", "--format", "csv"}, "does not apply"},
        Refusal{{"ports", "--format", "csv"}, "table or jsonl"},
        Refusal{{"ports", "--system"}, "--system applies to set and unset"},
        Refusal{{"ports", "set", "COM1"}, "usage: vexlink ports set"},
        Refusal{{"ports", "unset", "COM1", "/dev/x"}, "usage: vexlink ports unset"},
        Refusal{{"ports", "set", "COM1", "/dev/x", "--format", "jsonl"}, "listing only"},
        Refusal{{"ports", "--port", "COM1"}, "does not apply"},
        Refusal{{"detect", "--all", "--save=COM5"}, "--save wants COM1 to COM4"},
        Refusal{{"detect", "--save", "COM2"}, "only with --all"},
        Refusal{{"capture", "--port", "COM1"}, "give the file to record into"},
        Refusal{{"capture", "--port", "COM1", "a", "b"}, "unexpected argument 'b'"},
        Refusal{{"capture", "f"}, "--port is required"}),
    [](const testing::TestParamInfo<Refusal>& info) {
        // Each name starts with the case's index, which keeps names unique when two argument lists
        // reduce to the same text, then adds each argument with every character that is not a
        // letter or digit turned to '_': a case at index 17 with {read, --port, COM5} gives
        // Case17_read___port_COM5.
        std::string name = "Case" + std::to_string(info.index);
        for (const std::string& arg : info.param.args) {
            name += '_';
            // The cast to unsigned char keeps isalnum defined for bytes above 127.
            for (char ch : arg) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(CommandLine, EndpointsWithNamesAndBracketedAddresses) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    // Host names and bracketed IPv6 addresses are accepted, with the brackets removed from the
    // host; a bracketed address without the colon before the port is refused.
    for (const Case& c : {Case{"127.0.0.1:4242", "127.0.0.1", 4242},
                          Case{"localhost:1", "localhost", 1}, Case{"[::1]:65535", "::1", 65535}}) {
        std::optional<Endpoint> e = parseEndpoint(c.text);
        ASSERT_TRUE(e.has_value()) << c.text;
        EXPECT_EQ(e->host, c.host);
        EXPECT_EQ(e->port, c.port);
    }
    EXPECT_FALSE(parseEndpoint("[::1]4242").has_value());
}

TEST(CommandLine, StreamPoseOptionsAndOutputs) {
    const Options plain = accepted({"stream", "--port", "COM1"});
    EXPECT_TRUE(plain.pose.center);
    EXPECT_FALSE(plain.pose.smooth);
    ASSERT_EQ(plain.outputs.size(), 1u);
    EXPECT_EQ(plain.outputs[0], (OutputSpec{OutputKind::Opentrack, {"127.0.0.1", 4242}}));

    const Options o = accepted({"stream", "--port", "COM1", "--no-center", "--invert", "yaw,roll",
                                "--offset", "pitch=-7.5", "--offset=yaw=10", "--filter", "smooth",
                                "--output", "flightgear", "--output", "opentrack:[::1]:5000",
                                "--output", "joystick", "--udp", "10.0.0.2:4243"});
    EXPECT_FALSE(o.pose.center);
    EXPECT_TRUE(o.pose.smooth);
    // The axis arrays run yaw, pitch, roll: --invert yaw,roll sets indexes 0 and 2, and --offset
    // pitch=-7.5 with yaw=10 gives {10, -7.5, 0}.
    EXPECT_EQ(o.pose.invert, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(o.pose.offset, (std::array<double, 3>{10, -7.5, 0}));
    const std::vector<OutputSpec> outputs = {
        {OutputKind::FlightGear, {"127.0.0.1", 5542}},
        {OutputKind::Opentrack, {"::1", 5000}},
        {OutputKind::Joystick, {"", 0}},
        {OutputKind::Opentrack, {"10.0.0.2", 4243}},
    };
    // Each expected output is looked up rather than compared in order, then the count rules out
    // extras, so the check does not depend on the order of the outputs.
    for (const OutputSpec& want : outputs)
        EXPECT_NE(std::find(o.outputs.begin(), o.outputs.end(), want), o.outputs.end())
            << want.endpoint.host << ":" << want.endpoint.port;
    EXPECT_EQ(o.outputs.size(), outputs.size());
    // center needs no --port.
    EXPECT_EQ(accepted({"center"}).subcommand, Subcommand::Center);
    EXPECT_EQ(accepted({"center", "--port", "com2"}).port, "COM2");

    // Each is refused: an unknown output kind or filter, an endpoint on joystick, an endpoint with
    // no port, an unknown or empty axis, an offset without '=', outside -180 to 180 or with
    // trailing letters, and joystick given twice.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--output", "xplane"}, {"--output", "joystick:1.2.3.4:5"},
          {"--output", "flightgear:host"}, {"--invert", "yaw,up"}, {"--invert", ""},
          {"--offset", "yaw"}, {"--offset", "yaw=200"}, {"--offset", "tilt=3"},
          {"--offset", "yaw=3x"}, {"--filter", "kalman"}, {"--output", "joystick", "--output", "joystick"}}) {
        std::vector<std::string> args = {"stream", "--port", "COM1"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_TRUE(std::holds_alternative<UsageError>(parse(args))) << testing::PrintToString(bad);
    }
    // --no-center is one of stream's pose options; read refuses it.
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse({"read", "--port", "COM1", "--no-center"})));
}


// The response per axis: each value goes to the library's parser in the order given; the file's
// lines count as well, a curve or gain on the command line replacing every curve of the file.
TEST(CommandLine, ResponseOptionsFromTheLineAndTheFile) {
    using vexlink::CurvePoint;
    const Options o = accepted({"stream", "--port", "COM1", "--deadzone", "yaw=2", "--deadzone=pitch=1.5",
                                "--curve", "yaw=10:20,30:90", "--gain", "pitch=2", "--disable", "roll",
                                "--deadzone", "yaw=3"});
    // Yaw's dead zone was given twice, 2 then 3, and the later value wins; index 0 is yaw, 1
    // pitch, 2 roll.
    EXPECT_EQ(o.pose.response[0].deadZone, 3);
    EXPECT_EQ(o.pose.response[0].curve, (std::vector<CurvePoint>{{10, 20}, {30, 90}}));
    EXPECT_EQ(o.pose.response[1].deadZone, 1.5);
    // --gain pitch=2 is stored as the one-point curve {1, 2}.
    EXPECT_EQ(o.pose.response[1].curve, (std::vector<CurvePoint>{{1, 2}}));
    EXPECT_TRUE(o.pose.response[2].disabled);
    EXPECT_FALSE(o.pose.response[0].disabled);

    const char* file = "deadzone = yaw=2\ncurve = yaw=30:90\ngain = pitch=3\ndisable = roll\n";
    const Options fromFile = accepted({"capture", "--port", "COM1", "f"}, file);
    EXPECT_EQ(fromFile.pose.response[0].deadZone, 2);
    EXPECT_EQ(fromFile.pose.response[0].curve, (std::vector<CurvePoint>{{30, 90}}));
    EXPECT_EQ(fromFile.pose.response[1].curve, (std::vector<CurvePoint>{{1, 3}}));
    EXPECT_TRUE(fromFile.pose.response[2].disabled);
    // Any curve or gain on the command line clears the file's curves: the file's yaw curve and
    // pitch gain are gone, roll gets {1, 2}, and the file's dead zone stays.
    const Options over = accepted({"stream", "--port", "COM1", "--gain", "roll=2"}, file);
    EXPECT_EQ(over.pose.response[0].deadZone, 2);
    EXPECT_TRUE(over.pose.response[0].curve.empty());
    EXPECT_TRUE(over.pose.response[1].curve.empty());
    EXPECT_EQ(over.pose.response[2].curve, (std::vector<CurvePoint>{{1, 2}}));

    // Refused, naming the option as given (and the file's line), with the library's reason.
    struct Case {
        std::vector<std::string> args;
        const char* file;
        const char* start;  // the message begins so
        const char* reason; // and holds this
    };
    const Case cases[] = {
        {{"--deadzone", "yaw=-2"}, "", "--deadzone wants AXIS=DEGREES, not 'yaw=-2'", "negative"},
        {{"--deadzone", "pan=2"}, "", "--deadzone wants AXIS=DEGREES, not 'pan=2'", "pan"},
        {{"--curve", "yaw=30:90,10:20"}, "", "--curve wants AXIS=IN:OUT[,IN:OUT...], not", "increase"},
        {{"--curve", "yaw=30"}, "", "--curve wants", "IN:OUT"},
        {{"--gain", "pitch=2x"}, "", "--gain wants AXIS=G, not 'pitch=2x'", "2x"},
        {{"--disable", "yaw,tilt"}, "", "--disable wants a comma list of yaw, pitch and roll", "tilt"},
        {{}, "filter = smooth\ncurve = roll=5:1,4:2\n", "stream.conf:2: 'curve' wants", "increase"},
    };
    // Each message must start with the option as given, or with the file name and line, and hold
    // the library's reason anywhere in it.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"stream", "--port", "COM1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ParseResult r = parseCommandLine(args, {"stream.conf", c.file});
        const UsageError* e = std::get_if<UsageError>(&r);
        ASSERT_NE(e, nullptr) << c.start;
        EXPECT_EQ(e->message.rfind(c.start, 0), 0u) << e->message;
        EXPECT_NE(e->message.find(c.reason), std::string::npos) << e->message;
    }
}

// stream.conf: its lines are stream's options, the command line wins option by option, and a
// line that cannot be used is named with the file's own spelling.
TEST(StreamConfig, LinesBecomeOptionsAndTheCommandLineWins) {
    struct Case {
        std::vector<std::string> args;
        const char* file;
        std::function<void(const Options&)> check;
    };
    // The cases cover comments after values, blank and indented lines, tabs, CRLF endings, and
    // key=value with or without spaces; outputs keep the file's order.
    const Case cases[] = {
        {{"stream"}, "# head tracking\n\nport = COM3 #x\n  no-center\t# raw\nfilter = smooth # less jitter\r\n"
                     "output=flightgear\noutput = opentrack:127.0.0.1:5000 # 2nd\n",
         [](const Options& o) {
             EXPECT_EQ(o.port, "COM3");
             EXPECT_FALSE(o.pose.center);
             EXPECT_TRUE(o.pose.smooth);
             EXPECT_EQ(o.outputs, (std::vector<OutputSpec>{{OutputKind::FlightGear, {"127.0.0.1", 5542}},
                                                           {OutputKind::Opentrack, {"127.0.0.1", 5000}}}));
         }},
        // A '#' inside a word is no comment.
        {{"stream"}, "port = " HASH_PATH " # the adapter\n",
         [](const Options& o) { EXPECT_EQ(o.port, HASH_PATH); }},
        // The command line's port and destination replace the file's; the rest of the file stays.
        {{"stream", "--port", "COM1", "--udp", "127.0.0.1:9"},
         "port = COM3\nfilter = smooth\noutput = flightgear\noutput = joystick\n",
         [](const Options& o) {
             // --udp on the command line replaces every output of the file, the joystick included,
             // while the file's filter stays.
             EXPECT_EQ(o.port, "COM1");
             EXPECT_EQ(o.outputs, (std::vector<OutputSpec>{{OutputKind::Opentrack, {"127.0.0.1", 9}}}));
             EXPECT_TRUE(o.pose.smooth);
         }},
        // Every flag the file sets, the command line can undo.
        {{"stream", "--port", "COM1", "--center", "--reconnect", "--no-ascii", "--continuous", "--checksum"},
         "no-center\nno-reconnect\nascii\nrequest\nno-checksum\n",
         [](const Options& o) {
             // Each no-, request and ascii line of the file is undone by its opposite flag on the
             // command line.
             EXPECT_TRUE(o.pose.center);
             EXPECT_TRUE(o.reconnect);
             EXPECT_FALSE(o.modes.ascii);
             EXPECT_TRUE(o.modes.continuous);
             EXPECT_TRUE(o.modes.checksum);
         }},
        {{"stream", "--port", "COM1", "--no-checksum", "--request"}, "checksum\ncontinuous\n",
         [](const Options& o) {
             // The reverse holds too: --no-checksum and --request undo checksum and continuous
             // from the file.
             EXPECT_FALSE(o.modes.checksum);
             EXPECT_FALSE(o.modes.continuous);
         }},
        // --count and --seconds exclude each other: one on the command line drops the other.
        {{"capture", "--port", "COM1", "--seconds", "5", "f"}, "count = 100\ninvert = yaw\n",
         [](const Options& o) {
             // The file's count gives way to --seconds on the command line instead of both being
             // refused, and the file's invert still applies.
             EXPECT_FALSE(o.limit.count);
             EXPECT_EQ(o.limit.seconds, 5.0);
             EXPECT_EQ(o.pose.invert, (std::array<bool, 3>{true, false, false}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        c.check(accepted(c.args, c.file));
    }
}

TEST(StreamConfig, RefusalsNameTheLineAndTheFilesSpelling) {
    struct Case {
        const char* file;
        std::vector<std::string> args;
        const char* message;  // the whole message
    };
    // Messages are compared whole; a fault on one line names stream.conf and the line number,
    // counting blank and comment lines.
    const std::vector<std::string> stream = {"stream", "--port", "COM1"};
    const Case cases[] = {
        {"no-center\nfly = high\n", stream, "stream.conf:2: 'fly' is not an option of stream"},
        {"format = csv\n", stream, "stream.conf:1: 'format' is not an option of stream"},
        {"filter\n", stream, "stream.conf:1: 'filter' wants a value: filter = VALUE"},
        {"no-center = yes\n", stream, "stream.conf:1: 'no-center' takes no value"},
        {"# pose\nfilter = fancy # comment\n", stream,
         "stream.conf:2: 'filter' wants none or smooth, not 'fancy'"},
        {"\n\ninvert =\ncount = 2\n", stream,
         "stream.conf:3: 'invert' wants a comma list of yaw, pitch and roll, not an empty value"},
        {"rate = 40\nrate = 42\n", stream, "stream.conf:2: 'rate' wants 5 to 75 in steps of 5, not '42'"},
        {"offset = yaw=5\noffset = tilt=3\n", stream,
         "stream.conf:2: 'offset' wants AXIS=DEGREES (yaw, pitch or roll; -180 to 180), not 'tilt=3'"},
        // Options fine one by one that do not go together: the file's, without a line.
        {"count = 3\nseconds = 2\n", stream, "stream.conf: give --count or --seconds, not both"},
        // The command line's own faults are its own.
        {"filter = smooth\n", {"stream", "--speed", "9"}, "--speed wants 9600 or 19200, not '9'"},
        {"filter = smooth\n", {"stream"}, "--port is required"},
    };
    for (const Case& c : cases) {
        const ParseResult r = parseCommandLine(c.args, {"stream.conf", c.file});
        const UsageError* e = std::get_if<UsageError>(&r);
        ASSERT_NE(e, nullptr) << c.file;
        EXPECT_EQ(e->message, c.message);
    }
}

// An empty value is refused as empty, never taken from the next word.
TEST(CommandLine, AnEmptyValueIsRefusedAsEmpty) {
    // The same message comes for a separate empty word and for --invert=, so --count is never
    // taken as invert's value.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"stream", "--port", "COM1", "--invert", "", "--count", "2"},
          {"stream", "--port", "COM1", "--invert=", "--count", "2"}}) {
        const ParseResult r = parse(args);
        const UsageError* e = std::get_if<UsageError>(&r);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->message, "--invert wants a comma list of yaw, pitch and roll, not an empty value");
    }
}
