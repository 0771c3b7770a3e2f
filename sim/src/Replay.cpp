// Parsing a capture, and playing its tracker side back on a thread of its own, which waits on
// the pseudo-terminal's master and a wake-up event and sends each tracker event when it is due.
#include <korvisor/Replay.h>

#include "DeviceLink.h"

#include <ptykit/PtyPair.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <stdexcept>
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
constexpr double kReplyWithinSeconds = 0.002;

[[noreturn]] void bad(int line, const std::string& reason) {
    throw std::invalid_argument("line " + std::to_string(line) + ": " + reason);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<std::uint8_t> hexBytes(const std::string& text, int line) {
    if (text.empty() || text.size() % 2 != 0) bad(line, "bytes must be pairs of hex digits");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) bad(line, "not hex: " + text);
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

Capture parseCapture(std::istream& in) {
    Capture capture;
    bool header = false;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') continue;
        std::istringstream words(text);
        std::string a, b, c, extra;
        words >> a >> b >> c;
        if (c.empty() || (words >> extra)) bad(line, "want three fields: " + text);
        if (!header) {
            if (a != "vexlink-capture") bad(line, "no header 'vexlink-capture VERSION SPEED'");
            if (b != std::to_string(kCaptureFormatVersion)) bad(line, "unknown version " + b);
            if (c != "9600" && c != "19200") bad(line, "the line speed must be 9600 or 19200");
            capture.version = kCaptureFormatVersion;
            capture.speed = std::stoi(c);
            header = true;
            continue;
        }
        CaptureEvent event;
        std::size_t used = 0;
        try {
            event.seconds = std::stod(a, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != a.size() || !(event.seconds >= 0)) bad(line, "not a time in seconds: " + a);
        if (!capture.events.empty() && event.seconds < capture.events.back().seconds)
            bad(line, "time goes backwards");
        if (b != "host" && b != "tracker") bad(line, "the sender must be host or tracker: " + b);
        event.fromHost = b == "host";
        event.bytes = hexBytes(c, line);
        capture.events.push_back(std::move(event));
    }
    if (!header) throw std::invalid_argument("no header 'vexlink-capture VERSION SPEED'");
    return capture;
}

Capture readCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::invalid_argument("cannot read " + path);
    try {
        return parseCapture(in);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(path + ": " + e.what());
    }
}

struct Replay::Impl {
    Impl(Capture c, std::string link) : capture(std::move(c)), linkPath(std::move(link)) {}

    Capture capture;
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
    // whole (from the start before the first), the first of them at most kReplyWithinSeconds
    // after it.
    double anchorRecorded = 0;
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
        const CaptureEvent& event = capture.events[h];
        next = h;  // the events before it are skipped
        pos = offset + 1;
        if (pos == event.bytes.size()) {
            ++next;
            pos = 0;
            anchorRecorded = event.seconds;
            anchorAt = now;
            // The reply comes promptly; the tracker events after it keep their recorded pace.
            if (next < capture.events.size() && !capture.events[next].fromHost)
                anchorRecorded = std::max(anchorRecorded,
                                          capture.events[next].seconds - kReplyWithinSeconds);
        }
    }

    Clock::time_point due(const CaptureEvent& e) const {
        return anchorAt + seconds(e.seconds - anchorRecorded);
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

Replay::Replay(Capture capture, std::string linkPath)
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
    m.anchorRecorded = m.capture.events.empty() ? 0 : m.capture.events.front().seconds;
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
