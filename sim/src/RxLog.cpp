/*
 * Every received byte is kept in records_. Once openFile has succeeded, each byte and each frame
 * end is also written to the file as one text line, flushed at once. Frame ends reach only the
 * file, never records_. Times are the steady clock's microseconds since its epoch, printed as
 * seconds with six fractional digits.
 */
#include "RxLog.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace korvisor {

RxLog::~RxLog() { closeFile(); }

void RxLog::openFile(const std::string& path) {
    // Reopening closes the earlier file first, so only one file is open at a time.
    closeFile();
    // Opened without waiting: a FIFO that no one reads yet would otherwise block the open, and
    // with it the program, for good. Writes then wait for the reader as usual.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int e = errno;
        // A write-only nonblocking open of a FIFO that has no reader fails with ENXIO.
        if (e == ENXIO)
            throw std::system_error(
                e, std::generic_category(),
                "cannot open log " + path + ": a FIFO with no reader (start the reader first)");
        throw std::system_error(e, std::generic_category(), "cannot open log " + path);
    }
    // Clearing O_NONBLOCK makes later writes block, instead of failing with EAGAIN when the FIFO
    // is full.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = fdopen(fd, "w");
    if (!file_) {
        const int e = errno;
        // fdopen failed, so the descriptor is still open and must be closed here.
        close(fd);
        throw std::system_error(e, std::generic_category(), "cannot open log " + path);
    }
    std::fputs(
        "# monotonic-seconds byte host-bit/s judgement\n"
        "# monotonic-seconds frame-end bytes intact|damaged hex\n",
        file_);
    std::fflush(file_);
}

void RxLog::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

namespace {

long long microsecondsOf(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

}  // namespace

std::string formatRecord(const RxRecord& r) {
    const auto us = microsecondsOf(r.at);
    char line[96];
    // Example: 12000345 µs prints as "12.000345 0x4B 9600 understood".
    std::snprintf(line, sizeof line, "%lld.%06lld 0x%02X %d %s",
                  static_cast<long long>(us / 1000000), static_cast<long long>(us % 1000000),
                  r.value, r.hostSpeed, r.understood ? "understood" : "not-understood");
    return line;
}

void RxLog::add(const RxRecord& record) {
    records_.push_back(record);
    // records_ grows with every byte whether or not a file is open; only clear() empties it.
    if (!file_) return;
    std::fprintf(file_, "%s\n", formatRecord(record).c_str());
    std::fflush(file_);  // a reader tailing the log sees each byte as it comes
}

void RxLog::addFrameEnd(const TxFrame& frame) {
    if (!file_) return;
    const auto us = microsecondsOf(frame.lastByteAt);
    std::string hex;
    // Two uppercase hex digits per byte with no separators: 0x0A, 0xFF give "0AFF". two[3] holds
    // both digits and the terminator.
    for (std::uint8_t b : frame.bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    std::fprintf(file_, "%lld.%06lld frame-end %zu %s %s\n", us / 1000000, us % 1000000,
                 frame.bytes.size(), frame.intact ? "intact" : "damaged", hex.c_str());
    std::fflush(file_);
}

}  // namespace korvisor
