#include "Options.h"

#include "Help.h"

#include <CLI/CLI.hpp>
#include <vexlink/Ports.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace vexlink_cli {

namespace {

constexpr struct {
    const char* name;
    Subcommand subcommand;
} kSubcommands[] = {
    {"detect", Subcommand::Detect}, {"version", Subcommand::Version}, {"read", Subcommand::Read},
    {"stream", Subcommand::Stream}, {"capture", Subcommand::Capture}, {"reset", Subcommand::Reset},
    {"ports", Subcommand::Ports},   {"center", Subcommand::Center}, {"pause", Subcommand::Pause},
};

// A port name by the library's one rule, or nothing.
std::optional<std::string> parsePort(const std::string& text) {
    std::string name = vexlink::portName(text);
    if (name.empty()) return std::nullopt;
    return name;
}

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
        return "unexpected argument '" + vexlink::escapeText(verb) + "' (ports takes set or unset)";
    }
    request.com = vexlink::comNumber(words[1]);
    if (request.com == 0)
        return "a COM name is COM1 to COM4, not '" + vexlink::escapeText(words[1]) + "'";
    if (request.action == PortsAction::Set && (request.path.empty() || request.path.front() != '/'))
        return "the device path must be absolute, not '" + vexlink::escapeText(request.path) + "'";
    return std::nullopt;
}


constexpr const char* kAxisNames[3] = {"yaw", "pitch", "roll"};

int axisIndex(const std::string& name) {
    for (int i = 0; i < 3; ++i)
        if (name == kAxisNames[i]) return i;
    return -1;
}

// "yaw,roll": the axes named, each once or more.
std::optional<std::array<bool, 3>> parseAxes(const std::string& text) {
    std::array<bool, 3> axes{};
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const int axis = axisIndex(text.substr(from, comma - from));
        if (axis < 0) return std::nullopt;
        axes[static_cast<std::size_t>(axis)] = true;
        from = comma + 1;
    }
    return axes;
}

// Degrees of -180 to 180, as a plain decimal number.
std::optional<double> parseDegrees(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(d) ||
        std::fabs(d) > 180)
        return std::nullopt;
    return d;
}

// The one-line reason a value is refused; CLI11 puts the option's name before it, which
// describe() below swaps for the spelling the user wrote. The value is quoted escaped: it may
// come from the configuration file.
std::string refusal(const std::string& wanted, const std::string& value) {
    return "wants " + wanted + ", not " +
           (value.empty() ? "an empty value" : "'" + vexlink::escapeText(value) + "'");
}

// One of CLI11's checks (IsMember, CheckedTransformer) with our own reason.
CLI::Validator wants(const std::string& wanted, CLI::Validator check) {
    return CLI::Validator(
        [wanted, check](std::string& value) {
            std::string kept = value;
            if (!check(kept).empty()) return refusal(wanted, value);
            value = kept;
            return std::string();
        },
        "");
}

// An option whose every value is parsed once, by parse, and handed to store; a value parse
// refuses is reported as "NAME wants WANTED, not 'VALUE'". Each takes exactly one word (the
// next one, even when it starts with a dash); repeated, the last one wins unless eachCounts.
template <class T>
CLI::Option* valued(CLI::App& sub, const std::string& name, const std::string& wanted,
                    std::function<std::optional<T>(const std::string&)> parse,
                    std::function<void(T)> store, bool eachCounts = false) {
    CLI::Option* option = sub.add_option_function<std::vector<std::string>>(
        name, [=](const std::vector<std::string>& values) {
            for (const std::string& value : values) {
                std::optional<T> parsed = parse(value);
                if (!parsed) throw CLI::ValidationError(name, refusal(wanted, value));
                store(std::move(*parsed));
            }
        });
    option->expected(1)->allow_extra_args(false);
    if (eachCounts) option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    return option;
}

// A repeatable "AXIS=VALUE" option of stream (yaw, pitch or roll), kept by axis.
template <class T>
CLI::Option* perAxis(CLI::App& sub, const std::string& name, const std::string& wanted,
                     std::function<std::optional<T>(const std::string&)> parseValue,
                     std::array<T, 3>& into) {
    return valued<std::pair<int, T>>(
        sub, name, wanted,
        [parseValue](const std::string& text) -> std::optional<std::pair<int, T>> {
            const std::size_t eq = text.find('=');
            const int axis = eq == std::string::npos ? -1 : axisIndex(text.substr(0, eq));
            if (axis < 0) return std::nullopt;
            std::optional<T> value = parseValue(text.substr(eq + 1));
            if (!value) return std::nullopt;
            return std::make_pair(axis, std::move(*value));
        },
        [&into](std::pair<int, T> v) { into[static_cast<std::size_t>(v.first)] = std::move(v.second); },
        true);
}

// Options that stand for one another when the command line overrides the file: a --udp or
// --output there replaces all of the file's destinations, a --curve or --gain all of the file's
// curves. Kept as their CLI11 groups.
constexpr char kDestinations[] = "destinations";
constexpr char kCurves[] = "curves";

bool standsIn(const std::string& group) { return group == kDestinations || group == kCurves; }

// A repeatable response option (--deadzone and the like), each value handed to the library's
// own parser, which says why it refuses one; the values apply in the order given.
CLI::Option* responseOption(CLI::App& sub, Options& options, const std::string& name,
                            const std::string& wanted, vexlink::ResponseOption which) {
    CLI::Option* option = sub.add_option_function<std::vector<std::string>>(
        name, [&options, name, wanted, which](const std::vector<std::string>& values) {
            vexlink::PoseSettings settings;
            settings.response = options.pose.response;
            for (const std::string& value : values) {
                const std::string why = vexlink::ApplyResponseOption(settings, which, value);
                if (!why.empty())
                    throw CLI::ValidationError(name, refusal(wanted, value) + " (" + why + ")");
            }
            options.pose.response = settings.response;
        });
    option->expected(1)->allow_extra_args(false);
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    return option;
}

void addPort(CLI::App& sub, Options& options, bool required) {
    valued<std::string>(sub, "--port", vexlink::kPortNameRule, parsePort,
                        [&options](std::string port) { options.port = std::move(port); })
        ->required(required);
}

void addModes(CLI::App& sub, Options& options, bool stream) {
    // stream's flags can each be turned off again, so that one set in stream.conf can be
    // undone on the command line.
    sub.add_flag(stream ? "--ascii,!--no-ascii" : "--ascii", options.modes.ascii);
    sub.add_flag(stream ? "--checksum,!--no-checksum" : "--checksum", options.modes.checksum);
    sub.add_flag(stream ? "--continuous,!--request" : "--continuous", options.modes.continuous);
    std::set<int> rates;
    for (int rate = 5; rate <= 75; rate += 5) rates.insert(rate);
    sub.add_option("--rate", options.modes.rate)
        ->check(wants("5 to 75 in steps of 5", CLI::IsMember(rates)));
    sub.add_option("--speed", options.modes.speed)
        ->check(wants("9600 or 19200", CLI::IsMember({9600, 19200})));
}

void addLimit(CLI::App& sub, Options& options) {
    CLI::Option* count = valued<long>(sub, "--count", "a positive whole number", parsePositiveCount,
                                      [&options](long n) { options.limit.count = n; });
    valued<double>(sub, "--seconds", "a positive number of seconds", parsePositiveSeconds,
                   [&options](double s) { options.limit.seconds = s; })
        ->excludes(count);
}

void addFormat(CLI::App& sub, Options& options,
               std::vector<std::pair<std::string, OutputFormat>> formats) {
    std::string wanted;
    for (const auto& f : formats) wanted += (wanted.empty() ? "" : " or ") + f.first;
    sub.add_option("--format", options.format)
        ->transform(wants(wanted, CLI::CheckedTransformer(formats)));
}

// What stream does to the poses and where it sends them.
void addPoseOptions(CLI::App& sub, Options& options) {
    valued<OutputSpec>(sub, "--output",
                       "opentrack[:HOST:PORT], flightgear[:HOST:PORT] or joystick", parseOutput,
                       [&options](OutputSpec o) { options.outputs.push_back(o); }, true)
        ->group(kDestinations);
    valued<Endpoint>(sub, "--udp", "HOST:PORT with a port of 1 to 65535", parseEndpoint,
                     [&options](Endpoint e) {
                         options.udp = e;
                         options.outputs.push_back({OutputKind::Opentrack, e});
                     },
                     true)
        ->group(kDestinations);
    sub.add_flag("--center,!--no-center", options.pose.center);
    sub.add_flag("--reconnect,!--no-reconnect", options.reconnect);
    valued<std::array<bool, 3>>(sub, "--invert", "a comma list of yaw, pitch and roll", parseAxes,
                                [&options](std::array<bool, 3> axes) { options.pose.invert = axes; });
    perAxis<double>(sub, "--offset", "AXIS=DEGREES (yaw, pitch or roll; -180 to 180)", parseDegrees,
                    options.pose.offset);
    using vexlink::ResponseOption;
    responseOption(sub, options, "--deadzone", "AXIS=DEGREES", ResponseOption::DeadZone);
    responseOption(sub, options, "--curve", "AXIS=IN:OUT[,IN:OUT...]", ResponseOption::Curve)
        ->group(kCurves);
    responseOption(sub, options, "--gain", "AXIS=G", ResponseOption::Gain)->group(kCurves);
    responseOption(sub, options, "--disable", "a comma list of yaw, pitch and roll",
                   ResponseOption::Disable);
    sub.add_option("--filter", options.pose.smooth)
        ->transform(wants("none or smooth",
                          CLI::CheckedTransformer(std::map<std::string, bool>{{"none", false},
                                                                              {"smooth", true}})));
}

// Every subcommand with its options, bound into options; each subcommand sets its own
// defaults when the command line names it.
void addSubcommands(CLI::App& app, Options& options, std::vector<std::string>& portsWords) {
    for (const auto& spec : kSubcommands) {
        CLI::App& sub = *app.add_subcommand(spec.name);
        sub.set_help_flag();
        sub.allow_windows_style_options(false);
        sub.allow_extras();  // left-over words get our own reasons
        sub.preparse_callback([&options, s = spec.subcommand](std::size_t) {
            options = Options{};
            options.subcommand = s;
            if (s == Subcommand::Ports) options.format = OutputFormat::Table;
            // stream defaults to what head tracking wants: binary frames with checksum,
            // streamed at 75/s.
            if (streams(s)) options.modes = {false, true, true, 75, 9600};
        });
        switch (spec.subcommand) {
        case Subcommand::Detect: {
            CLI::Option* all = sub.add_flag("--all", options.detect.all);
            valued<int>(sub, "--save", "COM1 to COM4",
                        [](const std::string& v) {
                            const int com = v.empty() ? 0 : vexlink::comNumber(v);
                            return v.empty() || com != 0 ? std::optional<int>(com) : std::nullopt;
                        },
                        [&options](int com) {
                            options.detect.save = true;
                            options.detect.saveAs = com;
                        })
                ->expected(0, 1)
                ->needs(all);
            break;
        }
        case Subcommand::Version:
        case Subcommand::Reset: addPort(sub, options, true); break;
        case Subcommand::Center:
        case Subcommand::Pause: addPort(sub, options, false); break;
        case Subcommand::Read:
            addPort(sub, options, true);
            addFormat(sub, options, {{"csv", OutputFormat::Csv}, {"jsonl", OutputFormat::Jsonl}});
            addModes(sub, options, false);
            addLimit(sub, options);
            break;
        case Subcommand::Stream:
        case Subcommand::Capture:
            addPort(sub, options, true);
            addModes(sub, options, true);
            addLimit(sub, options);
            addPoseOptions(sub, options);
            if (spec.subcommand == Subcommand::Capture) sub.add_option("file", options.captureFile);
            break;
        case Subcommand::Ports:
            addFormat(sub, options, {{"table", OutputFormat::Table}, {"jsonl", OutputFormat::Jsonl}});
            sub.add_flag("--system", options.ports.system);
            sub.add_option("words", portsWords);
            break;
        }
    }
}

// CLI11's reason for a refused command line, as one line of ours.
std::string describe(const CLI::ParseError& e) {
    const std::string what = e.what();
    const auto around = [&what](const std::string& between) {
        const std::size_t at = what.find(between);
        return std::make_pair(what.substr(0, at), what.substr(at + between.size()));
    };
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr && what.find(": ") != std::string::npos) {
        const auto [name, reason] = around(": ");
        // Our refusals quote the value escaped already; CLI11's own (a value that is not a
        // number at all) quote it raw.
        return name + " " + (reason.rfind("wants ", 0) == 0 ? reason : vexlink::escapeText(reason));
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        std::string name = what.substr(0, what.find_first_of(": "));
        if (name.front() != '-') name = "--" + name;
        if (what.find("flag override") != std::string::npos)
            return "option '" + name + "' takes no value";
        return "option '" + name + "' needs a value";
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
        const auto [a, b] = around(" excludes ");
        return "give " + a + " or " + b + ", not both";
    }
    if (dynamic_cast<const CLI::RequiresError*>(&e) != nullptr) {
        const auto [a, b] = around(" requires ");
        return a + " applies only with " + b;
    }
    return vexlink::escapeText(what);
}

// A flag given both ways on the command line ("--checksum --no-checksum").
std::optional<std::string> givenBothWays(const CLI::App& sub) {
    for (const CLI::Option* o : sub.get_options()) {
        const std::vector<std::string>& r = o->results();
        if (o->get_expected_max() == 0 && o->get_lnames().size() == 2 &&
            std::count(r.begin(), r.end(), "true") > 0 && std::count(r.begin(), r.end(), "false") > 0)
            return "give --" + o->get_lnames()[0] + " or --" + o->get_lnames()[1] + ", not both";
    }
    return std::nullopt;
}

// What CLI11 does not know about this tracker: values that only mean something together.
std::optional<std::string> crossCheck(const CLI::App& sub, Options& options,
                                      const std::vector<std::string>& portsWords) {
    const auto given = [&sub](const char* name) { return sub.get_option(name)->count() > 0; };
    const Subcommand s = options.subcommand;
    if (s == Subcommand::Capture && options.captureFile.empty()) return "give the file to record into";
    if (streams(s)) {
        if (options.outputs.empty()) options.outputs.push_back({OutputKind::Opentrack, options.udp});
        if (std::count_if(options.outputs.begin(), options.outputs.end(),
                          [](const OutputSpec& o) { return o.kind == OutputKind::Joystick; }) > 1)
            return "give --output joystick once";
        vexlink::PoseSettings settings;
        settings.response = options.pose.response;
        if (const std::string why = vexlink::CheckPoseSettings(settings); !why.empty()) return why;
    }
    if (s == Subcommand::Ports) {
        if (const auto problem = parsePortsWords(portsWords, options.ports)) return problem;
        if (options.ports.system && options.ports.action == PortsAction::List)
            return "--system applies to set and unset";
        if (options.ports.action != PortsAction::List && options.format != OutputFormat::Table)
            return "--format applies to the listing only";
    }
    if (s != Subcommand::Read && !streams(s)) return std::nullopt;
    if (const auto both = givenBothWays(sub)) return both;
    if (given("--rate") && !options.modes.continuous) return "--rate applies only with --continuous";
    // A continuous stream asks for 19200 bit/s unless told (and falls back to 9600 by itself).
    if (streams(s) && options.modes.continuous && !given("--speed")) options.modes.speed = 19200;
    const std::vector<std::string>& checksum = sub.get_option("--checksum")->results();
    if (options.modes.ascii && std::count(checksum.begin(), checksum.end(), "true") > 0)
        return "--checksum applies to binary frames only, not with --ascii";
    if (options.modes.ascii) options.modes.checksum = false;  // ASCII frames carry none
    return std::nullopt;
}

// One parse of a whole line of words: the subcommand's name first, then its arguments.
struct Parse {
    Options options;
    std::vector<std::string> portsWords;
    CLI::App app{"vexlink"};
    CLI::App* sub = nullptr;
    std::optional<std::string> problem;
    bool onlyRequirements = false;  // the problem is a missing or excluded option, no value
    bool badValue = false;          // the problem is a value refused

    explicit Parse(std::vector<std::string> words) {
        app.set_help_flag();
        app.require_subcommand(1);
        // Options are "--name" everywhere: on Windows CLI11 would also take "/name", which a
        // device path such as /dev/ttyUSB0 (a ports set argument) is not.
        app.allow_windows_style_options(false);
        // The last of a repeated option wins; a flag takes no value ("--ascii=yes" is refused).
        app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        app.option_defaults()->disable_flag_override();
        addSubcommands(app, options, portsWords);
        sub = app.get_subcommand(words.front());
        // "--name=" is an empty value, not a request for the next word.
        for (auto word = words.begin() + 1; word != words.end(); ++word) {
            if (word->size() < 4 || word->back() != '=') continue;
            const CLI::Option* o = sub->get_option_no_throw(word->substr(0, word->size() - 1));
            if (o != nullptr && o->get_expected_min() > 0) {
                word->pop_back();
                word = words.insert(word + 1, std::string());
            }
        }
        std::reverse(words.begin(), words.end());  // CLI11 takes the words last first
        try {
            app.parse(words);
        } catch (const CLI::ParseError& e) {
            onlyRequirements = dynamic_cast<const CLI::RequiredError*>(&e) != nullptr ||
                               dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr ||
                               dynamic_cast<const CLI::RequiresError*>(&e) != nullptr;
            badValue = dynamic_cast<const CLI::ValidationError*>(&e) != nullptr;
            problem = describe(e);
            return;
        }
        if (!sub->remaining().empty()) {
            problem = leftOver(sub->remaining().front());
        } else {
            problem = crossCheck(*sub, options, portsWords);
        }
    }

    // A word no option of the subcommand took: an option another subcommand has, an unknown
    // option, or a stray argument.
    std::string leftOver(const std::string& word) {
        const std::string name = vexlink::escapeText(word.substr(0, word.find('=')));
        for (const CLI::App* other : app.get_subcommands({}))
            if (other->get_option_no_throw(name) != nullptr) return "option '" + name + "' does not apply here";
        if (!word.empty() && word.front() == '-') return "unknown option '" + name + "'";
        return "unexpected argument '" + vexlink::escapeText(word) + "'";
    }
};

// One setting of the configuration file: "name = value" or a bare flag, at its line.
struct Setting {
    int line;
    std::string name;
    std::optional<std::string> value;
};

std::vector<Setting> readSettings(const std::string& text) {
    const auto trim = [](const std::string& t) {
        const std::size_t a = t.find_first_not_of(" \t\r");
        return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(" \t\r") - a + 1);
    };
    std::vector<Setting> settings;
    std::size_t from = 0;
    for (int line = 1; from < text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        std::string content = trim(text.substr(from, end - from));
        from = end + 1;
        if (content.empty() || content.front() == '#') continue;
        // A '#' after a blank starts a comment; one inside a word ("a#b") is the word's.
        content = trim(content.substr(0, std::min(content.find(" #"), content.find("\t#"))));
        const std::size_t eq = content.find('=');
        if (eq == std::string::npos) {
            settings.push_back({line, content, std::nullopt});
        } else {
            settings.push_back({line, trim(content.substr(0, eq)), trim(content.substr(eq + 1))});
        }
    }
    return settings;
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

std::string streamConfigPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/vexlink/stream.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/vexlink/stream.conf";
    return {};
}

ParseResult parseCommandLine(const std::vector<std::string>& args, const ConfigFile& config) {
    if (args.empty()) return error("no subcommand given (try 'vexlink --help')");
    const std::string& first = args.front();
    if (first == "--help" || first == "-h" || first == "help") return ShowHelp{programHelp()};
    if (first == "--version") return ShowHelp{programVersion()};
    const auto spec = std::find_if(std::begin(kSubcommands), std::end(kSubcommands),
                                   [&first](const auto& s) { return first == s.name; });
    if (spec == std::end(kSubcommands))
        return error("unknown subcommand '" + vexlink::escapeText(first) + "' (try 'vexlink --help')");
    const Subcommand subcommand = spec->subcommand;

    // --help wins over everything else on the line, mistakes included; the help texts are our
    // own (the manual page is checked against them), not CLI11's.
    if (std::find_if(args.begin() + 1, args.end(), [](const std::string& a) {
            return a == "--help" || a == "-h";
        }) != args.end())
        return ShowHelp{subcommandHelp(subcommand)};

    Parse line(args);
    const std::vector<Setting> settings = streams(subcommand) ? readSettings(config.text)
                                                              : std::vector<Setting>{};
    if (settings.empty() || (line.problem && !line.onlyRequirements)) {
        if (line.problem) return error(*line.problem, subcommand);
        return line.options;
    }

    // The file's settings come first, as options of the subcommand; one the command line gives
    // (either way, for a flag), excludes or stands in for gives way.
    const auto givenFor = [&line](const CLI::Option& o) {
        for (const CLI::Option* other : line.sub->get_options())
            if (other->count() > 0 &&
                (other == &o || (standsIn(o.get_group()) && other->get_group() == o.get_group())))
                return true;
        const std::set<CLI::Option*> excluded = o.get_excludes();
        return std::any_of(excluded.begin(), excluded.end(),
                           [](const CLI::Option* other) { return other->count() > 0; });
    };
    std::vector<std::string> words = {first};
    for (const Setting& s : settings) {
        // The file's path and words are quoted escaped: a control byte there reaches no terminal.
        const std::string at = vexlink::escapeText(config.path) + ":" + std::to_string(s.line) + ": ";
        const std::string name = "'" + vexlink::escapeText(s.name) + "'";
        const CLI::Option* option = line.sub->get_option_no_throw("--" + s.name);
        if (option == nullptr)
            return error(at + name + " is not an option of stream", subcommand);
        const bool flag = option->get_expected_max() == 0;
        if (flag && s.value) return error(at + name + " takes no value", subcommand);
        if (!flag && !s.value)
            return error(at + name + " wants a value: " + vexlink::escapeText(s.name) + " = VALUE",
                         subcommand);
        if (givenFor(*option)) continue;
        std::vector<std::string> setting = {first, "--" + s.name};
        if (s.value) setting.push_back(*s.value);
        // Each value is checked on its own, so that a refusal names its line.
        Parse alone(setting);
        if (alone.badValue)
            return error(at + name + alone.problem->substr(alone.problem->find(' ')),
                         subcommand);
        words.insert(words.end(), setting.begin() + 1, setting.end());
    }
    words.insert(words.end(), args.begin() + 1, args.end());
    Parse merged(words);
    if (!merged.problem) return merged.options;
    // A problem the command line has by itself is the command line's; another is the file's.
    if (line.problem == merged.problem) return error(*merged.problem, subcommand);
    return error(vexlink::escapeText(config.path) + ": " + *merged.problem, subcommand);
}

}  // namespace vexlink_cli
