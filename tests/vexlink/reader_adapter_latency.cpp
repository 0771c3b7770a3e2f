// The link behind a USB adapter's latency timer, as the simulator plays it: the tracker's
// replies reach the port in packets, up to the timer's period late.
//   - At 1 ms (what the link asks a real adapter's driver for while it holds the port) the
//     identification, the version and the reads in every mode work.
//   - At 16 ms (Linux's default for FTDI adapters) a reply that meets the timer mid-way reaches
//     the port in two packets 16 ms apart, far beyond the read's 5 ms between bytes: now and
//     then a version comes cut ("1.0"), an identification is missed, an ASCII frame upon
//     request comes short. That is why the link asks the driver for low latency while it holds
//     the port. A pseudo-terminal cannot be put in that mode, so the mend itself is checked
//     against the real driver (tests/vm, the latency_timer scenario). The streaming reader,
//     which waits for whole frames, is not hurt by the timer.
#include <vexlink/SampleStream.h>
#include <vexlink/Vexlink.h>

#include <korvisor/Simulator.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

korvisor::Options behindAdapter(int latencyMs) {
    korvisor::Options options;
    options.fixedPose = korvisor::Pose{12, 345, -6};
    options.adapterLatencyMs = latencyMs;
    return options;
}

struct Mode {
    char dataMode, transMode;
    bool checksum;
};

const Mode kModes[] = {
    {'F', 'G', false}, {'F', 'G', true}, {'F', 'H', false},
    {'F', 'H', true},  {'E', 'G', false}, {'E', 'H', false},
};

class AtOneMillisecond : public ::testing::TestWithParam<Mode> {};

TEST_P(AtOneMillisecond, IdentificationVersionAndReadsWork) {
    const Mode m = GetParam();
    korvisor::Simulator sim(behindAdapter(1));
    sim.start();

    // Each exchange meets the timer at another phase. A busy machine may stretch a gap between
    // two bytes past the read's 5 ms interval now and then; a real fault fails every try.
    Vexlink link;
    int answered = 0;
    for (int i = 0; i < 5; ++i) {
        if (link.OpenCom(sim.devicePath().c_str()) != 1) continue;
        const char* version = link.Get_Version();
        if (version != nullptr && std::string(version) == "1.02") ++answered;
        link.CloseCom(link.GetComHandle());
    }
    EXPECT_GE(answered, 4) << "identification and version";

    ASSERT_TRUE(link.OpenCom(sim.devicePath().c_str()) == 1 ||
                link.OpenCom(sim.devicePath().c_str()) == 1);
    ASSERT_EQ(m.checksum ? link.CheckSumOn() : link.CheckSumOff(), 1);
    char format[] = {m.dataMode, 0}, sampling[] = {m.transMode, 0};
    ASSERT_EQ(link.SendToPort(format), 1);
    link.SetDataMode(m.dataMode);
    link.SetSamplingRate(40);
    ASSERT_EQ(link.SendToPort(sampling), 1);
    link.SetTransMode(m.transMode);

    int good = 0;
    for (int i = 0; i < 10; ++i) {
        if (link.ReadFromPort() != 1) continue;
        ++good;
        EXPECT_EQ(link.yaw, 345);
    }
    EXPECT_GE(good, 8);
    char uponRequest[] = "G";
    link.SendToPort(uponRequest);
    link.CloseCom(link.GetComHandle());
}

INSTANTIATE_TEST_SUITE_P(Modes, AtOneMillisecond, ::testing::ValuesIn(kModes),
                         [](const auto& info) {
                             const Mode& m = info.param;
                             return std::string(m.dataMode == 'E' ? "ascii" : "binary") +
                                    (m.transMode == 'H' ? "_continuous" : "_request") +
                                    (m.checksum ? "_checksum" : "");
                         });

TEST(AtSixteenMilliseconds, TheStreamingReaderGetsEveryFrameWhole) {
    korvisor::Simulator sim(behindAdapter(16));
    sim.start();
    Vexlink link;
    // Identification itself may meet the timer mid-reply; a second try gets through.
    ASSERT_TRUE(link.OpenCom(sim.devicePath().c_str()) == 1 ||
                link.OpenCom(sim.devicePath().c_str()) == 1);
    vexlink::SampleStream stream(link);
    ASSERT_TRUE(stream.Start(vexlink::StreamSettings{}));
    int good = 0, bad = 0;
    vexlink::StreamSample sample;
    for (int i = 0; i < 40; ++i) {
        if (stream.Next(sample, 500ms) != vexlink::StreamResult::Sample) continue;
        if (sample.verdict != vexlink::FrameVerdict::Good) {
            ++bad;
            continue;
        }
        ++good;
        EXPECT_EQ(sample.yaw, 345);
    }
    stream.Stop();
    link.CloseCom(link.GetComHandle());
    EXPECT_GE(good, 38);
    EXPECT_LE(bad, 1);
}

}  // namespace
