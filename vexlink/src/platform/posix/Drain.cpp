// Waiting, bounded, for a port's output to leave it.
#include "platform/posix/Tty.h"

#include <algorithm>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace vexlink::platform {

namespace {

using namespace std::chrono;

// Bytes in the kernel's output queue (TIOCOUTQ), which every terminal driver reports. Whether
// the transmitter itself is empty is not asked here: UART drivers answer TIOCSERGETLSR from the
// chip, but USB adapter drivers answer it from status bytes the adapter sends in only with its
// next packet (up to its latency timer later), and some always report "not empty".
int kernelOutputQueue(int fd) {
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0) return 0;
    return queued;
}

OutputQueueProbe queueProbe = kernelOutputQueue;

constexpr auto kPtyReaderTime = milliseconds(10);

// One byte's time at the line's present speed; 1 ms when the speed cannot be read.
Clock::duration lineByteTime(int fd) {
    termios t{};
    const int bps = tcgetattr(fd, &t) == 0 ? lineSpeed(t) : 0;
    return duration_cast<Clock::duration>(bps > 0 ? vexlink::byteTime(bps) : milliseconds(1));
}

}  // namespace

OutputQueueProbe setOutputQueueProbeForTesting(OutputQueueProbe probe) {
    OutputQueueProbe previous = queueProbe;
    queueProbe = probe ? probe : kernelOutputQueue;
    return previous;
}

int outputQueued(int fd) { return queueProbe(fd); }

bool waitUntilSent(int fd, Clock::time_point deadline) {
    const auto oneByte = lineByteTime(fd);
    for (;;) {
        const int queued = outputQueued(fd);
        if (queued <= 0) return true;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        const auto wait = std::max<Clock::duration>(oneByte * queued, microseconds(200));
        SleepUntil(std::min(deadline, now + wait));
    }
}

bool waitUntilTransmitted(int fd, Clock::time_point deadline) {
    if (!waitUntilSent(fd, deadline)) return false;
    // Past the kernel's queue the byte sits in the chip: a UART's transmit FIFO and shift
    // register, an adapter's transmit buffer. No query of that works on every driver, and
    // tcdrain, which asks the driver, can wait without limit. The link writes one byte at a
    // time, each after the previous one left the kernel's queue, with pauses between commands,
    // so the chip holds at most about the last byte: two byte times at the line's speed let it
    // out. A pseudo-terminal has no chip and reports no queue: its reader (a simulated tracker,
    // which judges a byte by the speed set when it reads it) is given kPtyReaderTime to take the
    // byte before the line settings change under it.
    serial_struct serial{};
    const bool pty = ioctl(fd, TIOCGSERIAL, &serial) != 0;
    SleepUntil(std::min(deadline, Clock::now() + (pty ? kPtyReaderTime : 2 * lineByteTime(fd))));
    return true;
}

}  // namespace vexlink::platform
