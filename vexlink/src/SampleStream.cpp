// The streaming reader: sets the tracker streaming, then waits for and decodes its frames as
// they come, through the scanner, with the port in the stream's hands until Stop.
#include <vexlink/SampleStream.h>
#include <vexlink/Session.h>

#include "FrameScanner.h"
#include "Protocol.h"
#include "platform/CommApi.h"
#include "platform/Clock.h"
#include "platform/StreamPort.h"

namespace vexlink {

namespace {

bool validSpeed(int speed) { return speed == 0 || IsValidSpeed(speed); }

}  // namespace

struct SampleStream::State {
    explicit State(Vexlink& l) : link(l) {}
    Vexlink& link;
    StreamSettings settings;
    platform::StreamPort port;
    FrameScanner scanner;
    bool streaming = false;
};

SampleStream::SampleStream(Vexlink& link) : state_(std::make_unique<State>(link)) {}

SampleStream::~SampleStream() { Stop(); }

bool SampleStream::Start(const StreamSettings& settings) {
    State& s = *state_;
    if (s.streaming) Stop();
    if (!IsValidRate(settings.rate) || !validSpeed(settings.speed)) return false;
    Vexlink& link = s.link;
    if (!s.port.begin(link.comHandle)) return false;

    bool ok = true;
    if (settings.speed == 9600) ok = link.Set9600() == 1;
    if (settings.speed == 19200) ok = link.Set19200() == 1;
    const char* format = settings.ascii ? protocol::kAsciiFrames : protocol::kBinaryFrames;
    ok = ok && link.SendToPort(format) == 1;
    if (ok) link.SetDataMode(format[0]);
    const bool checksum = settings.checksum && !settings.ascii;
    if (ok) ok = (checksum ? link.CheckSumOn() : link.CheckSumOff()) == 1;
    if (ok) {
        link.SetSamplingRate(settings.rate);  // reports nothing: the write count tells
        ok = link.bytesRead == 1;
    }
    // Whatever was queued belongs to no frame of this stream.
    if (ok) link.ResetFIFO();
    if (ok) ok = link.SendToPort(protocol::kContinuous) == 1;
    if (!ok) {
        link.SendToPort(protocol::kUponRequest);
        link.SetTransMode(protocol::kUponRequest[0]);
        s.port.end();
        return false;
    }
    link.SetTransMode(protocol::kContinuous[0]);
    s.settings = settings;
    s.scanner.reset(settings.ascii, settings.checksum);
    s.streaming = true;
    return true;
}

// The wait asks for the bytes the scanner needs before it can decide anything: between frames
// that is a whole frame, so in step with the stream the port wakes the reader once, when a
// frame's last byte has come, and one read takes the frame (the port's wake-up count stays at
// the frame length, with no call to change it). After a fault the scanner holds part of a
// frame or needs the byte after one, asks for fewer, and is back in step after one frame. It
// never asks for more than the next decision needs, so no frame is held back by the count.
// A read takes all that is queued: when the reader is late, frames already whole are in hand
// before the line can hang up and take them with it (the next frame's first bytes in hand then
// cost one change of the count and one back).
StreamResult SampleStream::Next(StreamSample& sample, std::chrono::milliseconds timeout) {
    State& s = *state_;
    if (!s.streaming) return StreamResult::NotStreaming;
    const auto deadline = platform::Clock::now() + timeout;
    const auto lost = [&s] {
        s.port.end();
        s.streaming = false;
        return StreamResult::DeviceGone;
    };
    for (;;) {
        if (s.scanner.next(sample)) return StreamResult::Sample;
        const platform::StreamWait waited = s.port.wait(s.scanner.needed(), deadline);
        switch (waited) {
        case platform::StreamWait::Ready:
        case platform::StreamWait::TimedOut: break;
        case platform::StreamWait::Interrupted: return StreamResult::Interrupted;
        case platform::StreamWait::Gone: return lost();
        }
        // On a time-out fewer bytes than asked for have come: take those too, without waiting,
        // so that they are in hand (a frame they complete is handed out) and none waits unseen.
        int got = 0;
        if (!s.port.readQueued(s.scanner.tail(), s.scanner.room(), &got)) return lost();
        s.scanner.added(got, platform::Clock::now());
        if (waited == platform::StreamWait::TimedOut)
            return s.scanner.next(sample) ? StreamResult::Sample : StreamResult::TimedOut;
    }
}

bool SampleStream::Stop() {
    State& s = *state_;
    if (!s.streaming) return true;
    s.streaming = false;
    Vexlink& link = s.link;
    const bool sent = link.SendToPort(protocol::kUponRequest) == 1;
    link.SetTransMode(protocol::kUponRequest[0]);
    s.port.end();
    link.ResetFIFO();
    return sent;
}

bool SampleStream::IsStreaming() const { return state_->streaming; }
bool SampleStream::LowLatency() const { return state_->port.lowLatency(); }
const StreamSettings& SampleStream::Settings() const { return state_->settings; }
const StreamCounts& SampleStream::Counts() const { return state_->scanner.counts(); }

}  // namespace vexlink
