// Session: a tracker held for as long as a program samples it, through unplugging and
// replugging, with one verdict for every sample.
//
// A session opens the port, identifies the tracker, switches the line to 19200 bit/s when
// asked and the tracker takes it (falling back to 9600 when it does not answer there), sets the
// frame format and checksum mode, and then samples in one of two ways:
//   Sampling::Continuous  the tracker streams at the rate given; Next hands out every frame the
//                         moment its last byte is in (<vexlink/SampleStream.h>).
//   Sampling::UponRequest Next sends the sample request and reads one frame
//                         (Vexlink::ReadFromPort): a read ends within Vexlink::kReadBoundMs,
//                         whatever Next's time-out.
//   Sampling::None        identification only: the caller sends its own commands through Link()
//                         (the version, a reset) and closes the session.
// When the device goes away (an adapter unplugged, a hang-up) or no good sample came for
// lostAfter (the tracker switched off), Next says so once (Gone or Lost, with the sample's
// verdict DeviceGone or TrackerLost) and closes the port; with reconnect on, later calls try the
// same port every retryInterval (a /dev/serial/by-id path comes back with its adapter), identify
// the tracker, set its modes again and say Back; with reconnect off, the session has ended.
// lostAfter = kNeverLost waits for a silent tracker as long as the caller does.
//
//     vexlink::SessionSettings settings;          // continuous, binary, checksum, 75/s, 19200
//     settings.reconnect = true;
//     std::string error;
//     auto session = vexlink::Session::Open("COM3", settings, error);
//     if (!session) { puts(error.c_str()); return 1; }
//     vexlink::PoseShaper shaper;                 // <vexlink/Pose.h>
//     vexlink::SessionSample sample;
//     for (;;) {
//         switch (session->Next(sample, std::chrono::milliseconds(100))) {
//         case vexlink::SessionEvent::Sample:
//             if (sample.verdict == vexlink::Verdict::Good)
//                 send(shaper.Shape(sample.pitch, sample.yaw, sample.roll, sample.arrival));
//             else
//                 puts(vexlink::toString(sample.verdict));   // "checksum error", ...
//             break;
//         case vexlink::SessionEvent::Gone: case vexlink::SessionEvent::Lost:
//             puts(session->Reason().c_str()); break;
//         case vexlink::SessionEvent::Back: shaper.ResetFilter(); break;
//         case vexlink::SessionEvent::Ended: return 1;
//         default: break;                            // timed out, or a signal: check flags
//         }
//     }
//
// Closing. Close (and the destructor) stop the stream ('G'), bring the line back to 9600 bit/s
// when it was switched, and close the port with its reset byte: every goodbye goes out at the
// speed the tracker is at, before the port's own line settings are put back.
//
// Every wait is bounded; the waits between two tries keep within Next's time-out; no loop
// spins. A session is used from one thread at a time. Request reads share one buffer in the
// process (see Vexlink::ReadFromPort): sessions on other threads take turns for them.
#pragma once

#include <vexlink/SampleStream.h>
#include <vexlink/Vexlink.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vexlink {

// The sampling rates the tracker takes: 5 to 75 samples per second in steps of 5.
constexpr bool IsValidRate(int rate) { return rate >= 5 && rate <= 75 && rate % 5 == 0; }
// The line speeds the tracker takes, in bit/s.
constexpr bool IsValidSpeed(int speed) { return speed == 9600 || speed == 19200; }

// The verdict on a sample, or on the tracker when no sample could come.
enum class Verdict : std::uint8_t {
    Good,           // whole, laid out as its format requires, its checksum matching
    ChecksumError,  // a whole binary frame whose checksum byte does not match
    ShortFrame,     // upon request: fewer bytes came than a whole frame has
    Malformed,      // a frame that did not come whole in the stream (a byte lost or too many),
                    // or an ASCII frame of full length whose text is not in its places
    DeviceGone,     // the port's device went away
    TrackerLost,    // no good sample for the session's lostAfter
};

// "good", "checksum error", "short frame", "malformed", "device gone", "tracker lost".
VEXLINK_API const char* toString(Verdict verdict);

// The verdict on a ReadFromPort result, from the count it left in GetBytesRead: below the whole
// body length the frame did not come whole; at it, the checksum failed (binary) or the text is
// not in its places (ASCII).
VEXLINK_API Verdict JudgeRead(int result, int bytesRead, bool ascii, bool checksum);

enum class Sampling { Continuous, UponRequest, None };

// A silent tracker is never taken for lost.
inline constexpr std::chrono::milliseconds kNeverLost = std::chrono::milliseconds::max();

struct SessionSettings {
    Sampling sampling = Sampling::Continuous;
    // The modes: frame format, checksum, rate (continuous only) and speed. Speed 19200 asks for
    // the switch with the fallback to 9600; 9600 stays at 9600; 0 keeps the speed the link is at
    // (for Attach).
    StreamSettings stream{false, true, 75, 19200};
    bool reconnect = false;
    std::chrono::milliseconds retryInterval{500};
    std::chrono::milliseconds lostAfter{3000};  // kNeverLost: never
};

enum class SessionEvent {
    Sample,       // a sample (see its verdict)
    TimedOut,     // nothing within the time-out (also while waiting to try the port again)
    Interrupted,  // a signal interrupted the wait
    Gone,         // the device went away; the port is closed
    Lost,         // no good sample for lostAfter; the port is closed
    Back,         // reconnected: identified, modes set, sampling again
    Ended,        // gone or lost without reconnect, or closed: nothing more comes
};

// One sample as the session took it.
struct SessionSample {
    Verdict verdict = Verdict::Good;
    int pitch = 0;  // whole degrees, valid when verdict is Good (otherwise 0)
    int yaw = 0;
    int roll = 0;
    // Monotonic time (steady_clock) at which the frame's last byte was read (upon request: when
    // the read ended; Gone and Lost: when that was found).
    std::chrono::steady_clock::time_point arrival{};
    // The frame's bytes as received, from its start byte (0xFF or 'Y') on, at most
    // kMaxFrameBytes; none for DeviceGone and TrackerLost.
    int size = 0;
    std::uint8_t bytes[kMaxFrameBytes] = {};
};

class VEXLINK_API Session {
public:
    // Opens and identifies the tracker on port (a name as <vexlink/Ports.h> takes it), settles
    // the speed, sets the modes and starts sampling. Null with a one-line reason (the port's
    // cause and cure, that no tracker answered, or which setting was refused) on failure.
    static std::unique_ptr<Session> Open(const std::string& port, const SessionSettings& settings,
                                         std::string& error);
    // Samples over a link that OpenCom has already opened on port and that the caller keeps (it
    // must outlive the session). Close then stops the stream and leaves the port open, at the
    // speed it is at; a reconnection opens port anew on the same link.
    static std::unique_ptr<Session> Attach(Vexlink& link, const std::string& port,
                                           const SessionSettings& settings, std::string& error);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Waits at most timeout (upon request: one read); sample is written with Sample, Gone and
    // Lost.
    SessionEvent Next(SessionSample& sample, std::chrono::milliseconds timeout);

    // Stops the stream and closes the port as described above (an attached link's port stays
    // open). false with a reason when the close failed (not when the device had already gone).
    // Next then says Ended.
    bool Close(std::string& error);

    // The tracker's link for commands of the caller's own (Sampling::None, or between samples
    // upon request); null while the tracker is away.
    Vexlink* Link();
    const std::string& Port() const;
    const SessionSettings& Settings() const;
    // The line speed in use (19200 or 9600); 0 while the tracker is away.
    int Speed() const;
    bool Connected() const;
    // What the last Gone or Lost was about, as one line: "the device COM3 (/dev/ttyUSB0) has
    // gone away", "no good sample for 3 s: ...".
    const std::string& Reason() const;
    // The totals since the last (re)connection (upon request, short frames count as malformed
    // here; the verdicts tell them apart).
    StreamCounts Counts() const;

private:
    struct State;
    explicit Session(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vexlink
