// Poses for head tracking: centering (and its wrap across 0/360), mapping, the smoothing
// filter's properties, and the bytes of the datagrams.
#include <vexlink/Pose.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace vexlink;
using Clock = std::chrono::steady_clock;

namespace {

struct Angles {
    int pitch, yaw, roll;
};

// Shapes the samples 1/75 s apart and returns the last pose.
Pose shapeAll(PoseShaper& shaper, const std::vector<Angles>& samples, Clock::time_point& t) {
    Pose pose;
    for (const Angles& a : samples) {
        t += std::chrono::microseconds(13333);
        pose = shaper.Shape(a.pitch, a.yaw, a.roll, t);
    }
    return pose;
}

}  // namespace

TEST(PoseShaping, CentersWrapsAndMaps) {
    struct Case {
        const char* what;
        PoseSettings settings;
        std::vector<Angles> samples;  // the first is the centre when centering
        Pose expected;
    };
    PoseSettings raw;
    raw.center = false;
    PoseSettings inverted;
    inverted.invert = {true, false, true};
    inverted.offset = {0, 5, 0};
    PoseSettings offsetWraps;
    offsetWraps.center = false;
    offsetWraps.offset = {20, -30, 0};
    const Case cases[] = {
        {"raw: signed degrees of the tracker's ranges", raw, {{200, 270, -90}}, {-90, -160, -90}},
        {"raw: yaw one turn on", raw, {{0, 719, 0}}, {-1, 0, 0}},
        {"first sample is straight ahead", {}, {{10, 40, -5}}, {0, 0, 0}},
        {"yaw centred at 359 reads +2 at 1", {}, {{0, 359, 0}, {0, 1, 0}}, {2, 0, 0}},
        {"yaw centred at 1 reads -2 at 359", {}, {{0, 1, 0}, {0, 359, 0}}, {-2, 0, 0}},
        {"yaw centred at 359 reads -2 at 717", {}, {{0, 359, 0}, {0, 717, 0}}, {-2, 0, 0}},
        {"pitch centred at -80 reads -20 at 260 (-100)", {}, {{-80, 0, 0}, {260, 0, 0}}, {0, -20, 0}},
        {"invert after centering, then offset",
         inverted,
         {{10, 100, 20}, {15, 130, 25}},
         {-30, 10, -5}},
        {"offsets wrap", offsetWraps, {{-80, 170, 0}}, {-170, -110, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PoseShaper shaper(c.settings);
        Clock::time_point t{};
        const Pose p = shapeAll(shaper, c.samples, t);
        EXPECT_DOUBLE_EQ(p.yaw, c.expected.yaw);
        EXPECT_DOUBLE_EQ(p.pitch, c.expected.pitch);
        EXPECT_DOUBLE_EQ(p.roll, c.expected.roll);
    }
}

TEST(PoseShaping, RecenterTakesEffectFromTheNextSample) {
    for (const bool center : {true, false}) {
        PoseSettings settings;
        settings.center = center;
        PoseShaper shaper(settings);
        Clock::time_point t{};
        shapeAll(shaper, {{0, 10, 0}, {0, 30, 0}}, t);
        shaper.Recenter();
        EXPECT_DOUBLE_EQ(shapeAll(shaper, {{5, 50, 5}}, t).yaw, 0) << center;
        const Pose after = shapeAll(shaper, {{6, 45, 5}}, t);
        EXPECT_DOUBLE_EQ(after.yaw, -5);
        EXPECT_DOUBLE_EQ(after.pitch, 1);
    }
}

// The filter against a head whose true angle is known, seen as the tracker sees it: whole
// degrees rounded down, 75 samples a second, with sensor noise when still. Errors count from the
// middle of the degree the truth lies in (what centering, which takes a rounded pose too, makes
// of it).
struct FilterRun {
    double rmsError = 0;   // against the truth, degrees
    double meanLagMs = 0;  // how far behind the truth the output runs, at this speed
    double maxStep = 0;    // the largest change between two outputs after the first second
};

FilterRun follow(double degreesPerSecond, PoseFilter filter) {
    PoseSettings settings;
    settings.center = false;
    settings.filter = filter;
    PoseShaper shaper(settings);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.3);
    FilterRun run;
    double sumSquares = 0, sumBehind = 0, previous = 0;
    int counted = 0;
    for (int i = 0; i < 75 * 8; ++i) {
        const double seconds = i / 75.0;
        const double truth =
            10.5 + degreesPerSecond * seconds + (degreesPerSecond == 0 ? noise(random) : 0.0);
        const Clock::time_point t{std::chrono::microseconds(static_cast<long>(seconds * 1e6))};
        const Pose p = shaper.Shape(0, static_cast<int>(std::floor(truth)), 0, t);
        if (i >= 75) {
            run.maxStep = std::max(run.maxStep, std::fabs(SignedDegrees(p.yaw - previous)));
            const double error = SignedDegrees(truth - 0.5 - p.yaw);
            sumSquares += error * error;
            sumBehind += error;
            ++counted;
        }
        previous = p.yaw;
    }
    run.rmsError = std::sqrt(sumSquares / counted);
    if (degreesPerSecond != 0) run.meanLagMs = 1000.0 * sumBehind / counted / degreesPerSecond;
    return run;
}

TEST(PoseFiltering, SmoothGivesSubDegreePosesWithLittleLag) {
    for (const double speed : {3.0, 10.0, 30.0}) {
        SCOPED_TRACE(speed);
        const FilterRun raw = follow(speed, PoseFilter::None);
        const FilterRun smooth = follow(speed, PoseFilter::Smooth);
        EXPECT_LT(smooth.rmsError, raw.rmsError);
        EXPECT_LT(smooth.maxStep, 0.8) << "whole-degree steps are smoothed into finer ones";
        EXPECT_LT(smooth.meanLagMs, 30.0);
    }
    // A still head whose sensor flickers between two degrees: raw it jumps, smoothed it rests.
    EXPECT_GE(follow(0, PoseFilter::None).maxStep, 1.0);
    EXPECT_LT(follow(0, PoseFilter::Smooth).maxStep, 0.7);
}

TEST(PoseFiltering, CrossesTheBackOfTheCircleTheShortWayAndRecentersAtOnce) {
    PoseSettings settings;
    settings.center = false;
    settings.filter = PoseFilter::Smooth;
    PoseShaper shaper(settings);
    Clock::time_point t{};
    double previous = SignedDegrees(170);
    for (int yaw = 170; yaw <= 190; ++yaw) {
        const Pose p = shapeAll(shaper, {{0, yaw, 0}}, t);
        EXPECT_LT(std::fabs(SignedDegrees(p.yaw - previous)), 3) << yaw;  // not 360
        previous = p.yaw;
    }
    shaper.Recenter();
    EXPECT_DOUBLE_EQ(shapeAll(shaper, {{0, 90, 0}}, t).yaw, 0);  // no smear towards the old pose
}

TEST(PoseDatagrams, OpentrackAndFlightGearBytes) {
    const Pose pose{90, -2.5, 1};
    const auto ot = EncodeOpentrack(pose);
    ASSERT_EQ(ot.size(), 48u);
    // x, y, z zero; yaw 90.0 = 0x4056800000000000, little-endian.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(ot[i], 0) << i;
    const std::uint8_t ninety[8] = {0, 0, 0, 0, 0, 0x80, 0x56, 0x40};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ot[24 + i], ninety[i]) << i;

    const auto fg = EncodeFlightGear(pose, true);
    ASSERT_EQ(fg.size(), 52u);
    // heading = -yaw: -90.0 = 0xC056800000000000; pitch -2.5 = 0xC004000000000000; roll 1.0.
    const std::uint8_t expected[52] = {
        0, 0, 0, 0, 0, 0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0x80, 0x56, 0xC0, 0, 0, 0, 0, 0, 0, 0x04, 0xC0,
        0, 0, 0, 0, 0, 0,    0xF0, 0x3F, 1, 0, 0, 0};
    for (int i = 0; i < 52; ++i) EXPECT_EQ(fg[i], expected[i]) << "byte " << i;
    EXPECT_EQ(EncodeFlightGear(Pose{}, false)[48], 0);
    EXPECT_EQ(EncodeFlightGear(Pose{}, true)[31], 0) << "heading 0 is +0, not -0";
}
