/*
 * Asks running streams, through the control socket, to recenter or to pause. The request can be
 * limited to the stream on one port when a port is given. Each command prints one line per stream
 * that answered. It fails when the request itself fails, when no stream answered, or when standard
 * output cannot be flushed.
 */
#include "Commands.h"
#include "ControlSocket.h"
#include "Report.h"

#include <vexlink/Ports.h>

#include <cstdio>

namespace vexlink_cli {

int runCenter(const Options& options) {
    std::vector<std::string> answered;
    std::string error;
    std::optional<std::string> port;
    // An empty port option leaves port unset, so the request is not limited to one port and the
    // "no stream is running" message is used.
    if (!options.port.empty()) port = options.port;
    if (!requestRecenter(port, answered, error)) {
        report(options.subcommand, error);
        return kExitFailure;
    }
    if (answered.empty()) {
        report(options.subcommand, port ? "no stream runs on " + vexlink::escapeText(*port) : "no stream is running");
        return kExitFailure;
    }
    for (const std::string& p : answered) std::printf("recentered the stream on %s\n", vexlink::escapeText(p).c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

int runPause(const Options& options) {
    std::vector<std::string> answered;
    std::string error;
    std::optional<std::string> port;
    if (!options.port.empty()) port = options.port;
    if (!requestPause(port, answered, error)) {
        report(options.subcommand, error);
        return kExitFailure;
    }
    if (answered.empty()) {
        report(options.subcommand, port ? "no stream runs on " + vexlink::escapeText(*port) : "no stream is running");
        return kExitFailure;
    }
    // Each answer is the port, a newline, then the state: "COM3\nheld" prints as held on COM3. An
    // answer without a newline gives state "?", which prints as tracking, and substr(0, npos)
    // keeps the whole answer as the port.
    for (const std::string& a : answered) {
        const std::size_t newline = a.find('\n');
        const std::string state = newline == std::string::npos ? "?" : a.substr(newline + 1);
        std::printf("the stream on %s is %s\n", vexlink::escapeText(a.substr(0, newline)).c_str(),
                    state == "held" ? "held" : "tracking");
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace vexlink_cli
