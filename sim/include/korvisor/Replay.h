// A recorded tracker played back on a pseudo-terminal: `korvisor-sim --replay FILE` and tests.
// The capture (written by `vexlink capture`) is read by the library: <vexlink/Capture.h>.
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

#include <vexlink/Capture.h>

#include <memory>
#include <string>

namespace korvisor {

class Replay {
public:
    // linkPath as Options::linkPath.
    explicit Replay(vexlink::Capture capture, std::string linkPath = {});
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
