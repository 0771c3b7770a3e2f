// The vexlink program's command line: which subcommand, on which port, with which modes and
// limits. Parsing is pure (no port, no socket) so that every rule can be tested on its own.
#pragma once

#include "Endpoint.h"

#include <vexlink/Pose.h>

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vexlink_cli {

enum class Subcommand { Detect, Version, Read, Stream, Capture, Reset, Ports, Center, Pause };

// stream and capture: a streaming session (capture also records its bytes).
inline bool streams(Subcommand s) { return s == Subcommand::Stream || s == Subcommand::Capture; }

// Table is the ports listing's own default; read writes CSV or JSON lines.
enum class OutputFormat { Csv, Jsonl, Table };

// What `vexlink ports` does: list the devices and the COM map, or change one mapping.
enum class PortsAction { List, Set, Unset };

struct PortsRequest {
    PortsAction action = PortsAction::List;
    int com = 0;          // 1..4 for set and unset
    std::string path;     // set: the device path
    bool system = false;  // --system: the system's map instead of the user's
};

// `vexlink detect --all [--save [COMn]]`.
struct DetectRequest {
    bool all = false;   // try every serial device present instead of COM1..COM4
    bool save = false;  // map the first tracker found
    int saveAs = 0;     // to this COM number; 0: the first free one
};

// How the tracker is to send its samples.
struct SampleModes {
    bool ascii = false;       // ASCII frames instead of binary
    bool checksum = false;    // binary frames carry a checksum byte
    bool continuous = false;  // the tracker streams instead of answering each request
    int rate = 40;            // samples per second in continuous mode: 5..75, a multiple of 5
    int speed = 9600;         // line speed: 9600 (as the port is opened) or 19200
};

// When a read or stream ends (besides Ctrl-C or SIGTERM). Neither set: run until stopped.
struct SampleLimit {
    std::optional<long> count;      // this many samples, failed ones included
    std::optional<double> seconds;  // this long, on the monotonic clock
};

// Where stream sends its poses.
enum class OutputKind { Opentrack, FlightGear, Joystick };
struct OutputSpec {
    OutputKind kind = OutputKind::Opentrack;
    Endpoint endpoint;  // UDP outputs: 127.0.0.1 and 4242 (opentrack) or 5542 (FlightGear)
    bool operator==(const OutputSpec& o) const {
        return kind == o.kind && endpoint.host == o.endpoint.host && endpoint.port == o.endpoint.port;
    }
};

// What stream does to each good sample before it goes out: by axis yaw, pitch, roll.
struct PoseOptions {
    bool center = true;          // the first good sample is straight ahead
    std::array<bool, 3> invert{};
    std::array<double, 3> offset{};
    bool smooth = false;         // --filter smooth
    // --deadzone, --curve, --gain, --disable, by axis: as the library's ApplyResponseOption
    // took them (checked there and by CheckPoseSettings).
    std::array<vexlink::AxisResponse, 3> response{};
};

struct Options {
    Subcommand subcommand = Subcommand::Detect;
    std::string port;  // "COM1".."COM4" (upper case) or an absolute device path; on Windows
                       // "COMn" or a \\.\ device path
    SampleModes modes;
    SampleLimit limit;
    OutputFormat format = OutputFormat::Csv;
    Endpoint udp;
    std::vector<OutputSpec> outputs;  // stream: at least one (opentrack to udp by default)
    PoseOptions pose;
    bool reconnect = true;  // stream: wait for a tracker that went away to come back
    PortsRequest ports;
    DetectRequest detect;
    std::string captureFile;  // capture: where the recording goes
};

// What the command line asks for: run a subcommand, print a help text, or fail with a reason.
struct ShowHelp {
    std::string text;
};
struct UsageError {
    std::string message;                   // one line, without program or subcommand name
    std::optional<Subcommand> subcommand;  // the subcommand it concerns, once known
};
using ParseResult = std::variant<Options, ShowHelp, UsageError>;

// The stream's configuration file, $XDG_CONFIG_HOME/vexlink/stream.conf (~/.config/...), as
// read: one long option of stream a line without its dashes, "name = value" or a bare flag
// ("no-center"); '#' starts a comment (at the start of a line or after a blank). Reasons for
// refusing a line begin "PATH:LINE: " and name the option as the file spells it.
struct ConfigFile {
    std::string path;
    std::string text;
};

// args excludes the program name. config: for stream and capture, the configuration file; the
// command line wins over it option by option (a flag given either way, --udp and --output over
// the file's destinations, --count over the file's --seconds and the other way round).
ParseResult parseCommandLine(const std::vector<std::string>& args, const ConfigFile& config = {});

// The file's path from the environment; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string streamConfigPath();

const char* subcommandName(Subcommand subcommand);

// Strict number and endpoint parsers, shared with nothing else but exposed for tests.
std::optional<long> parsePositiveCount(const std::string& text);
std::optional<double> parsePositiveSeconds(const std::string& text);
std::optional<Endpoint> parseEndpoint(const std::string& text);
// "opentrack", "opentrack:HOST:PORT", "flightgear[:HOST:PORT]", "joystick".
std::optional<OutputSpec> parseOutput(const std::string& text);

}  // namespace vexlink_cli
