// The streaming session: open, settle the speed, stream, and come back after the tracker went away.
#include <vexlink/Ports.h>
#include <vexlink/PoseStream.h>

#include "Protocol.h"
#include "platform/Clock.h"
#include "platform/CommApi.h"

#include <algorithm>
#include <cstdio>

namespace vexlink {

namespace {

using platform::Clock;

std::string describePort(const std::string& port) {
    const ResolvedPort resolved = resolvePort(port);
    if (resolved.source == PortSource::Path) return escapeText(port);
    return escapeText(port) + " (" +
           (resolved.path.empty() ? std::string("no port") : escapeText(resolved.path)) + ")";
}

// A tracker left streaming at 19200 bit/s (its adapter unplugged mid-stream) cannot hear
// OpenCom's switch back to 9600 when the port opens at another speed, as a newly plugged
// adapter's does: the switch goes to it at 19200 on the bare port, and the port is closed again
// (its own settings put back). True when the byte went out.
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

}  // namespace

struct PoseSession::State {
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
    StreamCounts lastCounts{};

    // Opens (unless the attached link is open already), identifies, settles the speed and
    // starts streaming. false with a reason.
    bool connect(std::string& error, bool alreadyOpen = false);
    // Stops the stream and closes the port (the reset byte goes out when it can); keepOpen
    // leaves an attached link's port open.
    bool disconnect(bool keepOpen = false);
};

bool PoseSession::State::connect(std::string& error, bool alreadyOpen) {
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
    // The link numbers COM1..COM4 only.
    if (port.size() == 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '4')
        link->SetPortId(port[3] - '0');

    // OpenCom leaves the line at 9600 with the tracker identified there. At 19200 the tracker
    // must answer its identification again; one that did not take the switch is sent back to
    // 9600 (harmless to one that never left it) and identified there.
    speed = 9600;
    if (settings.stream.speed == 19200) {
        if (link->Set19200() == 1 && link->checkForKorvisor() == 1) {
            speed = 19200;
        } else if (link->Set9600() != 1 || link->checkForKorvisor() != 1) {
            error = "the tracker on " + describePort(port) + " no longer answers after a speed switch";
            disconnect(alreadyOpen);
            return false;
        }
    }
    stream = std::make_unique<SampleStream>(*link);
    StreamSettings modes = settings.stream;
    modes.speed = 0;  // settled above
    if (!stream->Start(modes)) {
        error = "cannot start continuous sampling on " + describePort(port);
        disconnect(alreadyOpen);
        return false;
    }
    lastGood = Clock::now();
    return true;
}

bool PoseSession::State::disconnect(bool keepOpen) {
    if (link == nullptr) return true;
    if (stream) {
        lastCounts = stream->Counts();
        stream->Stop();
        stream.reset();
    }
    bool closed = true;
    if (!(keepOpen && attached != nullptr)) {
        // Back to 9600 before the reset byte, so that tracker and port agree on the speed to
        // the last byte (CloseCom puts the port's own settings back as it closes).
        if (speed == 19200) link->Set9600();
        closed = link->CloseCom(link->GetComHandle()) == 1;
    }
    link = nullptr;
    owned.reset();
    speed = 0;
    return closed;
}

PoseSession::PoseSession(std::unique_ptr<State> state) : state_(std::move(state)) {}

PoseSession::~PoseSession() { state_->disconnect(true); }

std::unique_ptr<PoseSession> PoseSession::Open(const std::string& port,
                                               const SessionSettings& settings,
                                               std::string& error) {
    auto state = std::make_unique<State>();
    state->port = port;
    state->settings = settings;
    if (!state->connect(error)) return nullptr;
    return std::unique_ptr<PoseSession>(new PoseSession(std::move(state)));
}

std::unique_ptr<PoseSession> PoseSession::Attach(Vexlink& link, const std::string& port,
                                                 const SessionSettings& settings,
                                                 std::string& error) {
    auto state = std::make_unique<State>();
    state->port = port;
    state->settings = settings;
    state->attached = &link;
    if (!state->connect(error, true)) return nullptr;
    return std::unique_ptr<PoseSession>(new PoseSession(std::move(state)));
}

SessionEvent PoseSession::Next(StreamSample& frame, std::chrono::milliseconds timeout) {
    State& s = *state_;
    if (s.ended) return SessionEvent::Ended;
    const Clock::time_point deadline = Clock::now() + timeout;

    if (s.link == nullptr) {  // away: wait for the next try, within the time-out
        if (Clock::now() < s.nextTry) {
            platform::SleepUntil(std::min(deadline, s.nextTry));
            if (Clock::now() < s.nextTry) return SessionEvent::TimedOut;
        }
        std::string ignored;
        if (!s.connect(ignored)) {
            s.nextTry = Clock::now() + s.settings.retryInterval;
            return SessionEvent::TimedOut;
        }
        return SessionEvent::Back;
    }

    // A frame is waited for no longer than the tracker has left before it counts as lost.
    const auto lostAt = s.lastGood + s.settings.lostAfter;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(Clock::duration::zero(), std::min(deadline, lostAt) - Clock::now()));
    const StreamResult r = s.stream->Next(frame, wait);
    SessionEvent away = SessionEvent::Sample;
    switch (r) {
    case StreamResult::Sample:
        if (frame.verdict == FrameVerdict::Good) {
            s.lastGood = frame.arrival;
            return SessionEvent::Sample;
        }
        if (Clock::now() < lostAt) return SessionEvent::Sample;
        away = SessionEvent::Lost;
        break;
    case StreamResult::Interrupted: return SessionEvent::Interrupted;
    case StreamResult::TimedOut:
        if (Clock::now() < lostAt) return SessionEvent::TimedOut;
        away = SessionEvent::Lost;
        break;
    case StreamResult::DeviceGone:
    case StreamResult::NotStreaming: away = SessionEvent::Gone; break;
    }

    if (away == SessionEvent::Gone) {
        s.reason = "the device " + describePort(s.port) + " has gone away";
    } else {
        const bool framesCame = s.stream->Counts().frames() > s.stream->Counts().good;
        char text[64];
        std::snprintf(text, sizeof text, "no good sample for %.0f s",
                      std::chrono::duration<double>(s.settings.lostAfter).count());
        s.reason = std::string(text) + ": the tracker on " + describePort(s.port) +
                   (framesCame ? " sends frames, but none was whole with a matching checksum"
                               : " is lost");
    }
    // Without reconnect, an attached link's port stays for its owner to close. A device that
    // has gone takes no speed switch.
    if (away == SessionEvent::Gone) s.speed = 0;
    s.disconnect(!s.settings.reconnect);
    s.nextTry = Clock::now() + s.settings.retryInterval;
    if (!s.settings.reconnect) s.ended = true;
    return away;
}

bool PoseSession::Close(std::string& error) {
    state_->ended = true;
    const bool hadDevice = state_->link != nullptr;
    if (!state_->disconnect(true) && hadDevice) {
        error = "closing " + describePort(state_->port) + " failed";
        return false;
    }
    return true;
}

const std::string& PoseSession::Port() const { return state_->port; }
int PoseSession::Speed() const { return state_->speed; }
bool PoseSession::Connected() const { return state_->link != nullptr; }
const std::string& PoseSession::Reason() const { return state_->reason; }
StreamCounts PoseSession::Counts() const {
    return state_->stream ? state_->stream->Counts() : state_->lastCounts;
}

}  // namespace vexlink
