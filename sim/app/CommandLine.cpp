/*
 * Turns argv into a CommandLine in one pass. Each option fills a field of cl or cl.options, and
 * small converters check its value; every bad value is reported by throwing std::invalid_argument
 * through bad(). Everything after "--" becomes the program to run. Checks that involve several
 * options run only after the loop, once all options have been seen, and they are skipped when
 * --help or --version was asked for.
 */
#include "CommandLine.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace korvisor {

// The text printed for --help. The ranges it gives for --pose, --adapter-latency, --com and
// --tracker-version are the ones the parser below enforces.
const char kUsage[] =
    "Usage: korvisor-sim [options] [--com N -- PROGRAM [ARGS...]]\n"
    "Plays a Korvisor tracker on a pseudo-terminal. Prints the device path, then runs until\n"
    "SIGINT, SIGTERM or SIGHUP. With --com N, runs PROGRAM with VEXLINK_COMN set to the device\n"
    "(the other VEXLINK_COMx, unless already set, name paths that do not exist), passes those\n"
    "signals on to it and exits with PROGRAM's status.\n"
    "\n"
    "Options:\n"
    "  --link PATH            make PATH a symbolic link to the device (removed on exit);\n"
    "                         PATH must not exist yet\n"
    "  --tracker-version TEXT the reply to 'V' (up to 5 bytes; default 1.02); the older\n"
    "                         spelling --version TEXT still works\n"
    "  --pose P,Y,R           a fixed pose in whole degrees (pitch -90..269, yaw 0..719,\n"
    "                         roll -90..269); default a smoothly moving head\n"
    "  --speed 9600|19200     the tracker's line speed at power-on (default 9600)\n"
    "  --port-speed 9600|19200  the port's speed before a host opens it (default: --speed)\n"
"  --adapter-latency MS   hand bytes to the host as a USB adapter does: in packets\n"
    "                         every MS ms (1..255), or at once when 62 are held\n"
    "  --log FILE             log every byte received: time, byte, host speed, judgement;\n"
    "                         and the end of every frame sent (frame-end); a FIFO needs\n"
    "                         its reader started first\n"
    "  --control FIFO         read requests from FIFO (one a line) while running:\n"
    "                         'faults [garbage] [drop N] [bad-checksum N] [silent]'\n"
    "                         sets the faults from then on (none without words);\n"
    "                         'vanish' and 'come-back' play an unplug and a return\n"
    "  --com N                1..4: run PROGRAM (after --) against the tracker as COMN\n"
    "  --replay FILE          play back the tracker of a capture ('vexlink capture'): each\n"
    "                         reply after the command that drew it, a stream at its\n"
    "                         recorded pace; only --link and --com go with it\n"
    "  --help                 show this text\n"
    "  --version              print the program's version\n"
    "Faults:\n"
    "  --garbage              stray bytes (never 0xFF or 'Y') before every frame\n"
    "  --bad-checksum N       every N-th checksummed frame carries a wrong checksum\n"
    "  --drop N               every N-th byte sent is lost\n"
    "  --silent               answer nothing\n"
    "  --id-reply TEXT        reply TEXT to 'X' instead of KHX\n"
    "  --refuse-19200         ignore the switch to 19200 bit/s ('K'), as a 9600-only tracker\n"
    "  --vanish-after SECONDS the device disappears (the host sees a hang-up)\n"
    "  --come-back-after SECONDS  with --vanish-after: a new device appears this long after\n";

namespace {

// Every parse error goes through here, so main catches one exception type and prints its message
// with a hint to --help.
[[noreturn]] void bad(const std::string& message) { throw std::invalid_argument(message); }

// Accepts only text that is wholly one decimal integer. from_chars stops at the first non-digit,
// so "12x" leaves end short of the text's end and is refused. A leading '+' is refused too, and a
// value beyond int's range sets an error code.
int toInt(std::string_view text, const std::string& what) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        bad(what + ": not a whole number: " + std::string(text));
    return v;
}

// stod reads as much as forms a number, so used must cover the whole text: "2.5" gives 2.5, but
// "2.5s" stops after 3 of 4 characters and is refused. A throw sets used to 0, which fails the
// same check. !(v > 0) also refuses NaN.
double toSeconds(const std::string& text, const std::string& what) {
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || !(v > 0) || v > 1e6)
        bad(what + ": not a positive number of seconds: " + text);
    return v;
}

int toSpeed(const std::string& text, const std::string& what) {
    const int v = toInt(text, what);
    if (v != 9600 && v != 19200) bad(what + " must be 9600 or 19200");
    return v;
}

// The first two pieces must each end at a comma and the third must not. So "10,20" fails at the
// second piece, and "1,2,3,4" fails at the third. "10,400,-5" passes as pitch 10, yaw 400, roll
// -5.
Pose toPose(const std::string& text) {
    int v[3];
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        const auto comma = rest.find(',');
        if ((i < 2) != (comma != std::string_view::npos)) bad("--pose wants P,Y,R: " + text);
        v[i] = toInt(rest.substr(0, comma), "--pose");
        rest = i < 2 ? rest.substr(comma + 1) : std::string_view();
    }
    const Pose p{v[0], v[1], v[2]};
    if (p.pitch < -90 || p.pitch > 269 || p.roll < -90 || p.roll > 269)
        bad("--pose: pitch and roll must lie in -90..269");
    if (p.yaw < 0 || p.yaw > 719) bad("--pose: yaw must lie in 0..719");
    return p;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine cl;
    bool portSpeedGiven = false;
    std::string trackerOption;  // the first option that plays the tracker (not --replay's)
    int i = 1;
    // Steps i onto the flag's value, so the loop's own ++i then lands on the next flag. A flag in
    // last place has no value and is refused.
    auto value = [&](const std::string& flag) -> std::string {
        if (i + 1 >= argc) bad(flag + " needs a value");
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        // "--" ends the options. i is stepped past it so that the loop at the end collects only
        // the program and its arguments.
        if (a == "--") {
            ++i;
            break;
        }
        // Records the first option that shapes the tracker, to be named in the --replay conflict
        // below. --link, --com, --help and --version are left out here; the branch below catches
        // the "--version TEXT" spelling.
        if (a != "--help" && a != "-h" && a != "--link" && a != "--com" && a != "--replay" &&
            a != "--version" && trackerOption.empty())
            trackerOption = a;
        if (a == "--help" || a == "-h") cl.help = true;
        else if (a == "--replay") {
            cl.replayPath = value(a);
            if (cl.replayPath.empty()) bad("--replay needs a file");
        } else if (a == "--link") {
            cl.options.linkPath = value(a);
            if (cl.options.linkPath.empty()) bad("--link needs a path");
        } else if (a == "--tracker-version" ||
                   (a == "--version" && i + 1 < argc && argv[i + 1][0] != '-')) {
            // "--version TEXT" is the option's older spelling; "--version" alone, or before
            // another option, asks for the program's version.
            if (trackerOption.empty()) trackerOption = a;
            cl.options.version = value(a);
            // The limit counts bytes, not characters: "1.02" is 4 bytes, and a sixth byte is
            // refused.
            if (cl.options.version.size() > 5) bad(a + ": at most 5 bytes");
        } else if (a == "--version") cl.version = true;
        else if (a == "--pose") cl.options.fixedPose = toPose(value(a));
        else if (a == "--speed") cl.options.trackerSpeed = toSpeed(value(a), a);
        else if (a == "--port-speed") {
            cl.options.portSpeed = toSpeed(value(a), a);
            portSpeedGiven = true;
        } else if (a == "--adapter-latency") {
            cl.options.adapterLatencyMs = toInt(value(a), a);
            if (cl.options.adapterLatencyMs < 1 || cl.options.adapterLatencyMs > 255)
                bad("--adapter-latency must be 1 to 255 (milliseconds)");
        } else if (a == "--log") cl.options.logPath = value(a);
        else if (a == "--control") {
            cl.controlPath = value(a);
            if (cl.controlPath.empty()) bad("--control needs a FIFO");
        }
        else if (a == "--com") {
            cl.comPort = toInt(value(a), a);
            if (cl.comPort < 1 || cl.comPort > 4) bad("--com must be 1, 2, 3 or 4");
        } else if (a == "--garbage") cl.options.faults.garbageBetweenFrames = true;
        else if (a == "--bad-checksum" || a == "--drop") {
            // N is a period, and 1 hits every byte or frame, so values below 1 mean nothing and
            // are refused.
            const int n = toInt(value(a), a);
            if (n < 1) bad(a + " must be 1 or more");
            (a == "--drop" ? cl.options.faults.dropByteEvery : cl.options.faults.badChecksumEvery) =
                n;
        } else if (a == "--silent") cl.options.faults.silent = true;
        else if (a == "--id-reply") cl.options.faults.idReply = value(a);
        else if (a == "--refuse-19200") cl.options.faults.refuse19200 = true;
        else if (a == "--vanish-after")
            cl.options.faults.vanishAfterSeconds = toSeconds(value(a), a);
        else if (a == "--come-back-after")
            cl.options.faults.comeBackAfterSeconds = toSeconds(value(a), a);
        else bad("unknown argument: " + a);
    }
    // Everything after "--" is taken as it stands, dashes included, so the program's own flags are
    // never parsed here.
    for (; i < argc; ++i) cl.program.emplace_back(argv[i]);

    // Returning before the checks below lets --help and --version answer even beside a conflicting
    // combination.
    if (cl.help || cl.version) return cl;
    if (!cl.replayPath.empty() && !trackerOption.empty())
        bad(trackerOption + " does not go with --replay (the capture plays the tracker)");
    // --port-speed follows --speed unless it is given. "--speed 19200" alone starts the port at
    // 19200 too, while adding "--port-speed 9600" starts the port at a speed the tracker is not
    // using.
    if (!portSpeedGiven) cl.options.portSpeed = cl.options.trackerSpeed;
    // --com and a program after "--" are accepted only together.
    if (cl.comPort && cl.program.empty()) bad("--com needs a program after --");
    if (!cl.comPort && !cl.program.empty()) bad("a program after -- needs --com N");
    // toSeconds yields only positive values, so a vanishAfterSeconds at or below 0 here means
    // --vanish-after was not given.
    if (cl.options.faults.comeBackAfterSeconds > 0 && cl.options.faults.vanishAfterSeconds <= 0)
        bad("--come-back-after needs --vanish-after");
    return cl;
}

}  // namespace korvisor
