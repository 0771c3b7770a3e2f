// Feeds arbitrary text to the capture reader. A refusal names a line of the text (or the one
// after the last) and holds no control byte; a capture taken has a known speed, events of at
// least one byte at non-decreasing times on increasing lines, and written out again as the
// tool writes captures (to the microsecond) it reads back the same.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <vexlink/Capture.h>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vexlink::Capture capture;
    std::string error;
    if (!vexlink::ParseCapture(text, capture, error)) {
        for (const char c : error) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        const std::size_t colon = error.find(": ");
        require(colon != std::string::npos && colon > 0);
        const long line = std::strtol(error.c_str(), nullptr, 10);
        long lines = 0;
        for (const char c : text) lines += c == '\n';
        require(line >= 1 && line <= lines + 2);
        return 0;
    }
    require(capture.speed == 9600 || capture.speed == 19200);
    std::string again = vexlink::CaptureHeader("fuzz");
    int previousLine = 0;
    for (std::size_t i = 0; i < capture.events.size(); ++i) {
        const vexlink::CaptureEvent& e = capture.events[i];
        require(!e.bytes.empty() && e.line > previousLine && e.time.count() >= 0);
        if (i > 0) require(e.time >= capture.events[i - 1].time);
        previousLine = e.line;
        const std::chrono::steady_clock::time_point at(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::floor<std::chrono::microseconds>(e.time)));
        again += vexlink::CaptureLine(e.fromHost ? vexlink::TapDirection::ToTracker
                                                 : vexlink::TapDirection::FromTracker,
                                      e.bytes.data(), e.bytes.size(), at);
    }
    vexlink::Capture read;
    require(vexlink::ParseCapture(again, read, error));
    require(read.events.size() == capture.events.size());
    for (std::size_t i = 0; i < read.events.size(); ++i) {
        require(read.events[i].fromHost == capture.events[i].fromHost);
        require(read.events[i].bytes == capture.events[i].bytes);
        require(read.events[i].time == std::chrono::floor<std::chrono::microseconds>(
                                           capture.events[i].time));
    }
    return 0;
}
