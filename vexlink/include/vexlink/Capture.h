// Capture: the text file in which `vexlink capture` records every byte that crossed the port, and
// from which `korvisor-sim --replay` plays the tracker's side back. Written and read here only.
//
// One event a line, in the order they happened:
//
//     # vexlink capture of a stream on COM3 (/dev/ttyUSB0)     comments start with '#'
//     vexlink-capture 1 9600                                    header: version, speed at the open
//     5273.417934 host 58                                       seconds, sender, bytes in hex
//     5273.433046 tracker 4b4858
//
// An event is one write of the host ("host": the bytes went to the tracker, stamped just before
// the write) or one read ("tracker": the bytes came from it, stamped when they were read). The
// seconds are the host's monotonic clock, so only their differences mean anything: a point and
// up to 9 decimals (6 are written), never going backwards. Bytes are pairs of hex digits, either
// case, at least one pair. Fields are parted by blanks; blank lines, '#' comment lines and a CR
// before the line end are skipped. The header comes before the first event; its speed is the
// line speed when the port was opened (the link opens every port at 9600 bit/s, so a switch to
// 19200 shows as its command byte among the host's events).
//
//     Capture capture;
//     std::string error;
//     if (!vexlink::ReadCapture("tracker.capture", capture, error))
//         std::fprintf(stderr, "%s\n", error.c_str());   // "tracker.capture:7: not hex"
//
// A capture that breaks any of these rules is refused as a whole, at its first bad line.
#pragma once

#include <vexlink/PortTap.h>
#include <vexlink/Vexlink.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexlink {

inline constexpr int kCaptureVersion = 1;

struct CaptureEvent {
    std::chrono::nanoseconds time{};  // the monotonic time of the write or read
    bool fromHost = false;            // "host": written to the tracker; "tracker": read from it
    std::vector<std::uint8_t> bytes;  // at least one
    int line = 0;                     // where the event is in the file
};

struct Capture {
    int version = kCaptureVersion;
    int speed = 9600;  // the line speed when the port was opened: 9600 or 19200
    std::vector<CaptureEvent> events;
};

// ---- Writing -------------------------------------------------------------------------------
// The lines a capture starts with: comments saying what was recorded (about, with any control
// byte written as '?' so that it stays one comment line) and how to play it back, then the
// header line.
VEXLINK_API std::string CaptureHeader(std::string_view about);
// One event's line, its line end included. An empty count gives an empty text (no event).
VEXLINK_API std::string CaptureLine(TapDirection direction, const unsigned char* bytes,
                                    std::size_t count, std::chrono::steady_clock::time_point at);

// ---- Reading -------------------------------------------------------------------------------
// Reads a capture from its text into capture. false at the first line that breaks the rules
// above, with error "LINE: REASON" (the line after the last when the header never came).
VEXLINK_API bool ParseCapture(std::string_view text, Capture& capture, std::string& error);
// Reads the file at path: as ParseCapture, with error "PATH:LINE: REASON", or "PATH: REASON"
// when the file cannot be read; PATH quoted as vexlink::escapeText writes it.
VEXLINK_API bool ReadCapture(const std::string& path, Capture& capture, std::string& error);

}  // namespace vexlink
