// PoseSession: a streaming tracker held for as long as a head-tracking program runs, through
// unplugging and replugging; and Joystick, the poses as a virtual joystick.
//
// A session opens the port, identifies the tracker, switches the line to 19200 bit/s when the
// tracker takes it (a frame then spends half as long on the wire) and falls back to 9600 when
// the tracker does not answer there, and starts continuous sampling (<vexlink/SampleStream.h>).
// Next hands out every frame as the stream does. When the device goes away (an adapter
// unplugged, a hang-up) or no good frame came for lostAfter (the tracker switched off), Next
// says so once (Gone or Lost) and closes the port; with reconnect on, later calls try the same
// port every retryInterval (a /dev/serial/by-id path comes back with its adapter), identify the
// tracker, set its modes again and say Back; with reconnect off, the session has ended.
//
//     vexlink::SessionSettings settings;          // binary, checksum, 75/s, 19200 if it can
//     settings.reconnect = true;
//     std::string error;
//     auto session = vexlink::PoseSession::Open("COM3", settings, error);
//     if (!session) { puts(error.c_str()); return 1; }
//     vexlink::PoseShaper shaper;                 // <vexlink/Pose.h>
//     vexlink::StreamSample frame;
//     for (;;) {
//         switch (session->Next(frame, std::chrono::milliseconds(100))) {
//         case vexlink::SessionEvent::Sample:
//             if (frame.verdict == vexlink::FrameVerdict::Good)
//                 send(shaper.Shape(frame.pitch, frame.yaw, frame.roll, frame.arrival));
//             break;
//         case vexlink::SessionEvent::Gone: case vexlink::SessionEvent::Lost: ... // say so
//         case vexlink::SessionEvent::Back: shaper.ResetFilter(); break;
//         case vexlink::SessionEvent::Ended: return 1;
//         default: break;                            // timed out, or a signal: check flags
//         }
//     }
//
// Every wait is bounded by Next's time-out, the waits between two tries included; no loop
// spins. Close (and the destructor) stop the stream ('G') and close the port with its reset
// byte. A session is used from one thread at a time.
#pragma once

#include <vexlink/Pose.h>
#include <vexlink/SampleStream.h>
#include <vexlink/Vexlink.h>

#include <chrono>
#include <memory>
#include <string>

namespace vexlink {

struct SessionSettings {
    // The stream's modes; speed 19200 asks for the switch with the fallback to 9600, 9600 stays
    // at 9600.
    StreamSettings stream{false, true, 75, 19200};
    bool reconnect = false;
    std::chrono::milliseconds retryInterval{500};
    std::chrono::milliseconds lostAfter{3000};
};

enum class SessionEvent {
    Sample,       // a frame (see its verdict)
    TimedOut,     // nothing within the time-out (also while waiting to try the port again)
    Interrupted,  // a signal interrupted the wait
    Gone,         // the device went away; the port is closed
    Lost,         // no good frame for lostAfter; the port is closed
    Back,         // reconnected: identified, modes set, streaming again
    Ended,        // gone or lost without reconnect: nothing more comes
};

class VEXLINK_API PoseSession {
public:
    // Opens and identifies the tracker on port ("COM1".."COM4" or a device path), settles the
    // speed and starts streaming. Null with a one-line reason (the port's cause and cure, or
    // that no tracker answered) on failure.
    static std::unique_ptr<PoseSession> Open(const std::string& port,
                                             const SessionSettings& settings, std::string& error);
    // Streams over a link that OpenCom has already opened on port and that the caller keeps
    // (it must outlive the session). Close then stops the stream and leaves the port open; a
    // reconnection opens port anew on the same link.
    static std::unique_ptr<PoseSession> Attach(Vexlink& link, const std::string& port,
                                               const SessionSettings& settings,
                                               std::string& error);
    ~PoseSession();
    PoseSession(const PoseSession&) = delete;
    PoseSession& operator=(const PoseSession&) = delete;

    // Waits at most timeout; frame is written only with SessionEvent::Sample.
    SessionEvent Next(StreamSample& frame, std::chrono::milliseconds timeout);

    // Stops the stream and closes the port (an attached link's port stays open). false with a
    // reason when the close failed (not when the device had already gone). Next then says
    // Ended.
    bool Close(std::string& error);

    const std::string& Port() const;
    // The line speed in use (19200 or 9600); 0 while the tracker is away.
    int Speed() const;
    bool Connected() const;
    // What the last Gone or Lost was about, as one line: "the device COM3 (/dev/ttyUSB0) has
    // gone away", "no good sample for 3 s: ...".
    const std::string& Reason() const;
    // The stream's totals since the last (re)connection.
    StreamCounts Counts() const;

private:
    struct State;
    explicit PoseSession(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A uinput virtual joystick named "Vexlink head tracker": axes ABS_RX, ABS_RY, ABS_RZ carry yaw,
// pitch and roll, 0 at the centre and full scale at -180 and +180 degrees (in hundredths of a
// degree), and one button (BTN_TRIGGER, never pressed) so that SDL and games take it for a
// joystick. Linux only (libevdev); needs write access to /dev/uinput, which the udev rule
// shipped with the tools gives the user at the seat.
class VEXLINK_API Joystick {
public:
    static constexpr const char* kName = "Vexlink head tracker";
    static constexpr int kFullScale = 18000;  // hundredths of a degree at +180

    // Null with a one-line reason when the device cannot be made (no /dev/uinput, no access,
    // or not Linux).
    static std::unique_ptr<Joystick> Create(std::string& error);
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    // Moves the axes to the pose. false when the kernel refused the events.
    bool Send(const Pose& pose);
    // The device node made, e.g. /dev/input/event7 (empty if the system did not say).
    std::string DevicePath() const;

private:
    struct State;
    explicit Joystick(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vexlink
