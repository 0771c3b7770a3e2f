// vexlink capture: a stream whose every byte, both ways, goes to a text file with its
// monotonic time, for an owner to send with a report and for korvisor-sim --replay to play.
//
// The bytes are taken from the library's port tap (<vexlink/PortTap.h>), which sits where the
// library reads and writes the port: a hook in the tool could only see the poses, and one
// above the platform layer would have to be repeated at each command, reader and stream.
#include "Commands.h"
#include "Report.h"

#include <vexlink/Capture.h>
#include <vexlink/PortTap.h>
#include <vexlink/Ports.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace vexlink_cli {

namespace {

struct CaptureFile {
    std::FILE* file = nullptr;
    bool failed = false;
};

// One line per read or write, in the library's capture format.
void record(vexlink::TapDirection direction, const unsigned char* bytes, std::size_t count,
            std::chrono::steady_clock::time_point at, void* context) {
    auto& capture = *static_cast<CaptureFile*>(context);
    const std::string line = vexlink::CaptureLine(direction, bytes, count, at);
    if (std::fputs(line.c_str(), capture.file) == EOF) capture.failed = true;
}

}  // namespace

int runCapture(const Options& options) {
    CaptureFile capture;
    capture.file = std::fopen(options.captureFile.c_str(), "w");
    if (!capture.file) {
        report(options.subcommand,
               "cannot write " + vexlink::escapeText(options.captureFile) + ": " + std::strerror(errno));
        return kExitFailure;
    }
    const std::string header = vexlink::CaptureHeader("a stream on " + vexlink::describePort(options.port));
    if (std::fputs(header.c_str(), capture.file) == EOF) capture.failed = true;

    vexlink::SetPortTap(record, &capture);
    int status = runStream(options);
    vexlink::SetPortTap(nullptr);

    if (std::fclose(capture.file) != 0) capture.failed = true;
    if (capture.failed) {
        report(options.subcommand, "the capture " + vexlink::escapeText(options.captureFile) +
                                       " is incomplete: " + "the file could not be written");
        status = kExitFailure;
    } else {
        report(options.subcommand, "recorded in " + vexlink::escapeText(options.captureFile));
    }
    return status;
}

}  // namespace vexlink_cli
