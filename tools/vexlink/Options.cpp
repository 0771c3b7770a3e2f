#include "Options.h"

#include "Help.h"

#include <vexlink/Ports.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

namespace vexlink_cli {

namespace {

constexpr struct {
    const char* name;
    Subcommand subcommand;
} kSubcommands[] = {
    {"detect", Subcommand::Detect}, {"version", Subcommand::Version}, {"read", Subcommand::Read},
    {"stream", Subcommand::Stream}, {"capture", Subcommand::Capture}, {"reset", Subcommand::Reset},     {"ports", Subcommand::Ports},
    {"center", Subcommand::Center},
};

// The positional words of `vexlink ports`: nothing, "set COMn PATH" or "unset COMn".
std::optional<std::string> parsePortsWords(const std::vector<std::string>& words,
                                           PortsRequest& request) {
    if (words.empty()) return std::nullopt;
    const std::string& verb = words.front();
    if (verb == "set") {
        if (words.size() != 3) return std::string("usage: vexlink ports set COMn PATH [--system]");
        request.action = PortsAction::Set;
        request.path = words[2];
    } else if (verb == "unset") {
        if (words.size() != 2) return std::string("usage: vexlink ports unset COMn [--system]");
        request.action = PortsAction::Unset;
    } else {
        return "unexpected argument '" + verb + "' (ports takes set or unset)";
    }
    request.com = vexlink::comNumber(words[1]);
    if (request.com == 0) return "a COM name is COM1 to COM4, not '" + words[1] + "'";
    if (request.action == PortsAction::Set && (request.path.empty() || request.path.front() != '/'))
        return "the device path must be absolute, not '" + request.path + "'";
    return std::nullopt;
}

// A check of one option's value: the value as it is to be stored, or the one-line reason it
// is refused. CLI11 reports the reason prefixed with the option's name, which the error
// mapping below takes off again.
using Check = std::function<std::optional<std::string>(const std::string&, std::string& reason)>;

CLI::Validator validator(Check check) {
    return CLI::Validator(
        [check = std::move(check)](std::string& value) -> std::string {
            std::string reason;
            std::optional<std::string> kept = check(value, reason);
            if (!kept) return reason;
            value = *kept;
            return {};
        },
        "");
}

// A value among fixed words, refused with "OPTION wants A or B, not 'X'".
CLI::Validator oneOf(const std::string& option, std::vector<std::string> words) {
    return validator([option, words](const std::string& value, std::string& reason) {
        if (std::find(words.begin(), words.end(), value) != words.end())
            return std::optional<std::string>(value);
        std::string wanted;
        for (std::size_t i = 0; i < words.size(); ++i)
            wanted += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
        reason = option + " wants " + wanted + ", not '" + value + "'";
        return std::optional<std::string>();
    });
}

// The option names that take a value, on any subcommand; "--save" takes one only when it is a
// COM name. Everything else is a flag.
const std::set<std::string> kValueOptions = {"--port",   "--rate",   "--speed",  "--count",
                                             "--seconds", "--format", "--udp",    "--output",
                                             "--invert", "--offset", "--filter"};
const std::set<std::string> kFlagOptions = {
    "--ascii",        "--checksum", "--no-checksum", "--continuous", "--request", "--all",
    "--no-reconnect", "--save",     "--system",      "--no-center"};

// Options of stream that exclude each other, or that a later one of the kind replaces: where the
// command line gives one, the configuration file's whole kind is dropped.
const std::vector<std::set<std::string>> kStreamKinds = {
    {"--udp", "--output"},          {"--checksum", "--no-checksum"},
    {"--request", "--continuous"},  {"--count", "--seconds"},
};

constexpr const char* kAxisNames[3] = {"yaw", "pitch", "roll"};

int axisIndex(const std::string& name) {
    for (int i = 0; i < 3; ++i)
        if (name == kAxisNames[i]) return i;
    return -1;
}

// An option that takes a value always takes the next word, even one that starts with a dash
// ("--count -3" is refused for its value, not for a missing one): such pairs are joined into
// "--name=value" before CLI11 sees them, as is "--save COMn".
std::vector<std::string> joinValues(const std::vector<std::string>& args) {
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesNext = kValueOptions.count(arg) != 0 ||
                               (arg == "--save" && i + 1 < args.size() &&
                                vexlink::comNumber(args[i + 1]) != 0);
        if (takesNext && i + 1 < args.size()) {
            joined.push_back(arg + "=" + args[++i]);
        } else {
            joined.push_back(arg);
        }
    }
    return joined;
}

// The option name of a word left over ("--count=3" gives "--count").
std::string optionName(const std::string& word) { return word.substr(0, word.find('=')); }

// Binds every option a subcommand takes into the options, with the checks of their values.
// Flags that contradict each other are told apart after parsing (the Given fields).
struct Given {
    bool checksum = false;
    bool noChecksum = false;
    bool request = false;
    bool continuous = false;
    bool rate = false;
    bool speed = false;
    std::string save;  // the COM name after --save, if one came
    std::vector<std::string> words;
};

void addPort(CLI::App& sub, Options& options) {
    sub.add_option("--port", options.port)->transform(validator(
        [](const std::string& value, std::string& reason) {
            const std::string name = vexlink::portName(value);
            if (name.empty()) {
                reason = std::string("--port wants ") + vexlink::kPortNameRule + ", not '" + value + "'";
                return std::optional<std::string>();
            }
            return std::optional<std::string>(name);
        }));
}

void addModes(CLI::App& sub, Options& options, Given& given, bool stream) {
    sub.add_flag("--ascii", options.modes.ascii);
    sub.add_flag("--checksum", given.checksum);
    sub.add_flag("--continuous", given.continuous);
    if (stream) {
        sub.add_flag("--no-checksum", given.noChecksum);
        sub.add_flag("--request", given.request);
    }
    sub.add_option("--rate", options.modes.rate)
        ->check(validator([](const std::string& value, std::string& reason) {
            std::optional<long> rate = parsePositiveCount(value);
            if (!rate || *rate < 5 || *rate > 75 || *rate % 5 != 0) {
                reason = "--rate wants 5 to 75 in steps of 5, not '" + value + "'";
                return std::optional<std::string>();
            }
            return std::optional<std::string>(value);
        }));
    sub.add_option("--speed", options.modes.speed)->check(oneOf("--speed", {"9600", "19200"}));
}

void addLimit(CLI::App& sub, Options& options) {
    sub.add_option_function<std::string>(
           "--count", [&options](const std::string& v) { options.limit.count = parsePositiveCount(v); })
        ->check(validator([](const std::string& value, std::string& reason) {
            if (parsePositiveCount(value)) return std::optional<std::string>(value);
            reason = "--count wants a positive whole number, not '" + value + "'";
            return std::optional<std::string>();
        }));
    sub.add_option_function<std::string>(
           "--seconds",
           [&options](const std::string& v) { options.limit.seconds = parsePositiveSeconds(v); })
        ->check(validator([](const std::string& value, std::string& reason) {
            if (parsePositiveSeconds(value)) return std::optional<std::string>(value);
            reason = "--seconds wants a positive number of seconds, not '" + value + "'";
            return std::optional<std::string>();
        }));
}

void addFormat(CLI::App& sub, Options& options, std::vector<std::string> words) {
    sub.add_option_function<std::string>(
           "--format",
           [&options](const std::string& value) {
               options.format = value == "table"   ? OutputFormat::Table
                                : value == "jsonl" ? OutputFormat::Jsonl
                                                   : OutputFormat::Csv;
           })
        ->check(oneOf("--format", std::move(words)));
}

// What stream does to the poses and where it sends them.
void addPoseOptions(CLI::App& sub, Options& options) {
    sub.add_flag_callback("--no-center", [&options] { options.pose.center = false; });
    sub.add_option_function<std::vector<std::string>>(
           "--output",
           [&options](const std::vector<std::string>& values) {
               for (const std::string& v : values) options.outputs.push_back(*parseOutput(v));
           })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(validator([](const std::string& value, std::string& reason) {
            if (parseOutput(value)) return std::optional<std::string>(value);
            reason = "--output wants opentrack[:HOST:PORT], flightgear[:HOST:PORT] or joystick, "
                     "not '" + value + "'";
            return std::optional<std::string>();
        }));
    sub.add_option_function<std::string>(
           "--invert",
           [&options](const std::string& value) {
               options.pose.invert = {};
               std::size_t from = 0;
               while (from <= value.size()) {
                   const std::size_t comma = std::min(value.find(',', from), value.size());
                   options.pose.invert[static_cast<std::size_t>(
                       axisIndex(value.substr(from, comma - from)))] = true;
                   from = comma + 1;
               }
           })
        ->check(validator([](const std::string& value, std::string& reason) {
            std::size_t from = 0;
            while (from <= value.size()) {
                const std::size_t comma = std::min(value.find(',', from), value.size());
                if (axisIndex(value.substr(from, comma - from)) < 0) {
                    reason = "--invert wants a comma list of yaw, pitch and roll, not '" + value + "'";
                    return std::optional<std::string>();
                }
                from = comma + 1;
            }
            return std::optional<std::string>(value);
        }));
    sub.add_option_function<std::vector<std::string>>(
           "--offset",
           [&options](const std::vector<std::string>& values) {
               for (const std::string& v : values) {
                   const std::size_t eq = v.find('=');
                   options.pose.offset[static_cast<std::size_t>(axisIndex(v.substr(0, eq)))] =
                       std::strtod(v.c_str() + eq + 1, nullptr);
               }
           })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(validator([](const std::string& value, std::string& reason) {
            const std::size_t eq = value.find('=');
            const std::string degrees = eq == std::string::npos ? "" : value.substr(eq + 1);
            char* end = nullptr;
            errno = 0;
            const double d = std::strtod(degrees.c_str(), &end);
            if (eq == std::string::npos || axisIndex(value.substr(0, eq)) < 0 || degrees.empty() ||
                end != degrees.c_str() + degrees.size() || errno != 0 || !std::isfinite(d) ||
                std::fabs(d) > 180) {
                reason = "--offset wants AXIS=DEGREES (yaw, pitch or roll; -180 to 180), not '" +
                         value + "'";
                return std::optional<std::string>();
            }
            return std::optional<std::string>(value);
        }));
    sub.add_option_function<std::string>(
           "--filter", [&options](const std::string& v) { options.pose.smooth = v == "smooth"; })
        ->check(oneOf("--filter", {"none", "smooth"}));
}

// The subcommand's options, bound into options and given.
void addOptions(CLI::App& sub, Subcommand subcommand, Options& options, Given& given) {
    switch (subcommand) {
    case Subcommand::Detect:
        sub.add_flag("--all", options.detect.all);
        sub.add_option("--save", given.save)
            ->expected(0, 1)
            ->check(validator([](const std::string& value, std::string& reason) {
                if (value.empty() || vexlink::comNumber(value) != 0) return std::optional<std::string>(value);
                reason = "--save wants COM1 to COM4, not '" + value + "'";
                return std::optional<std::string>();
            }));
        break;
    case Subcommand::Version:
    case Subcommand::Reset: addPort(sub, options); break;
    case Subcommand::Read:
        addPort(sub, options);
        addFormat(sub, options, {"csv", "jsonl"});
        addModes(sub, options, given, false);
        addLimit(sub, options);
        break;
    case Subcommand::Stream:
    case Subcommand::Capture:
        addPort(sub, options);
        sub.add_option_function<std::vector<std::string>>(
               "--udp",
               [&options](const std::vector<std::string>& values) {
                   for (const std::string& v : values) {
                       options.udp = *parseEndpoint(v);
                       options.outputs.push_back({OutputKind::Opentrack, options.udp});
                   }
               })
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->check(validator([](const std::string& value, std::string& reason) {
                if (parseEndpoint(value)) return std::optional<std::string>(value);
                reason = "--udp wants HOST:PORT with a port of 1 to 65535, not '" + value + "'";
                return std::optional<std::string>();
            }));
        addModes(sub, options, given, true);
        addLimit(sub, options);
        sub.add_flag_callback("--no-reconnect", [&options] { options.reconnect = false; });
        addPoseOptions(sub, options);
        break;
    case Subcommand::Center: addPort(sub, options); break;
    case Subcommand::Ports:
        addFormat(sub, options, {"table", "jsonl"});
        sub.add_flag("--system", options.ports.system);
        sub.add_option("words", given.words);
        break;
    }
}

// CLI11's reason for a refused command line, as one line of ours.
std::string describe(const CLI::ParseError& e) {
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) {
        const std::size_t colon = what.find(": ");
        return colon == std::string::npos ? what : what.substr(colon + 2);
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        const std::string name = what.substr(0, what.find_first_of(": "));
        if (what.find("flag override") != std::string::npos)
            return "option '" + name + "' takes no value";
        return "option '" + name + "' needs a value";
    }
    return what;
}

// A word no option of the subcommand took: an option another subcommand has, an unknown
// option, or a stray argument.
std::string describeLeftOver(const std::string& word) {
    const std::string name = optionName(word);
    if (kValueOptions.count(name) != 0 || kFlagOptions.count(name) != 0)
        return "option '" + name + "' does not apply here";
    if (!word.empty() && word.front() == '-') return "unknown option '" + name + "'";
    return "unexpected argument '" + word + "'";
}

// Options a flag forbids, and values that only mean something together: what CLI11 does not
// know about this tracker.
std::optional<std::string> crossCheck(Options& options, const Given& given) {
    const Subcommand sub = options.subcommand;
    const bool needsPort =
        sub == Subcommand::Version || sub == Subcommand::Read || streams(sub) ||
        sub == Subcommand::Reset;
    if (needsPort && options.port.empty()) return "--port is required";
    if (sub == Subcommand::Capture && options.captureFile.empty())
        return "give the file to record into";
    if (streams(sub)) {
        if (options.outputs.empty()) options.outputs.push_back({OutputKind::Opentrack, options.udp});
        int joysticks = 0;
        for (const OutputSpec& o : options.outputs) joysticks += o.kind == OutputKind::Joystick;
        if (joysticks > 1) return "give --output joystick once";
    }
    if (options.subcommand == Subcommand::Ports) {
        if (const auto problem = parsePortsWords(given.words, options.ports)) return problem;
        if (options.ports.system && options.ports.action == PortsAction::List)
            return "--system applies to set and unset";
        if (options.ports.action != PortsAction::List && options.format != OutputFormat::Table)
            return "--format applies to the listing only";
    }
    if (options.detect.save) options.detect.saveAs = given.save.empty() ? 0 : vexlink::comNumber(given.save);
    if (options.detect.save && !options.detect.all) return "--save applies only with --all";
    if (options.limit.count && options.limit.seconds) return "give --count or --seconds, not both";
    if (given.checksum && given.noChecksum) return "give --checksum or --no-checksum, not both";
    if (given.request && given.continuous) return "give --request or --continuous, not both";
    if (given.checksum) options.modes.checksum = true;
    if (given.noChecksum) options.modes.checksum = false;
    if (given.continuous) options.modes.continuous = true;
    if (given.request) options.modes.continuous = false;
    if (given.rate && !options.modes.continuous) return "--rate applies only with --continuous";
    // A continuous stream asks for 19200 bit/s unless told (and falls back to 9600 by itself).
    if (streams(sub) && options.modes.continuous && !given.speed)
        options.modes.speed = 19200;
    if (given.checksum && options.modes.ascii)
        return "--checksum applies to binary frames only, not with --ascii";
    if (options.modes.ascii) options.modes.checksum = false;  // ASCII frames carry none
    return std::nullopt;
}

UsageError error(std::string message, std::optional<Subcommand> subcommand = std::nullopt) {
    return UsageError{std::move(message), subcommand};
}

}  // namespace

const char* subcommandName(Subcommand subcommand) {
    for (const auto& spec : kSubcommands) {
        if (spec.subcommand == subcommand) return spec.name;
    }
    return "?";
}

std::optional<long> parsePositiveCount(const std::string& text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value <= 0) return std::nullopt;
    return value;
}

std::optional<double> parsePositiveSeconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;  // no sign, exponent, inf
    }
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0 ||
        value > 1e7) {
        return std::nullopt;
    }
    return value;
}

std::optional<Endpoint> parseEndpoint(const std::string& text) {
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {  // [IPv6 address]:port
        std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string::npos) return std::nullopt;  // bare IPv6 needs brackets
    }
    std::optional<long> number = parsePositiveCount(port);
    if (host.empty() || !number || *number > 65535) return std::nullopt;
    return Endpoint{host, static_cast<int>(*number)};
}

std::optional<OutputSpec> parseOutput(const std::string& text) {
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    OutputSpec spec;
    if (kind == "opentrack") {
        spec = {OutputKind::Opentrack, Endpoint{"127.0.0.1", 4242}};
    } else if (kind == "flightgear") {
        spec = {OutputKind::FlightGear, Endpoint{"127.0.0.1", 5542}};
    } else if (kind == "joystick") {
        if (colon != std::string::npos) return std::nullopt;
        return OutputSpec{OutputKind::Joystick, Endpoint{"", 0}};
    } else {
        return std::nullopt;
    }
    if (colon == std::string::npos) return spec;
    const std::optional<Endpoint> endpoint = parseEndpoint(text.substr(colon + 1));
    if (!endpoint) return std::nullopt;
    spec.endpoint = *endpoint;
    return spec;
}

std::optional<std::string> readStreamConfig(const std::string& text,
                                            std::vector<std::string>& args) {
    const auto trim = [](std::string t) {
        const std::size_t a = t.find_first_not_of(" \t\r");
        if (a == std::string::npos) return std::string();
        return t.substr(a, t.find_last_not_of(" \t\r") - a + 1);
    };
    std::size_t from = 0;
    for (int line = 1; from < text.size(); ++line) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string content = trim(text.substr(from, end - from));
        from = end + 1;
        if (content.empty() || content.front() == '#') continue;
        const std::size_t eq = content.find('=');
        const std::string name = trim(content.substr(0, eq));
        const std::string option = "--" + name;
        const bool flag = kFlagOptions.count(option) != 0;
        const bool valued = kValueOptions.count(option) != 0;
        const std::string at = std::to_string(line) + ": ";
        if (name.empty() || (!flag && !valued) || name == "format" || name == "all" ||
            name == "save" || name == "system")
            return at + "'" + name + "' is not an option of stream";
        if (eq == std::string::npos) {
            if (valued) return at + "'" + name + "' wants a value: " + name + " = VALUE";
            args.push_back(option);
        } else {
            const std::string value = trim(content.substr(eq + 1));
            if (flag) return at + "'" + name + "' takes no value";
            if (value.empty()) return at + "'" + name + "' wants a value: " + name + " = VALUE";
            args.push_back(option + "=" + value);
        }
    }
    return std::nullopt;
}

std::string streamConfigPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/vexlink/stream.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/vexlink/stream.conf";
    return {};
}

ParseResult parseCommandLine(const std::vector<std::string>& args,
                             const std::vector<std::string>& configArgs) {
    if (args.empty()) return error("no subcommand given (try 'vexlink --help')");
    const std::string& first = args.front();
    if (first == "--help" || first == "-h" || first == "help") return ShowHelp{programHelp()};
    if (first == "--version") return ShowHelp{programVersion()};

    std::optional<Subcommand> subcommand;
    for (const auto& spec : kSubcommands) {
        if (first == spec.name) subcommand = spec.subcommand;
    }
    if (!subcommand) return error("unknown subcommand '" + first + "' (try 'vexlink --help')");

    // --help wins over everything else on the line, mistakes included; the help texts are our
    // own (the manual page is checked against them), not CLI11's.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") return ShowHelp{subcommandHelp(*subcommand)};
    }

    Options options;
    options.subcommand = *subcommand;
    if (*subcommand == Subcommand::Ports) options.format = OutputFormat::Table;
    // stream defaults to what head tracking wants: binary frames with checksum, streamed at 75/s.
    if (streams(*subcommand)) {
        options.modes.checksum = true;
        options.modes.continuous = true;
        options.modes.rate = 75;
    }
    Given given;

    CLI::App app{"vexlink"};
    app.set_help_flag();
    app.require_subcommand(1);
    // Options are "--name" everywhere: on Windows CLI11 would also take "/name", which a device
    // path such as /dev/ttyUSB0 (a ports set argument) is not.
    app.allow_windows_style_options(false);
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    CLI::App* sub = app.add_subcommand(first);
    sub->set_help_flag();
    sub->allow_windows_style_options(false);
    sub->allow_extras();  // left-over words get our own reasons below
    // The last of a repeated option wins; a flag takes no value ("--ascii=yes" is refused).
    sub->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    sub->option_defaults()->disable_flag_override();
    addOptions(*sub, *subcommand, options, given);

    std::vector<std::string> words = joinValues(std::vector<std::string>(args.begin() + 1, args.end()));
    // The configuration file's options come first, so that the command line's win; a kind of
    // option the command line gives is dropped from the file's altogether.
    if (streams(*subcommand) && !configArgs.empty()) {
        std::set<std::string> given;
        for (const std::string& w : words) given.insert(optionName(w));
        for (const auto& kind : kStreamKinds) {
            for (const std::string& name : kind)
                if (given.count(name) != 0) given.insert(kind.begin(), kind.end());
        }
        std::vector<std::string> fromFile;
        for (const std::string& a : configArgs)
            if (given.count(optionName(a)) == 0) fromFile.push_back(a);
        words.insert(words.begin(), fromFile.begin(), fromFile.end());
    }
    // capture's file is its one word that is no option (values are joined to theirs by now):
    // taken here, as CLI11 would hand it to a repeatable option before it.
    if (*subcommand == Subcommand::Capture) {
        const auto file = std::find_if(words.begin(), words.end(),
                                       [](const std::string& w) { return w.empty() || w[0] != '-'; });
        if (file != words.end()) {
            options.captureFile = *file;
            words.erase(file);
        }
    }
    words.insert(words.begin(), first);
    std::reverse(words.begin(), words.end());  // CLI11 takes the words last first
    try {
        app.parse(words);
    } catch (const CLI::ParseError& e) {
        return error(describe(e), subcommand);
    }
    const auto seen = [sub](const char* name) {
        const CLI::Option* option = sub->get_option_no_throw(name);
        return option != nullptr && option->count() > 0;
    };
    given.rate = seen("--rate");
    given.speed = seen("--speed");
    options.detect.save = seen("--save");
    const std::vector<std::string> leftOver = sub->remaining();
    if (!leftOver.empty()) return error(describeLeftOver(leftOver.front()), subcommand);
    if (auto problem = crossCheck(options, given)) return error(std::move(*problem), subcommand);
    return options;
}

}  // namespace vexlink_cli
