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

}  // namespace vexlink_cli
