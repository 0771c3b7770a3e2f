// A recorded tracker played back on a pseudo-terminal: `korvisor-sim --replay FILE` and tests.
//
// A capture (written by `vexlink capture`) is text, one event a line:
//
//     # comments start with '#'; blank lines are skipped
//     vexlink-capture 1 9600            the header: format version, line speed at the start
//     1234.500000 host 58               seconds (monotonic), who sent the bytes, bytes in hex
//     1234.515100 tracker 4b4858
//
// The replay plays the tracker's side: it waits for the host's bytes as the capture has them,
// and once a host event has come whole, sends the tracker events that follow it (up to the
// next host event) at their recorded distance from it. So each reply comes after the command
// that drew it, and a continuous stream comes at its recorded pace once the command that
// started it has come. A host byte that is not the next one the capture expects is ignored,
// unless it begins one of the next few host events: the events before that one are then
// skipped (the host stopped a stream earlier than the recording did, or left out a command it
// made). Line speeds are not judged.
#pragma once

#include <korvisor/Simulator.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace korvisor {

inline constexpr int kCaptureFormatVersion = 1;

struct CaptureEvent {
    double seconds = 0;               // monotonic time of the read or write
    bool fromHost = false;            // "host": written to the tracker; "tracker": read from it
    std::vector<std::uint8_t> bytes;  // at least one
};

struct Capture {
    int version = kCaptureFormatVersion;
    int speed = 9600;  // the line speed when the port was opened
    std::vector<CaptureEvent> events;
};

// Parses a capture; throws std::invalid_argument "line N: REASON" for anything else (a
// missing or later header, an unknown version, an odd or non-hex byte string, times that go
// backwards).
Capture parseCapture(std::istream& in);
// Reads and parses the file; std::invalid_argument also when it cannot be read.
Capture readCapture(const std::string& path);

class Replay {
public:
    // linkPath as Options::linkPath.
    explicit Replay(Capture capture, std::string linkPath = {});
    ~Replay();  // stops and removes the link
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Opens the pseudo-terminal and starts playing on a thread of its own; throws
    // std::system_error when no pseudo-terminal or link can be made.
    void start();
    void stop();

    std::string devicePath() const;
    // Whether every event of the capture has been played (or skipped).
    bool finished() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvisor
