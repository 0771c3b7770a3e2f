// A tracker held on one port: the object behind vexlink.Tracker.
//
// The library's sessions (<vexlink/Session.h>) do the work: one that holds the tracker from the
// open to close() (and says goodbye at the tracker's speed), and over its link one for the
// running stream or for reads upon request in the modes last asked for.
//
// Every call on the link runs on the tracker's own PortWorker (see there), one at a time, so
// that the Python thread waiting for it answers Ctrl-C; only a stream's waits for its next
// frame run on the Python thread itself (in short slices, with the GIL released), so that a
// sample reaches Python the moment its frame is in. linkMutex_ keeps the two apart.
//
// Calls from several Python threads take turns (callMutex_, waited for with the GIL released):
// one call's requests and replies never mix with another's. A read or reset from one thread
// ends the stream another thread runs (its loop ends as if the stream had been closed); close()
// ends it too; center() only marks the stream's next sample.
#pragma once

#include "Claims.h"
#include "PortWorker.h"
#include "Sample.h"

#include <vexlink/Pose.h>
#include <vexlink/Session.h>
#include <vexlink/Vexlink.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vexlink_python {

// The modes of a stream, as vexlink.Tracker.stream takes them.
struct StreamModes {
    int rate = 75;
    bool checksum = true;
    bool ascii = false;
    int speed = 9600;
    bool reconnect = false;  // wait through an unplug instead of raising Error
    bool center = false;     // poses relative to the first good sample
    bool smooth = false;     // filter="smooth"
    std::array<vexlink::AxisResponse, 3> response{};  // deadzone, curve, gain, disable
};

class Tracker {
public:
    // Opens port (COM1..COM4 in any letter case, or an absolute device path) and identifies the
    // tracker on it.
    // Raises PortError when the port does not open, NoTrackerError when nothing answers.
    explicit Tracker(const std::string& port);
    // Probes COM1..COM4 in turn; the tracker on the first that answers, or null.
    static std::unique_ptr<Tracker> detect();
    // Closes the port as close() does, if it is still open. Needs the GIL.
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    const std::string& port() const { return port_; }
    bool closed() const { return !open_; }
    // True while stream number id is the tracker's running stream.
    bool streaming(std::uint64_t id) const { return open_ && id != 0 && stream_ == id; }

    // Ends a stream, puts the tracker back to upon-request sampling ('G') and closes the port
    // with its reset byte ('R'). Does nothing when already closed. Ctrl-C does not cut it short.
    void close();
    // The tracker's version text, asked for once.
    std::string version();
    // Hard reset. The frame format and checksum mode are sent again before the next read.
    void reset();
    // One sample upon request, in the format and checksum mode given. With a timeout (above
    // the library's own bound for one request), a frame that did not come whole is asked for
    // again until one does or the time is up.
    Sample read(bool ascii, bool checksum, std::optional<std::chrono::milliseconds> timeout);

    // Starts continuous sampling in the modes given (ending any stream before); the stream's
    // number.
    std::uint64_t startStream(const StreamModes& modes);
    // The next sample of stream number id; none when that stream has ended. Raises Error when
    // the device has gone away.
    std::optional<Sample> nextSample(std::uint64_t id);
    // Ends stream number id, if it is still the tracker's stream: back to upon-request sampling.
    void stopStream(std::uint64_t id);
    // The running stream's next sample is straight ahead. Does nothing without a stream; raises
    // ValueError when closed.
    void center();

private:
    Tracker() = default;  // holds nothing; for detect
    // Raises ValueError when the port has been closed.
    void requireOpen() const;
    // One request; none when the modes could not be sent.
    std::optional<Sample> readOnce(bool ascii, bool checksum);


    // This thread's turn for calls on the tracker, waited for with the GIL released (and, with
    // answerSignals, answering Ctrl-C meanwhile).
    std::unique_lock<std::timed_mutex> takeTurn(bool answerSignals);

    // Runs call on the worker in this thread's turn, holding linkMutex_.
    template <typename Call>
    auto onLink(Call call) -> decltype(call()) {
        const auto turn = takeTurn(true);
        return worker_.run([this, call]() mutable {
            std::lock_guard lock(linkMutex_);
            return call();
        });
    }

    // On the worker, holding linkMutex_:
    bool closeNow();
    void endStream();     // back to upon-request sampling, if streaming
    void endSampling();   // ends the stream or the reads' session
    Vexlink& link() { return *held_->Link(); }

    std::string port_;
    std::atomic<bool> open_ = false;
    std::unique_ptr<vexlink::Session> held_;  // the tracker, from the open to close()
    std::unique_ptr<vexlink::Session> session_;  // over held_'s link: the stream, or reads
    vexlink::SessionSettings sessionSettings_;   // session_'s
    std::optional<std::string> version_;
    std::atomic<std::uint64_t> stream_ = 0;  // the stream running, 0 for none
    std::uint64_t lastStream_ = 0;
    std::shared_ptr<vexlink::PoseShaper> shaper_;    // its poses; shaperMutex_ guards the pointer
    std::mutex shaperMutex_;
    bool streamReconnects_ = false;  // the running stream waits through an unplug
    std::mutex linkMutex_;                           // held by every call on the link
    std::timed_mutex callMutex_;                     // held by a Python thread's call throughout
    PortClaim claim_;                                // the device, against a second Tracker
    PortWorker worker_;                              // last: it ends before the state its calls use
};

}  // namespace vexlink_python
