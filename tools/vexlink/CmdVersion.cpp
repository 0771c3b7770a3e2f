/*
 * Opens a session on the port with sampling set to None, asks its link for the version text and
 * prints it escaped on a line of its own, then closes the session. A failed open, request, close
 * or final flush each gives the failure status.
 */
#include "Commands.h"
#include "Report.h"

#include <vexlink/Ports.h>
#include <vexlink/Session.h>

#include <cstdio>

namespace vexlink_cli {

int runVersion(const Options& options) {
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
    const char* version = session->Link()->Get_Version();
    if (version == nullptr) {
        report(options.subcommand,
               "the version request to " + vexlink::describePort(options.port) + " failed");
        // The close result is ignored here, so only the failed request is reported.
        session->Close(error);
        return kExitFailure;
    }
    std::printf("%s\n", vexlink::escapeText(version).c_str());
    if (!session->Close(error)) {
        report(options.subcommand, error);
        return kExitFailure;
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace vexlink_cli
