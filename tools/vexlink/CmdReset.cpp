/*
 * Opens a session on the port with sampling set to None and stream speed 0, hard-resets the device
 * through its link, then closes the session and prints the escaped port followed by "reset".
 */
#include "Commands.h"
#include "Report.h"

#include <vexlink/Session.h>
#include <vexlink/Ports.h>

#include <cstdio>

namespace vexlink_cli {

int runReset(const Options& options) {
    vexlink::SessionSettings settings;
    settings.sampling = vexlink::Sampling::None;
    settings.stream.speed = 0;
    std::string error;
    std::unique_ptr<vexlink::Session> session =
        vexlink::Session::Open(options.port, settings, error);
    if (!session) {
        report(options.subcommand, error);
        return kExitFailure;
    }
    session->Link()->HardReset();  // always reports success; only a failed close tells
    if (!session->Close(error)) {
        report(options.subcommand, error);
        return kExitFailure;
    }
    std::printf("%s: reset\n", vexlink::escapeText(options.port).c_str());
    // The printed line counts only once flushed, so a failed flush makes the command fail.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace vexlink_cli
