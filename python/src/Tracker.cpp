#include "Tracker.h"

#include "Errors.h"
#include "Messages.h"
#include "OpenFailure.h"

#include <vexlink/Ports.h>

#include <pybind11/pybind11.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace py = pybind11;

namespace vexlink_python {

namespace {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, the clock of time.monotonic()

double seconds(Clock::time_point at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// The tracker held without sampling: the stream and the reads bring their own sessions.
vexlink::SessionSettings holding() {
    vexlink::SessionSettings settings;
    settings.sampling = vexlink::Sampling::None;
    settings.stream.speed = 0;
    return settings;
}

}  // namespace

Tracker::Tracker(const std::string& port) : port_(vexlink::portName(port).empty()
                                                          ? port
                                                          : vexlink::portName(port)) {
    struct Opened {
        bool ok = false;
        bool answered = false;  // the port opened; with ok false, nothing answered
        PortFailure failure;
    };
    if (!claim_.claim(port_)) {
        raisePortError(PortFailure{port_ + " is already open in this process: close the "
                                           "vexlink.Tracker that holds it first",
                                   EBUSY, port_, "busy", ""});
    }
    Opened opened;
    try {
        opened = onLink([this] {
            Opened result;
            std::string error;
            held_ = vexlink::Session::Open(port_, holding(), error);
            if (held_) {
                open_ = true;
                result.ok = true;
                return result;
            }
            // A port failure is recorded (per thread); without one the port opened, nothing
            // answered and the library has closed it again.
            result.answered = vexlink::lastPortError().fault == vexlink::PortFault::None;
            if (!result.answered) result.failure = lastOpenFailure(port_);
            return result;
        });
    } catch (py::error_already_set&) {
        close();  // Ctrl-C: the open goes on to its end; what it opened is closed again
        throw;
    }
    flushMessages();
    if (opened.ok) return;
    claim_.release();
    if (!opened.answered) raisePortError(opened.failure);
    raiseNoTracker(noTrackerMessage(port_));
}

std::unique_ptr<Tracker> Tracker::detect() {
    std::unique_ptr<Tracker> tracker(new Tracker());
    Tracker& t = *tracker;
    // Ctrl-C leaves the probe running; whatever it opens, the tracker's destructor closes.
    const bool found = t.onLink([&t] {
        for (int n = 1; n <= vexlink::kComPortCount; ++n) {
            std::string error;
            t.port_ = "COM" + std::to_string(n);
            if (!t.claim_.claim(t.port_)) continue;  // held by a Tracker of this process
            t.held_ = vexlink::Session::Open(t.port_, holding(), error);
            if (t.held_) {
                t.open_ = true;
                return true;
            }
            t.claim_.release();
        }
        return false;
    });
    discardMessages();
    return found ? std::move(tracker) : nullptr;
}

Tracker::~Tracker() {
    try {
        close();
    } catch (py::error_already_set& error) {
        error.discard_as_unraisable(__func__);
    }
}

void Tracker::requireOpen() const {
    if (!open_) throw py::value_error("I/O operation on a closed tracker");
}

std::unique_lock<std::timed_mutex> Tracker::takeTurn(bool answerSignals) {
    std::unique_lock turn(callMutex_, std::defer_lock);
    for (;;) {
        {
            py::gil_scoped_release released;
            if (turn.try_lock_for(std::chrono::milliseconds(PortWorker::kSignalCheckMs)))
                return turn;
        }
        if (answerSignals && PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
}

void Tracker::close() {
    // On the worker even when closed already: a call that Ctrl-C left running may open the port.
    const auto turn = takeTurn(false);
    const bool closed = worker_.runToEnd([this] {
        std::lock_guard lock(linkMutex_);
        return closeNow();
    });
    flushMessages();
    if (!closed) raiseError("closing " + vexlink::escapeText(port_) + " failed");
}

bool Tracker::closeNow() {
    if (!open_) {
        claim_.release();  // a stream that lost its device left the port closed
        return true;
    }
    open_ = false;
    endSampling();
    // Back to upon-request sampling, to 9600 bit/s, and the reset byte, at the tracker's speed
    // before the port's own settings are put back.
    std::string error;
    const bool closed = held_->Close(error);
    held_.reset();
    claim_.release();
    return closed;
}

void Tracker::endSampling() {
    endStream();
    std::string ignored;
    if (session_) session_->Close(ignored);  // the port stays open
    session_.reset();
}

std::string Tracker::version() {
    requireOpen();
    const std::optional<std::string> text = onLink([this]() -> std::optional<std::string> {
        if (version_) return version_;
        endStream();  // a reply amid frames could not be told from them
        const char* reply = link().Get_Version();
        if (reply == nullptr) return std::nullopt;
        return std::string(reply);
    });
    flushMessages();
    if (!text) raiseError("the version request to " + vexlink::escapeText(port_) + " failed");
    version_ = text;
    return *text;
}

void Tracker::reset() {
    requireOpen();
    onLink([this] {
        endSampling();
        const int done = link().HardReset();
        // The tracker is back at its power-on modes; the next read sets the modes it wants.
        link().SetTransMode(vexlink::kUponRequest[0]);
        return done;
    });
    flushMessages();
}

namespace {

Sample toSample(const vexlink::SessionSample& frame) {
    Sample sample;
    if (frame.verdict == vexlink::Verdict::Good) {
        sample.pitch = frame.pitch;
        sample.yaw = frame.yaw;
        sample.roll = frame.roll;
    }
    sample.verdict = vexlink::toString(frame.verdict);
    sample.time = seconds(frame.arrival);
    sample.raw.assign(reinterpret_cast<const char*>(frame.bytes),
                      static_cast<std::size_t>(frame.size));
    return sample;
}

}  // namespace

Sample Tracker::read(bool ascii, bool checksum,
                     std::optional<std::chrono::milliseconds> timeout) {
    requireOpen();
    const Clock::time_point deadline =
        Clock::now() + timeout.value_or(std::chrono::milliseconds(Vexlink::kReadBoundMs));
    std::optional<Sample> sample;
    for (;;) {
        sample = readOnce(ascii, checksum);
        // A frame that did not come whole, or nothing at all, is asked for again while the time
        // left holds another request.
        if (!timeout || !sample || sample->verdict != "short frame" ||
            Clock::now() + std::chrono::milliseconds(Vexlink::kReadBoundMs) > deadline)
            break;
    }
    if (!sample) raiseError("cannot send the sampling modes to the tracker on " + port_);
    return *sample;
}

std::optional<Sample> Tracker::readOnce(bool ascii, bool checksum) {
    requireOpen();
    std::optional<Sample> sample = onLink([this, ascii, checksum]() -> std::optional<Sample> {
        endStream();
        // The reads' session sets the modes once; another format or checksum mode takes a new
        // one.
        if (session_ && (sessionSettings_.stream.ascii != ascii ||
                         sessionSettings_.stream.checksum != checksum)) {
            endSampling();
        }
        if (!session_) {
            vexlink::SessionSettings settings;
            settings.sampling = vexlink::Sampling::UponRequest;
            settings.stream.ascii = ascii;
            settings.stream.checksum = checksum;
            settings.stream.speed = 0;
            settings.lostAfter = vexlink::kNeverLost;  // every read stands alone
            std::string error;
            session_ = vexlink::Session::Attach(link(), port_, settings, error);
            if (!session_) return std::nullopt;
            sessionSettings_ = settings;
        }
        vexlink::SessionSample frame;
        const vexlink::SessionEvent event =
            session_->Next(frame, std::chrono::milliseconds(Vexlink::kReadBoundMs));
        // A device that has gone ends the reads' session: the next read finds it out anew.
        if (event != vexlink::SessionEvent::Sample) session_.reset();
        if (event == vexlink::SessionEvent::Sample || event == vexlink::SessionEvent::Gone)
            return toSample(frame);
        return std::nullopt;
    });
    flushMessages();
    return sample;
}

void Tracker::stopStream(std::uint64_t id) {
    if (!open_) return;
    const auto turn = takeTurn(false);
    worker_.runToEnd([this, id] {
        std::lock_guard lock(linkMutex_);
        if (stream_ == id) endStream();
        return true;
    });
    flushMessages();
}

namespace {

void checkStreamModes(const StreamModes& modes) {
    if (!vexlink::IsValidRate(modes.rate)) {
        throw py::value_error("rate must be one of 5, 10, ... 75 samples per second");
    }
    if (!vexlink::IsValidSpeed(modes.speed)) throw py::value_error("speed must be 9600 or 19200");
}

// The longest a wait for the next frame goes on before Python's signal handlers run.
constexpr std::chrono::milliseconds kFrameWaitSlice(PortWorker::kSignalCheckMs);

// A sample that only tells what happened to the tracker: no frame, no angles.
Sample eventSample(const char* verdict) {
    Sample sample;
    sample.verdict = verdict;
    sample.time = seconds(Clock::now());
    return sample;
}

}  // namespace

// Continuous sampling through the library's session: each frame handed out as soon as its last
// byte is in, stamped with the time that byte was read.

void Tracker::endStream() {
    if (stream_ == 0) return;
    stream_ = 0;
    std::string ignored;
    if (session_) session_->Close(ignored);  // sends 'G'; the port stays open
    session_.reset();
    // A stream still waiting for its tracker to come back has no port open.
    if (link().CheckIfBusy() != 1) open_ = false;
}

void Tracker::center() {
    requireOpen();
    std::lock_guard lock(shaperMutex_);
    if (shaper_) shaper_->Recenter();
}

std::uint64_t Tracker::startStream(const StreamModes& modes) {
    requireOpen();
    checkStreamModes(modes);
    const std::uint64_t id = onLink([this, modes]() -> std::uint64_t {
        endSampling();
        vexlink::SessionSettings settings;
        settings.stream.ascii = modes.ascii;
        settings.stream.checksum = modes.checksum;
        settings.stream.rate = modes.rate;
        settings.stream.speed = modes.speed;
        settings.reconnect = modes.reconnect;
        // Without reconnect a silent tracker is waited for as long as the loop runs.
        if (!modes.reconnect) settings.lostAfter = vexlink::kNeverLost;
        std::string error;
        auto session = vexlink::Session::Attach(link(), port_, settings, error);
        if (!session) return 0;
        if (modes.speed == 19200 && session->Speed() != 19200) {
            queueMessage("the tracker on " + vexlink::describePort(port_) +
                         " did not take the switch to 19200 bit/s: streaming at 9600 bit/s");
        }
        vexlink::PoseSettings pose;
        pose.center = modes.center;
        pose.filter = modes.smooth ? vexlink::PoseFilter::Smooth : vexlink::PoseFilter::None;
        pose.response = modes.response;
        {
            std::lock_guard shaperLock(shaperMutex_);
            shaper_ = std::make_shared<vexlink::PoseShaper>(pose);
        }
        session_ = std::move(session);
        sessionSettings_ = settings;
        streamReconnects_ = modes.reconnect;
        stream_ = ++lastStream_;
        return stream_;
    });
    flushMessages();
    if (id == 0) raiseError("cannot start continuous sampling on " + vexlink::escapeText(port_));
    return id;
}

std::optional<Sample> Tracker::nextSample(std::uint64_t id) {
    for (;;) {
        vexlink::SessionSample frame;
        std::optional<vexlink::SessionEvent> event;
        std::string reason;
        std::shared_ptr<vexlink::PoseShaper> shaper;
        {
            py::gil_scoped_release released;
            std::lock_guard lock(linkMutex_);
            if (open_ && id != 0 && stream_ == id && session_) {
                event = session_->Next(frame, kFrameWaitSlice);
                if (event == vexlink::SessionEvent::Gone || event == vexlink::SessionEvent::Lost)
                    reason = session_->Reason();
                // Gone without reconnect ends the stream (and raises below), as Ended does.
                if (event == vexlink::SessionEvent::Ended ||
                    (event == vexlink::SessionEvent::Gone && !streamReconnects_)) {
                    stream_ = 0;
                    session_.reset();
                }
                std::lock_guard shaperLock(shaperMutex_);
                shaper = shaper_;
            }
        }
        if (!event) return std::nullopt;
        flushMessages();
        switch (*event) {
        case vexlink::SessionEvent::Sample: {
            Sample sample = toSample(frame);
            if (frame.verdict == vexlink::Verdict::Good && shaper) {
                const vexlink::Pose p =
                    shaper->Shape(frame.pitch, frame.yaw, frame.roll, frame.arrival);
                sample.pose = std::array<double, 3>{p.yaw, p.pitch, p.roll};
            }
            return sample;
        }
        case vexlink::SessionEvent::TimedOut:
        case vexlink::SessionEvent::Interrupted:
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
            break;
        case vexlink::SessionEvent::Gone:
        case vexlink::SessionEvent::Lost:
            if (event == vexlink::SessionEvent::Gone && !streamReconnects_) {
                // As at the open: a PortError (an OSError) of the device that is no more.
                const vexlink::ResolvedPort resolved = vexlink::resolvePort(port_);
                raisePortError(PortFailure{
                    "the device of " + vexlink::escapeText(port_) + " has gone away (unplugged or switched off)",
                    ENODEV, resolved.path.empty() ? port_ : resolved.path, "gone", ""});
            }
            return eventSample(vexlink::toString(frame.verdict));
        case vexlink::SessionEvent::Back:
            if (shaper) shaper->ResetFilter();
            return eventSample("reconnected");
        case vexlink::SessionEvent::Ended: return std::nullopt;
        }
    }
}

}  // namespace vexlink_python
