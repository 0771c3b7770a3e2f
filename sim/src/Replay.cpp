// A capture's tracker side played back on a thread of its own, which waits on the
// pseudo-terminal's master and a wake-up event and sends each tracker event when it is due.
#include <korvisor/Replay.h>

#include "DeviceLink.h"

#include <ptykit/PtyPair.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace korvisor {

namespace {

constexpr auto kIdleWait = std::chrono::seconds(1);
// How many host events ahead a byte the capture does not expect next is looked for.
constexpr int kResyncHostEvents = 8;
// The longest a reply waits after its command. A capture stamps tracker bytes when the host's
// read returned them, after the host's own pause and on a busy or emulated machine later
// still, so the recorded distance overstates the tracker's delay; played as recorded, on top
// of this machine's own latency, a reply could miss the reader's window.
constexpr std::chrono::nanoseconds kReplyWithin = std::chrono::milliseconds(2);

}  // namespace

struct Replay::Impl {
    Impl(vexlink::Capture c, std::string link)
        : capture(std::move(c)), linkPath(std::move(link)) {}

    vexlink::Capture capture;
    std::string linkPath;
    mutable std::mutex mu;
    std::unique_ptr<ptykit::PtyPair> pty;
    std::thread thread;
    bool running = false;
    bool stopping = false;
    int wakeFd = -1;

    std::size_t next = 0;  // the next event to play or wait for
    std::size_t pos = 0;   // host bytes of events[next] already come
    // Tracker events are due at their recorded distance from the last host event that came
    // whole (from the start before the first), the first of them at most kReplyWithin after it.
    std::chrono::nanoseconds anchorRecorded{};
    Clock::time_point anchorAt{};

    std::size_t nextHost(std::size_t from) const {
        while (from < capture.events.size() && !capture.events[from].fromHost) ++from;
        return from;
    }

    // The host event this byte continues or begins: the next one, else one of the few after
    // it that begins with it (the host left out commands the recording has); none: size().
    std::size_t match(std::uint8_t byte) const {
        std::size_t h = nextHost(next);
        if (h < capture.events.size() && capture.events[h].bytes[h == next ? pos : 0] == byte)
            return h;
        for (int i = 0; i < kResyncHostEvents && h < capture.events.size(); ++i) {
            h = nextHost(h + 1);
            if (h < capture.events.size() && capture.events[h].bytes[0] == byte) return h;
        }
        return capture.events.size();
    }

    void take(std::uint8_t byte, Clock::time_point now) {
        const std::size_t h = match(byte);
        if (h == capture.events.size()) return;
        const std::size_t offset = h == next ? pos : 0;
        const vexlink::CaptureEvent& event = capture.events[h];
        next = h;  // the events before it are skipped
        pos = offset + 1;
        if (pos == event.bytes.size()) {
            ++next;
            pos = 0;
            anchorRecorded = event.time;
            anchorAt = now;
            // The reply comes promptly; the tracker events after it keep their recorded pace.
            if (next < capture.events.size() && !capture.events[next].fromHost)
                anchorRecorded = std::max(anchorRecorded,
                                          capture.events[next].time - kReplyWithin);
        }
    }

    Clock::time_point due(const vexlink::CaptureEvent& e) const {
        return anchorAt + std::chrono::duration_cast<Clock::duration>(e.time - anchorRecorded);
    }

    void sendDue(Clock::time_point now) {
        while (next < capture.events.size() && !capture.events[next].fromHost &&
               due(capture.events[next]) <= now) {
            const auto& bytes = capture.events[next].bytes;
            ssize_t r;
            do r = write(pty->master(), bytes.data(), bytes.size());
            while (r < 0 && errno == EINTR);
            ++next;
        }
    }

    void run() {
        std::unique_lock lock(mu);
        while (!stopping) {
            const auto now = Clock::now();
            sendDue(now);
            auto wake = now + kIdleWait;
            if (next < capture.events.size() && !capture.events[next].fromHost)
                wake = std::min(wake, due(capture.events[next]));
            lock.unlock();
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {pty->master(), POLLIN, 0}};
            auto left = std::max(wake - Clock::now(), Clock::duration::zero());
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            ppoll(fds, 2, &ts, nullptr);
            lock.lock();
            if (fds[0].revents & POLLIN) {
                std::uint64_t v;
                [[maybe_unused]] ssize_t r = read(wakeFd, &v, sizeof v);
            }
            if (fds[1].revents & POLLIN) {
                std::uint8_t buf[256];
                const ssize_t n = read(pty->master(), buf, sizeof buf);
                const auto at = Clock::now();
                for (ssize_t i = 0; i < n; ++i) take(buf[i], at);
            }
        }
    }
};

Replay::Replay(vexlink::Capture capture, std::string linkPath)
    : impl_(std::make_unique<Impl>(std::move(capture), std::move(linkPath))) {}

Replay::~Replay() { stop(); }

void Replay::start() {
    Impl& m = *impl_;
    std::lock_guard lock(m.mu);
    if (m.running) return;
    m.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m.wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    try {
        auto p = std::make_unique<ptykit::PtyPair>();
        p->setInitialSpeed(m.capture.speed);
        if (!m.linkPath.empty()) pointLink(m.linkPath, p->slavePath());
        m.pty = std::move(p);
    } catch (...) {
        close(m.wakeFd);
        m.wakeFd = -1;
        throw;
    }
    m.next = m.pos = 0;
    m.anchorRecorded =
        m.capture.events.empty() ? std::chrono::nanoseconds{} : m.capture.events.front().time;
    m.anchorAt = Clock::now();
    m.stopping = false;
    m.running = true;
    m.thread = std::thread([&m] { m.run(); });
}

void Replay::stop() {
    Impl& m = *impl_;
    {
        std::lock_guard lock(m.mu);
        if (!m.running) return;
        m.stopping = true;
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t r = write(m.wakeFd, &one, sizeof one);
    }
    m.thread.join();
    std::lock_guard lock(m.mu);
    m.running = false;
    if (!m.linkPath.empty() && m.pty) removeLink(m.linkPath, m.pty->slavePath());
    m.pty.reset();
    close(m.wakeFd);
    m.wakeFd = -1;
}

std::string Replay::devicePath() const {
    std::lock_guard lock(impl_->mu);
    if (!impl_->linkPath.empty()) return impl_->linkPath;
    return impl_->pty ? impl_->pty->slavePath() : std::string();
}

bool Replay::finished() const {
    std::lock_guard lock(impl_->mu);
    return impl_->next >= impl_->capture.events.size();
}

}  // namespace korvisor
