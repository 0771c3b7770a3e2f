/*
 * Builds every help text the command line prints: the program-wide usage, the version line and one
 * usage text per subcommand. The option descriptions shared by several subcommands live once in
 * the constants below, and the per-subcommand texts splice them in, so an option such as --port or
 * --count reads the same wherever it appears. The port text is chosen at compile time for the
 * platform. Every function returns a fresh std::string and keeps no state, so callers may use them
 * in any order.
 */
#include "Help.h"

namespace vexlink_cli {

namespace {

#if defined(_WIN32)
// Windows form of the --port description; in the C++ source "\\\\.\\" prints as \\.\, the prefix
// of a device path. Version, reset, read and stream all splice this text in.
constexpr char kPortHelp[] =
    "  --port P          COMn, as Windows numbers the ports (COM1 to COM4 for detect),\n"
    "                    or a \\\\.\\ device path\n";
#else
// Non-Windows form of the --port description, with the same name as the Windows one so that each
// use compiles unchanged. It lists the same lookup order that the ports help text spells out.
constexpr char kPortHelp[] =
    "  --port P          COM1 to COM4 (as 'vexlink ports' shows them: VEXLINK_COMn, else\n"
    "                    the port map, else /dev/ttyS0..3) or an absolute device path\n";
#endif

// Spliced in by read only. Stream writes its own --speed line, because there the default is 19200
// with a fallback to 9600, not 9600.
constexpr char kSpeedHelp[] = "  --speed B         line speed: 9600 (default) or 19200 bit/s\n";

// Shared by read and stream, which end under the same conditions; capture points the reader to
// stream's help instead of repeating it.
constexpr char kLimitHelp[] =
    "  --count N         stop after N samples, failed ones included\n"
    "  --seconds S       stop after S seconds\n"
    "Without --count or --seconds it runs until Ctrl-C, SIGTERM or SIGHUP. On every end (a\n"
    "signal, a closed output pipe, a failure) the tracker is put back to upon-request\n"
    "sampling and the port is closed with its reset byte.\n";

// Always appended directly after kLimitHelp in read and stream, so it reads as the closing
// paragraph of the sampling description.
constexpr char kContinuousHelp[] =
    "Continuous sampling reads the stream as it comes and hands out each frame the moment\n"
    "its last byte arrives; --rate sets the tracker's pace for ASCII frames too. A frame\n"
    "that did not come whole is 'malformed'.\n";

// Read's frame and sampling flags with read's defaults: binary, no checksum, one request per
// sample, rate 40. Stream writes its own list, since its defaults are the opposite (checksum on,
// continuous at 75) and its flags turn things off.
constexpr char kModeHelp[] =
    "  --ascii           ASCII frames (default: binary frames)\n"
    "  --checksum        binary frames carry a checksum byte, and it is checked\n"
    "  --continuous      the tracker streams samples (default: one request per sample)\n"
    "  --rate N          samples per second when continuous: 5 to 75 in steps of 5 (40)\n";

}  // namespace

// One string literal: the compiler joins the adjacent pieces, so no concatenation happens at run
// time. It also serves as subcommandHelp's fallback.
std::string programHelp() {
    return "usage: vexlink <subcommand> [options]\n"
           "\n"
           "Talks to a Korvisor orientation tracker on a serial port.\n"
           "\n"
           "subcommands:\n"
           "  detect    find the tracker on COM1 to COM4 and print its port and version\n"
           "  version   print the version of the tracker on one port\n"
           "  read      print samples as CSV or JSON lines\n"
           "  stream    send samples as UDP pose datagrams (opentrack \"UDP over network\")\n"
           "  capture   stream, recording every byte both ways in a file for a problem report\n"
           "  reset     hard-reset the tracker on one port\n"
           "  ports     list the serial devices and the COM map; set or unset a COM name\n"
           "  center    recenter the running stream (straight ahead is where you look now)\n"
           "  pause     toggle the running stream between tracking and held\n"
           "\n"
           "'vexlink <subcommand> --help' describes each one; 'vexlink --version' prints the\n"
           "program's version. Exit status: 0 success, 1 failure,\n"
           "2 a command line that cannot be used.\n";
}

// VEXLINK_PROGRAM_VERSION comes from outside this file. Wrapping the first piece in std::string
// makes each + a string append, so the macro need only yield something a std::string can be
// appended with, such as a literal.
std::string programVersion() { return std::string("vexlink ") + VEXLINK_PROGRAM_VERSION + "\n"; }

// Each case returns the whole text for that subcommand; no case falls through to the next.
std::string subcommandHelp(Subcommand subcommand) {
    // Leaving out a default label lets the compiler's switch warnings point out an enumerator that
    // was added without a help text.
    switch (subcommand) {
    case Subcommand::Detect:
        // A plain literal converted to std::string on return; detect names no port option, so it
        // splices in no shared fragment.
        return "usage: vexlink detect [--all [--save [COMn]]]\n"
               "\n"
               "Probes COM1, COM2, COM3 and COM4 in turn and prints the first port on which a\n"
               "tracker answers, with its version, as 'COMn version TEXT'. Exits with status 1\n"
               "when none answers.\n"
               "\n"
               "  --all             try every serial device that 'vexlink ports' lists instead,\n"
               "                    except the system console and devices another program\n"
               "                    holds, and print one line for each: 'PATH version TEXT',\n"
               "                    'PATH no tracker' or 'PATH skipped: REASON'. It sends the\n"
               "                    identification bytes to each device it tries.\n"
               "  --save [COMn]     map the first tracker found in your port map, to COMn or\n"
               "                    to the first COM name that names no device yet\n";
    case Subcommand::Version:
        // The std::string(...) around the first literal is needed: "..." + kPortHelp would try to
        // add two character arrays, which does not compile. With a std::string on the left, each +
        // appends.
        return std::string(
                   "usage: vexlink version --port P\n"
                   "\n"
                   "Identifies the tracker on port P and prints its version text.\n"
                   "\n") +
               kPortHelp;
    case Subcommand::Read:
        // Order of the pieces: port, format, frame modes, speed, limits, continuous sampling, then
        // read's own lines about a lost tracker and exit status. Moving a fragment reorders the
        // printed help.
        return std::string(
                   "usage: vexlink read --port P [--ascii] [--checksum] [--continuous [--rate N]]\n"
                   "                    [--count N | --seconds S] [--format csv|jsonl]\n"
                   "\n"
                   "Sets the tracker's modes and prints one line per sample: the time in seconds\n"
                   "since sampling began (monotonic clock), pitch, yaw and roll in whole degrees\n"
                   "and the verdict: 'good', 'checksum error' or 'short frame'. A failed sample "
                   "has\n"
                   "no angles (empty CSV fields, JSON null). CSV output starts with a header "
                   "line.\n"
                   "A summary goes to standard error at the end.\n"
                   "\n") +
               kPortHelp + "  --format F        csv (default) or jsonl\n" + kModeHelp + kSpeedHelp +
               kLimitHelp + kContinuousHelp +
               "After 3 seconds without a good sample the tracker counts as lost, and a device\n"
               "that goes away ends the command at once (status 1). Status 1 also when no\n"
               "sample was good.\n";
    case Subcommand::Stream:
        // Stream splices in only kPortHelp, kLimitHelp and kContinuousHelp; its mode, speed and
        // pose lines are written out here because their defaults and negating flags differ from
        // read's.
        return std::string(
                   "usage: vexlink stream --port P [--output KIND[:HOST:PORT]]... [--udp HOST:PORT]\n"
                   "                      [--no-center] [--invert AXES] [--offset AXIS=DEGREES]...\n"
                   "                      [--filter none|smooth] [--deadzone AXIS=DEGREES]...\n"
                   "                      [--curve AXIS=IN:OUT[,IN:OUT...]]... [--gain AXIS=G]...\n"
                   "                      [--disable AXES] [--ascii] [--no-checksum]\n"
                   "                      [--request | --rate N] [--speed B] [--no-reconnect]\n"
                   "                      [--count N | --seconds S]\n"
                   "\n"
                   "Sends every good sample as a pose to head-tracking programs. A summary goes to\n"
                   "standard error at the end.\n"
                   "\n") +
               kPortHelp +
               "  --output KIND     where poses go; repeatable (default: opentrack):\n"
               "      opentrack[:HOST:PORT]   opentrack's \"UDP over network\" datagram, six\n"
               "                    little-endian doubles x, y, z (0), yaw, pitch, roll, to\n"
               "                    127.0.0.1:4242 unless given; X-Plane's head-tracking plugins\n"
               "                    read it too\n"
               "      flightgear[:HOST:PORT]  FlightGear's generic protocol, 52 bytes (x, y, z,\n"
               "                    heading, pitch, roll as doubles, an int32 status), to\n"
               "                    127.0.0.1:5542 unless given\n"
               "      joystick      a virtual joystick \"Vexlink head tracker\" (Linux, uinput):\n"
               "                    yaw, pitch, roll on the RX, RY, RZ axes, +-180 degrees\n"
               "  --udp HOST:PORT   short for --output opentrack:HOST:PORT; [ADDR]:PORT for IPv6\n"
               "Poses: each angle in degrees, -180..180. The first good sample is straight ahead\n"
               "(0, 0, 0) unless --no-center; SIGUSR1 or 'vexlink center' recenters from the next\n"
               "sample.\n"
               "  --no-center       send the tracker's own angles: each a as ((a + 180) mod 360)\n"
               "                    - 180, so yaw 0..359 and 360..719 give the same direction\n"
               "  --invert AXES     change the sign of these axes: a comma list of yaw, pitch, roll\n"
               "  --offset AXIS=DEGREES  add to an axis after centering and inverting; repeatable\n"
               "  --filter F        none (default: whole degrees) or smooth (an adaptive low-lag\n"
               "                    filter giving sub-degree poses)\n"
               "Response per axis, last (after the filter); each repeatable, AXIS is yaw, pitch\n"
               "or roll:\n"
               "  --deadzone AXIS=DEGREES  within +-DEGREES the axis reads 0; beyond, it starts\n"
               "                    again from 0 (|a| - DEGREES), so there is no jump\n"
               "  --curve AXIS=IN:OUT[,IN:OUT...]  head angle IN gives OUT, straight lines\n"
               "                    between the points (from 0:0, IN increasing), mirrored for\n"
               "                    negative angles; past the last point its slope goes on;\n"
               "                    clamped to +-180\n"
               "  --gain AXIS=G     short for --curve AXIS=1:G\n"
               "  --disable AXES    these axes always read 0: a comma list of yaw, pitch, roll\n"
               "Defaults for head tracking: continuous sampling at 75 samples/s, binary frames\n"
               "with checksum, 19200 bit/s (9600 when the tracker does not answer at 19200).\n"
               "These change them:\n"
               "  --ascii           ASCII frames (no checksum)\n"
               "  --no-checksum     binary frames without checksum byte\n"
               "  --request         one request per sample instead of continuous sampling\n"
               "  --rate N          samples per second: 5 to 75 in steps of 5 (75)\n"
               "  --speed B         9600, or 19200 (the default, with the fallback)\n"
               "  --no-reconnect    end when the tracker goes away (default: wait for it)\n" +
               kLimitHelp + kContinuousHelp +
               "When the device goes away (an adapter unplugged) or sends no good sample for 3\n"
               "seconds (the tracker switched off), stream says so on standard error, tries the\n"
               "same port every half second, identifies the tracker, sets its modes again and\n"
               "goes on. A device absent, busy or silent at start is waited for the same way.\n"
               "With --no-reconnect it ends instead (status 1).\n"
               "\n"
               "Options also come from $XDG_CONFIG_HOME/vexlink/stream.conf (~/.config/vexlink/\n"
               "stream.conf): one long option a line without its dashes, 'name = value' or a\n"
               "bare flag such as 'no-center'; '#' at the start of a line or after a blank\n"
               "starts a comment. The command line wins, option by option; each flag above has\n"
               "an opposite that undoes the file's: --center, --no-ascii, --checksum,\n"
               "--continuous, --reconnect.\n";
    case Subcommand::Capture:
        // Capture takes stream's options but does not repeat them; it describes only the file
        // format and refers to stream's help.
        return "usage: vexlink capture --port P [--seconds S | --count N] [stream options] FILE\n"
               "\n"
               "Runs a stream exactly as 'vexlink stream' does (the same options, defaults and\n"
               "configuration file) and records in FILE every byte sent to and read from the\n"
               "tracker, with its time, for a problem report. Stop it with Ctrl-C, or give\n"
               "--seconds or --count. Each line of FILE after its header 'vexlink-capture 1\n"
               "9600' (format version, line speed when the port opens) is one read or write:\n"
               "seconds on the monotonic clock, 'host' or 'tracker' (who sent the bytes) and\n"
               "the bytes in hex; '#' starts a comment. korvisor-sim --replay FILE plays the\n"
               "tracker's side back. Status 1 also when FILE could not be written.\n"
               "See 'vexlink stream --help' for the options.\n";
    case Subcommand::Center:
        // The text differs from pause's only in its verb and description; the --port line is the
        // same and optional, unlike the shared kPortHelp, which describes a required port.
        return "usage: vexlink center [--port P]\n"
               "\n"
               "Recenters the streams this user runs ('vexlink stream'): from their next sample,\n"
               "straight ahead is where the tracker points now. Each stream listens on a socket\n"
               "in $XDG_RUNTIME_DIR/vexlink/. Prints one line for each stream recentered; exits\n"
               "with status 1 when none runs.\n"
               "\n"
               "  --port P          only the stream on port P, named as it was given to stream\n";
    case Subcommand::Pause:
        // Same --port wording as center; keep the two in step when either changes.
        return "usage: vexlink pause [--port P]\n"
               "\n"
               "Toggles the streams this user runs between tracking and held: held, a stream\n"
               "keeps sending the pose of the moment it was held, so the view stays where it is\n"
               "(to read an instrument); paused again, it tracks again. SIGUSR2 does the same.\n"
               "Prints for each stream the state it left it in ('the stream on COM3 is held');\n"
               "exits with status 1 when none runs.\n"
               "\n"
               "  --port P          only the stream on port P, named as it was given to stream\n";
    case Subcommand::Ports:
        // Ports takes COM names and paths as positional words after set or unset, so it uses no
        // kPortHelp. Its three usage lines match the three forms the command line accepts.
        return "usage: vexlink ports [--format table|jsonl]\n"
               "       vexlink ports set COMn PATH [--system]\n"
               "       vexlink ports unset COMn [--system]\n"
               "\n"
               "Without arguments, lists the serial devices present (USB adapters under their\n"
               "/dev/serial/by-id names, ttyUSB, ttyACM, and the ttyS ports with a UART) with\n"
               "driver, USB ids and names, whether each is the system console and which COM\n"
               "name maps to it; then COM1 to COM4, each with its device and where that came\n"
               "from. --format jsonl writes one JSON object a line instead: the devices\n"
               "(\"kind\":\"device\"), then the COM names (\"kind\":\"com\").\n"
               "\n"
               "COM names resolve, first match wins: the variable VEXLINK_COMn (empty: no\n"
               "port); your map, $XDG_CONFIG_HOME/vexlink/ports.conf (~/.config/vexlink/\n"
               "ports.conf); the system map, /etc/vexlink/ports.conf; /dev/ttyS0 to /dev/ttyS3.\n"
               "\n"
               "'set' maps COMn to PATH in your map (a serial device; a /dev/ttyUSBn or\n"
               "/dev/ttyACMn is stored under its /dev/serial/by-id name when it has one, which\n"
               "stays the same when the adapter is plugged in again). 'unset' removes the\n"
               "mapping. --system edits /etc/vexlink/ports.conf instead (root only).\n";
    case Subcommand::Reset:
        // Built like version's text: a heading and then the shared port description, with the same
        // std::string wrap so the + appends.
        return std::string(
                   "usage: vexlink reset --port P\n"
                   "\n"
                   "Hard-resets the tracker on port P with its reset command, then closes the\n"
                   "port. Prints 'COMn: reset' (or the device path) when done.\n"
                   "\n") +
               kPortHelp;
    }
    // Reached only when subcommand holds a value that no case names, such as an integer cast to
    // the enum. Returning the program help here also keeps control from falling off the end of a
    // function that must return a value.
    return programHelp();
}

}  // namespace vexlink_cli
