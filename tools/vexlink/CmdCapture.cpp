// vexlink capture: a stream whose every byte, both ways, goes to a text file with its
// monotonic time, for an owner to send with a report and for korvisor-sim --replay to play.
//
// The bytes are taken from the library's port tap (<vexlink/PortTap.h>), which sits where the
// library reads and writes the port: a hook in the tool could only see the poses, and one
// above the platform layer would have to be repeated at each command, reader and stream.
#include "Commands.h"
#include "Report.h"

#include <vexlink/PortTap.h>
#include <vexlink/Ports.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace vexlink_cli {

namespace {

// The file's format version, written in its header line.
constexpr int kCaptureVersion = 1;
// The library opens every port at 9600 bit/s; a switch to 19200 shows as the 'K' command.
constexpr int kOpeningSpeed = 9600;

struct CaptureFile {
    std::FILE* file = nullptr;
    bool failed = false;
};

// One line per read or write: seconds, who sent the bytes, the bytes in hex.
void record(vexlink::TapDirection direction, const unsigned char* bytes, std::size_t count,
            std::chrono::steady_clock::time_point at, void* context) {
    auto& capture = *static_cast<CaptureFile*>(context);
    const double seconds = std::chrono::duration<double>(at.time_since_epoch()).count();
    int r = std::fprintf(capture.file, "%.6f %s ", seconds,
                         direction == vexlink::TapDirection::ToTracker ? "host" : "tracker");
    for (std::size_t i = 0; i < count && r >= 0; ++i)
        r = std::fprintf(capture.file, "%02x", bytes[i]);
    if (r < 0 || std::fputc('\n', capture.file) == EOF) capture.failed = true;
}

}  // namespace

int runCapture(const Options& options) {
    CaptureFile capture;
    capture.file = std::fopen(options.captureFile.c_str(), "w");
    if (!capture.file) {
        report(options.subcommand,
               "cannot write " + options.captureFile + ": " + std::strerror(errno));
        return kExitFailure;
    }
    std::fprintf(capture.file,
                 "# vexlink capture of a stream on %s\n"
                 "# seconds (monotonic), sender (host or tracker), bytes in hex;\n"
                 "# play it back with korvisor-sim --replay FILE\n"
                 "vexlink-capture %d %d\n",
                 vexlink::describePort(options.port).c_str(), kCaptureVersion, kOpeningSpeed);

    vexlink::SetPortTap(record, &capture);
    int status = runStream(options);
    vexlink::SetPortTap(nullptr);

    if (std::fclose(capture.file) != 0) capture.failed = true;
    if (capture.failed) {
        report(options.subcommand, "the capture " + options.captureFile +
                                       " is incomplete: " + "the file could not be written");
        status = kExitFailure;
    } else {
        report(options.subcommand, "recorded in " + options.captureFile);
    }
    return status;
}

}  // namespace vexlink_cli
