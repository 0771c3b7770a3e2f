/*
 * Only the front byte of the queue carries a deadline. Each pop makes the next byte due one byte
 * time after the popped one's deadline, chained from lineFreeAt_ rather than from the clock, so
 * late wake-ups do not stretch the pace.
 */
#include "OutputLine.h"

#include <vexlink/SerialTypes.h>

#include <algorithm>

namespace korvisor {

namespace {

// The clamp keeps a zero or negative speed out of vexlink::byteTime.
Clock::duration byteTime(int bps) {
    return std::chrono::duration_cast<Clock::duration>(vexlink::byteTime(std::max(bps, 1)));
}

}  // namespace

void OutputLine::startFront(Clock::time_point now, int speed) {
    queue_.front().speed = speed;
    // An idle line starts sending now. If the last byte's deadline lies after now, the new byte
    // waits for it, so two bytes never overlap on the line.
    frontDue_ = std::max(lineFreeAt_, now) + byteTime(speed);
}

void OutputLine::push(const std::vector<std::uint8_t>& bytes, bool stream, Clock::time_point now,
                      int speed, bool frame, bool badChecksum) {
    if (bytes.empty()) return;
    const bool wasIdle = queue_.empty();
    for (auto b : bytes) queue_.push_back(Byte{b, stream, speed, false, false, badChecksum});
    if (frame) {
        // The bytes were just appended, so the frame's first byte sits bytes.size() from the end.
        queue_[queue_.size() - bytes.size()].frameStart = true;
        queue_.back().frameEnd = true;
    }
    if (wasIdle) startFront(now, speed);
}

void OutputLine::dropStream(Clock::time_point now, int speed) {
    const bool frontWasStream = !queue_.empty() && queue_.front().stream;
    std::erase_if(queue_, [](const Byte& b) { return b.stream; });
    // A surviving front byte keeps its deadline. Only a dropped front needs a fresh start for
    // whatever non-stream byte is now first.
    if (!frontWasStream) return;
    frontDue_.reset();
    if (!queue_.empty()) startFront(now, speed);
}

void OutputLine::clear() {
    queue_.clear();
    frontDue_.reset();
}

bool OutputLine::hasStream() const {
    return std::any_of(queue_.begin(), queue_.end(), [](const Byte& b) { return b.stream; });
}

OutputLine::Byte OutputLine::pop(int speed) {
    Byte b = queue_.front();
    queue_.pop_front();
    lineFreeAt_ = *frontDue_;
    frontDue_.reset();
    if (!queue_.empty()) {
        queue_.front().speed = speed;
        frontDue_ = lineFreeAt_ + byteTime(speed);
    }
    return b;
}

}  // namespace korvisor
