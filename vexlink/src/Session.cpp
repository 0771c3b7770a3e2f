// The session: open, settle the speed, set the modes, sample continuously or upon request, and
// come back after the tracker went away.
#include <vexlink/Ports.h>
#include <vexlink/Session.h>

#include "Protocol.h"
#include "platform/Clock.h"
#include "platform/CommApi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace vexlink {

namespace {

using platform::Clock;

// A failed request read that came back at once (a tracker that sends nothing) is made to last
// this long, so that a caller reading in a loop never spins.
constexpr auto kMinFailedReadTime = std::chrono::milliseconds(10);

// ReadFromPort shares one buffer among all links: one request read at a time in the process.
std::mutex gRequestReads;

// A tracker left streaming at 19200 bit/s (its adapter unplugged mid-stream, or a program that
// ended without its goodbye) cannot hear OpenCom's switch back to 9600 when the port opens at
// another speed, as a newly plugged adapter's does: the switch goes to it at 19200 on the bare
// port, and the port is closed again (its own settings put back). True when the byte went out.
bool sendSwitchTo9600At19200(const std::string& port) {
    const HANDLE handle = platform::CreateFileA(port.c_str());
    if (handle == INVALID_HANDLE_VALUE) return false;
    DCB dcb;
    bool sent = platform::GetCommState(handle, &dcb);
    dcb.BaudRate = 19200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    DWORD written = 0;
    sent = sent && platform::SetCommState(handle, &dcb) &&
           platform::WriteFile(handle, protocol::kSpeed9600, 1, &written) && written == 1;
    platform::CloseHandle(handle);
    return sent;
}

Clock::time_point after(Clock::time_point from, std::chrono::milliseconds span) {
    if (span == kNeverLost || span >= std::chrono::duration_cast<std::chrono::milliseconds>(
                                          Clock::time_point::max() - from))
        return Clock::time_point::max();
    return from + span;
}

}  // namespace

const char* toString(Verdict verdict) {
    switch (verdict) {
    case Verdict::Good: return "good";
    case Verdict::ChecksumError: return "checksum error";
    case Verdict::ShortFrame: return "short frame";
    case Verdict::Malformed: return "malformed";
    case Verdict::DeviceGone: return "device gone";
    case Verdict::TrackerLost: return "tracker lost";
    }
    return "malformed";
}

Verdict JudgeRead(int result, int bytesRead, bool ascii, bool checksum) {
    if (result == 1) return Verdict::Good;
    if (bytesRead < wholeBodyLength(ascii, checksum)) return Verdict::ShortFrame;
    return ascii ? Verdict::Malformed : Verdict::ChecksumError;
}

struct Session::State {
    std::string port;
    SessionSettings settings;
    std::unique_ptr<Vexlink> owned;  // the link of a session that opened its own
    Vexlink* link = nullptr;         // the link in use; null while the tracker is away
    Vexlink* attached = nullptr;     // the caller's link, for Attach
    std::unique_ptr<SampleStream> stream;
    int speed = 0;
    bool ended = false;
    Clock::time_point lastGood{};
    Clock::time_point nextTry{};
    std::string reason;
    StreamCounts counts{};       // upon request, and a stream's last totals
    long answeredSinceGood = 0;  // frames that came, none good, since the last good one

    // Opens (unless the attached link is open already), identifies, settles the speed and
    // starts sampling. false with a reason.
    bool connect(std::string& error, bool alreadyOpen = false);
    bool setModes();
    // Stops the stream and closes the port (the reset byte goes out when it can); keepOpen
    // leaves an attached link's port open.
    bool disconnect(bool keepOpen = false);
    void take(const SessionSample& sample);
    SessionEvent away(SessionEvent event, SessionSample& sample);
    SessionEvent request(SessionSample& sample, std::chrono::milliseconds timeout);
    SessionEvent streamed(SessionSample& sample, std::chrono::milliseconds timeout);
};

bool Session::State::connect(std::string& error, bool alreadyOpen) {
    if (attached == nullptr) owned = std::make_unique<Vexlink>();
    link = attached != nullptr ? attached : owned.get();
    bool opened = alreadyOpen || link->OpenCom(port.c_str()) == 1;
    // A port that opened but found no tracker at 9600 may hold one still at 19200.
    if (!opened && link->GetComHandle() != INVALID_HANDLE_VALUE &&
        settings.stream.speed == 19200 && sendSwitchTo9600At19200(port))
        opened = link->OpenCom(port.c_str()) == 1;
    if (!opened) {
        // No handle: the port did not open; with one, it opened but no tracker answered (and the
        // library has closed it again).
        error = link->GetComHandle() == INVALID_HANDLE_VALUE
                    ? describePortError(lastPortError())
                    : "no tracker answered on " + describePort(port);
        link = nullptr;
        owned.reset();
        return false;
    }
    link->SetPortId(comNumber(port));

    // OpenCom leaves the line at 9600 with the tracker identified there. At 19200 the tracker
    // must answer its identification again; one that did not take the switch is sent back to
    // 9600 (harmless to one that never left it) and identified there.
    if (settings.stream.speed == 19200 && link->GetCurrentSpeed() != 19200) {
        if (link->Set19200() != 1 || link->checkForKorvisor() != 1) {
            if (link->Set9600() != 1 || link->checkForKorvisor() != 1) {
                error = "the tracker on " + describePort(port) +
                        " no longer answers after a speed switch";
                speed = link->GetCurrentSpeed();
                disconnect(alreadyOpen);
                return false;
            }
        }
    } else if (settings.stream.speed == 9600) {
        link->Set9600();  // does nothing at 9600
    }
    speed = link->GetCurrentSpeed();
    if (!setModes()) {
        error = settings.sampling == Sampling::Continuous
                    ? "cannot start continuous sampling on " + describePort(port)
                    : "cannot send the sampling modes to the tracker on " + describePort(port);
        disconnect(alreadyOpen);
        return false;
    }
    counts = {};
    answeredSinceGood = 0;
    lastGood = Clock::now();
    return true;
}

bool Session::State::setModes() {
    if (settings.sampling == Sampling::None) return true;
    if (settings.sampling == Sampling::Continuous) {
        stream = std::make_unique<SampleStream>(*link);
        StreamSettings modes = settings.stream;
        modes.speed = 0;  // settled above
        return stream->Start(modes);
    }
    const char* format = settings.stream.ascii ? kAsciiFrames : kBinaryFrames;
    if (link->SendToPort(format) != 1) return false;
    link->SetDataMode(format[0]);
    if (link->GetTransMode() != kUponRequest[0]) {
        if (link->SendToPort(kUponRequest) != 1) return false;
        link->SetTransMode(kUponRequest[0]);
    }
    return (settings.stream.checksum ? link->CheckSumOn() : link->CheckSumOff()) == 1;
}

bool Session::State::disconnect(bool keepOpen) {
    if (link == nullptr) return true;
    // A port that a reconnection of another session on the same link closed is not closed again.
    const bool open = link->CheckIfBusy() == 1;
    const bool closing = open && !(keepOpen && attached != nullptr);
    if (stream) {
        counts = stream->Counts();
        stream->Stop();
        stream.reset();
    }
    // Back to 9600 first, so that tracker and port agree on the speed to the last byte of the
    // goodbye (CloseCom puts the port's own settings back only as it closes).
    if (closing && speed != 0 && link->GetCurrentSpeed() == 19200) link->Set9600();
    if (open && speed != 0 && link->GetTransMode() != kUponRequest[0]) {
        link->SendToPort(kUponRequest);  // a failure shows in the close below
        link->SetTransMode(kUponRequest[0]);
    }
    bool closed = true;
    if (closing) closed = link->CloseCom(link->GetComHandle()) == 1;
    link = nullptr;
    owned.reset();
    speed = 0;
    return closed;
}

void Session::State::take(const SessionSample& sample) {
    switch (sample.verdict) {
    case Verdict::Good: ++counts.good; break;
    case Verdict::ChecksumError: ++counts.checksumErrors; break;
    default: ++counts.malformed; break;
    }
}

SessionEvent Session::State::away(SessionEvent event, SessionSample& sample) {
    sample = SessionSample{};
    sample.arrival = Clock::now();
    if (event == SessionEvent::Gone) {
        sample.verdict = Verdict::DeviceGone;
        reason = "the device " + describePort(port) + " has gone away";
        speed = 0;  // a device that has gone takes no speed switch
    } else {
        sample.verdict = Verdict::TrackerLost;
        char text[64];
        std::snprintf(text, sizeof text, "no good sample for %.0f s",
                      std::chrono::duration<double>(settings.lostAfter).count());
        reason = std::string(text) + ": the tracker on " + describePort(port) +
                 (answeredSinceGood > 0
                      ? " sends frames, but none was whole with a matching checksum"
                      : " is lost");
    }
    // Without reconnect, an attached link's port stays for its owner to close.
    disconnect(!settings.reconnect);
    nextTry = Clock::now() + settings.retryInterval;
    if (!settings.reconnect) ended = true;
    return event;
}

SessionEvent Session::State::request(SessionSample& sample, std::chrono::milliseconds timeout) {
    if (Clock::now() >= after(lastGood, settings.lostAfter)) return away(SessionEvent::Lost, sample);
    const Clock::time_point deadline = Clock::now() + timeout;
    const Clock::time_point before = Clock::now();
    int result = 0;
    SessionSample taken;
    {
        std::lock_guard lock(gRequestReads);
        result = link->ReadFromPort();
        const bool ascii = link->GetDataMode() != kBinaryFrames[0];
        const int count = link->GetBytesRead();
        taken.verdict = JudgeRead(result, count, ascii, link->GetCheckStatus() == 1);
        // The frame as it came: a binary frame as counted; an ASCII one from its 'Y', which the
        // count leaves out.
        const unsigned char* buffer = link->GetDataBuffer();
        int size = count;
        if (ascii) size = buffer[0] == 'Y' ? 1 + count : 0;
        taken.size = std::clamp(size, 0, kMaxFrameBytes);
        std::memcpy(taken.bytes, buffer, static_cast<std::size_t>(taken.size));
        if (result == 1) link->Get_PYR(&taken.pitch, &taken.yaw, &taken.roll);
    }
    taken.arrival = Clock::now();
    if (result != 1 && link->CheckIfGone() == 1) return away(SessionEvent::Gone, sample);
    take(taken);
    if (taken.verdict == Verdict::Good) {
        lastGood = taken.arrival;
        answeredSinceGood = 0;
    } else {
        if (taken.verdict != Verdict::ShortFrame) ++answeredSinceGood;
        if (taken.arrival - before < kMinFailedReadTime)
            platform::SleepUntil(std::min(deadline, before + kMinFailedReadTime));
    }
    sample = taken;
    return SessionEvent::Sample;
}

SessionEvent Session::State::streamed(SessionSample& sample, std::chrono::milliseconds timeout) {
    // A frame is waited for no longer than the tracker has left before it counts as lost.
    const Clock::time_point lostAt = after(lastGood, settings.lostAfter);
    const Clock::time_point now = Clock::now();
    if (now >= lostAt) return away(SessionEvent::Lost, sample);
    const auto wait = lostAt - now < timeout
                          ? std::chrono::duration_cast<std::chrono::milliseconds>(lostAt - now)
                          : timeout;
    StreamSample frame;
    switch (stream->Next(frame, wait)) {
    case StreamResult::Sample: break;
    case StreamResult::Interrupted: return SessionEvent::Interrupted;
    case StreamResult::TimedOut:
        if (Clock::now() >= lostAt) return away(SessionEvent::Lost, sample);
        return SessionEvent::TimedOut;
    case StreamResult::DeviceGone:
    case StreamResult::NotStreaming: return away(SessionEvent::Gone, sample);
    }
    switch (frame.verdict) {
    case FrameVerdict::Good:
        sample.verdict = Verdict::Good;
        lastGood = frame.arrival;
        answeredSinceGood = 0;
        break;
    case FrameVerdict::ChecksumError: sample.verdict = Verdict::ChecksumError; break;
    case FrameVerdict::Malformed: sample.verdict = Verdict::Malformed; break;
    }
    if (sample.verdict != Verdict::Good) ++answeredSinceGood;
    sample.pitch = frame.pitch;
    sample.yaw = frame.yaw;
    sample.roll = frame.roll;
    sample.arrival = frame.arrival;
    sample.size = std::clamp(frame.size, 0, kMaxFrameBytes);
    std::memcpy(sample.bytes, frame.bytes, static_cast<std::size_t>(sample.size));
    return SessionEvent::Sample;
}

Session::Session(std::unique_ptr<State> state) : state_(std::move(state)) {}

Session::~Session() { state_->disconnect(true); }

namespace {

// A port name the library does not take is left for OpenCom to refuse, with its cause.
std::string spelt(const std::string& port) {
    const std::string name = portName(port);
    return name.empty() ? port : name;
}

bool settingsHold(const SessionSettings& settings, std::string& error) {
    if (settings.sampling == Sampling::Continuous && !IsValidRate(settings.stream.rate)) {
        error = "the rate must be 5 to 75 samples per second in steps of 5, not " +
                std::to_string(settings.stream.rate);
        return false;
    }
    if (settings.stream.speed != 0 && !IsValidSpeed(settings.stream.speed)) {
        error = "the speed must be 9600 or 19200 bit/s, not " +
                std::to_string(settings.stream.speed);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Session> Session::Open(const std::string& port, const SessionSettings& settings,
                                       std::string& error) {
    if (!settingsHold(settings, error)) return nullptr;
    auto state = std::make_unique<State>();
    state->port = spelt(port);
    state->settings = settings;
    if (!state->connect(error)) return nullptr;
    return std::unique_ptr<Session>(new Session(std::move(state)));
}

std::unique_ptr<Session> Session::Attach(Vexlink& link, const std::string& port,
                                         const SessionSettings& settings, std::string& error) {
    if (!settingsHold(settings, error)) return nullptr;
    auto state = std::make_unique<State>();
    state->port = spelt(port);
    state->settings = settings;
    state->attached = &link;
    if (!state->connect(error, true)) return nullptr;
    return std::unique_ptr<Session>(new Session(std::move(state)));
}

SessionEvent Session::Next(SessionSample& sample, std::chrono::milliseconds timeout) {
    State& s = *state_;
    if (s.ended) return SessionEvent::Ended;

    if (s.link == nullptr) {  // away: wait for the next try, within the time-out
        if (Clock::now() < s.nextTry) {
            platform::SleepUntil(std::min(Clock::now() + timeout, s.nextTry));
            if (Clock::now() < s.nextTry) return SessionEvent::TimedOut;
        }
        std::string ignored;
        if (!s.connect(ignored)) {
            s.nextTry = Clock::now() + s.settings.retryInterval;
            return SessionEvent::TimedOut;
        }
        return SessionEvent::Back;
    }
    switch (s.settings.sampling) {
    case Sampling::Continuous: return s.streamed(sample, timeout);
    case Sampling::UponRequest: return s.request(sample, timeout);
    case Sampling::None: break;
    }
    platform::SleepUntil(Clock::now() + timeout);
    return SessionEvent::TimedOut;
}

bool Session::Close(std::string& error) {
    state_->ended = true;
    const bool hadDevice = state_->link != nullptr;
    if (!state_->disconnect(true) && hadDevice) {
        error = "closing " + describePort(state_->port) + " failed";
        return false;
    }
    return true;
}

Vexlink* Session::Link() { return state_->link; }
const std::string& Session::Port() const { return state_->port; }
const SessionSettings& Session::Settings() const { return state_->settings; }
int Session::Speed() const { return state_->speed; }
bool Session::Connected() const { return state_->link != nullptr; }
const std::string& Session::Reason() const { return state_->reason; }
StreamCounts Session::Counts() const {
    return state_->stream ? state_->stream->Counts() : state_->counts;
}

}  // namespace vexlink
