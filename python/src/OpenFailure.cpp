/*
 * Builds the PortFailure that a Python error is raised from when a port will not open, using the
 * library's last recorded port error. Also builds the message for a port that opened but where no
 * tracker answered.
 */
#include "OpenFailure.h"

#include <vexlink/Ports.h>

namespace vexlink_python {

PortFailure lastOpenFailure(const std::string& port) {
    const vexlink::PortError error = vexlink::lastPortError();
    PortFailure failure;
    failure.message = vexlink::describePortError(error);
    // A library error with no description falls back to a generic "cannot open" text naming the
    // escaped port.
    if (failure.message.empty()) failure.message = "cannot open " + vexlink::escapeText(port);
    // An osError of 0 leaves failure.error untouched, so no errno is reported.
    if (error.osError != 0) failure.error = error.osError;
    failure.path = error.path;
    failure.fault = vexlink::toString(error.fault);
    failure.holder = error.holder;
    return failure;
}

std::string noTrackerMessage(const std::string& port) {
    return "no tracker answered on " + vexlink::describePort(port);
}

}  // namespace vexlink_python
