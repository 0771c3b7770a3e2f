// The adapter latency option: the tracker's bytes reach the host in packets, when the
// adapter's timer runs out or as soon as a packet's worth is held, never byte by byte.
#include "SimFixture.h"

#include <poll.h>
#include <unistd.h>

#include <vector>

namespace simtest {
namespace {

using Clock = std::chrono::steady_clock;

struct Arrival {
    Clock::time_point at;
    std::size_t bytes;
};

// Every chunk the host reads in `time`, with when it came: a chunk is what the kernel had
// queued at one wake-up, so bytes handed on together arrive together.
std::vector<Arrival> arrivals(int fd, std::chrono::milliseconds time) {
    std::vector<Arrival> out;
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        std::this_thread::sleep_for(1ms);  // let a packet written in one call land whole
        std::uint8_t buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) out.push_back({Clock::now(), static_cast<std::size_t>(n)});
    }
    return out;
}

class AdapterLatency : public SimTest {
protected:
    void startStreaming(int latencyMs, const char* format, int rateByte) {
        korvisor::Options o = fixedPose({10, 20, 30});
        o.adapterLatencyMs = latencyMs;
        startSim(o);
        command(format);
        command(std::string(1, static_cast<char>(rateByte)));
        command("H");
    }
};

// Binary frames at 40 a second (9 bytes every 25 ms) behind a 40 ms timer: a packet every
// 40 ms or so, each carrying more than one frame's bytes on average.
TEST_F(AdapterLatency, ReleasesHeldBytesWhenTheTimerRunsOut) {
    startStreaming(40, "F", 0x87);  // rate byte for 40 samples/s
    auto got = arrivals(host->fd(), 600ms);
    ASSERT_GE(got.size(), 5u);
    got.erase(got.begin());  // the first packet may hold the command replies' tail
    int close = 0;
    for (std::size_t i = 1; i < got.size(); ++i)
        if (got[i].at - got[i - 1].at < 25ms) ++close;
    EXPECT_LE(close, 1) << "bytes came faster than the adapter's timer releases them";
    EXPECT_LE(got.size(), 600u / 40 + 2);
}

// ASCII frames as fast as the line carries them (960 bytes a second) behind a 200 ms timer:
// the adapter sends each time it holds a full packet of 62 bytes, long before the timer.
TEST_F(AdapterLatency, SendsAFullPacketAtOnce) {
    startStreaming(200, "E", 0x8E);  // 75 samples/s: more than the line carries
    const auto got = arrivals(host->fd(), 500ms);
    int full = 0;
    for (const Arrival& a : got)
        if (a.bytes == korvisor::kAdapterPacketBytes) ++full;
    EXPECT_GE(full, 4) << "no packet went out on being full";
}

}  // namespace
}  // namespace simtest
