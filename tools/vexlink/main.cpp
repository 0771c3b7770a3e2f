// vexlink: the Korvisor tracker from the command line.
#include "Commands.h"
#include "Options.h"
#include "Report.h"
#include "StopSignal.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The whole file, or nothing when it cannot be read (a missing file is no error).
std::optional<std::string> readTextFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vexlink_cli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // stream (and capture, which records a stream) takes options from its configuration file
    // too; the command line wins.
    ConfigFile config;
    if (!args.empty() && (args.front() == "stream" || args.front() == "capture")) {
        config.path = streamConfigPath();
        config.text = readTextFile(config.path).value_or(std::string());
    }
    ParseResult parsed = parseCommandLine(args, config);
    if (const ShowHelp* help = std::get_if<ShowHelp>(&parsed)) {
        std::fputs(help->text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    }
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        if (usage->subcommand) {
            std::fprintf(stderr, "vexlink %s: %s\n", subcommandName(*usage->subcommand),
                         usage->message.c_str());
        } else {
            std::fprintf(stderr, "vexlink: %s\n", usage->message.c_str());
        }
        return kExitUsage;
    }
    const Options& options = std::get<Options>(parsed);

    installStopHandlers();
    installLibraryMessages();
    switch (options.subcommand) {
    case Subcommand::Detect: return runDetect(options);
    case Subcommand::Version: return runVersion(options);
    case Subcommand::Read: return runRead(options);
    case Subcommand::Stream: return runStream(options);
    case Subcommand::Capture: return runCapture(options);
    case Subcommand::Reset: return runReset(options);
    case Subcommand::Ports: return runPorts(options);
    case Subcommand::Center: return runCenter(options);
    case Subcommand::Pause: return runPause(options);
    }
    return kExitFailure;
}
