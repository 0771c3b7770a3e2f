/*
 * Presents a tracker's continuous sampling as a Python iterator, identified by the stream id the
 * tracker handed out. An id_ of 0 marks the stream as ended. next() asks the tracker for samples
 * until it returns none. close() and the destructor stop the stream at most once. owner_ holds the
 * Python Tracker so that the tracker_ reference stays valid for the stream's whole life.
 */
#include "Stream.h"

#include <utility>

namespace py = pybind11;

namespace vexlink_python {

Stream::Stream(py::object owner, Tracker& tracker, std::uint64_t id, const StreamModes& modes)
    : owner_(std::move(owner)), tracker_(tracker), id_(id), modes_(modes) {}

Stream::~Stream() {
    try {
        // A destructor cannot let a Python exception escape, so an error from close() is reported
        // as unraisable instead.
        close();
    } catch (py::error_already_set& error) {
        error.discard_as_unraisable(__func__);
    }
}

Sample Stream::next() {
    if (id_ == 0) throw py::stop_iteration();
    if (auto sample = tracker_.nextSample(id_)) return *sample;
    // The id is cleared once the tracker has no more samples. Every later call then raises
    // StopIteration at once, without asking the tracker again.
    id_ = 0;
    throw py::stop_iteration();
}

std::string Stream::repr() const {
    const auto flag = [](bool on) { return on ? "True" : "False"; };
    // The running/ended part asks the tracker about id_, which close() has set to 0.
    return "<vexlink.Stream of " + std::string(py::repr(owner_)) +
           " rate=" + std::to_string(modes_.rate) + " checksum=" + flag(modes_.checksum) +
           " ascii=" + flag(modes_.ascii) + " speed=" + std::to_string(modes_.speed) +
           " reconnect=" + flag(modes_.reconnect) + " center=" + flag(modes_.center) +
           " filter=" + (modes_.smooth ? "'smooth'" : "'none'") +
           (tracker_.streaming(id_) ? " running>" : " ended>");
}

void Stream::close() {
    if (id_ == 0) return;
    // std::exchange clears id_ before the tracker is asked to stop. A second close() or the
    // destructor therefore returns early, and the same id is never stopped twice.
    tracker_.stopStream(std::exchange(id_, 0));
}

}  // namespace vexlink_python
