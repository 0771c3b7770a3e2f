// Poses for head tracking: centering (and its wrap across 0/360), mapping, the smoothing
// filter's properties, the response per axis and its textual forms, and the bytes of the
// datagrams.
#include <vexlink/Pose.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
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
        {"pitch centred at -80 reads -20 at 260 (-100)",
         {},
         {{-80, 0, 0}, {260, 0, 0}},
         {0, -20, 0}},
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
// degrees rounded down, 75 samples a second (or irregularly: the tracker skipping a frame while
// one is still going out, a busy host reading one late), with sensor noise when still. Errors count from the middle of the degree the truth lies in (what
// centering, which takes a rounded pose too, makes of it).
struct FilterRun {
    double rmsError = 0;   // against the truth, degrees
    double meanLagMs = 0;  // how far behind the truth the output runs (steady turns)
    double maxStep = 0;    // the largest change between two outputs 1/75 s apart, after the
                           // first second
};

struct Head {
    double degreesPerSecond = 0;  // a steady turn
    double swing = 0;             // or a swing of this amplitude, period 6 s
    double noise = 0;             // sensor noise, degrees
    bool irregular = false;       // every 5th sample skipped, every 7th read 5 ms late
};

FilterRun follow(const Head& head, PoseFilter filter) {
    PoseSettings settings;
    settings.center = false;
    settings.filter = filter;
    PoseShaper shaper(settings);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, head.noise > 0 ? head.noise : 1);
    FilterRun run;
    double sumSquares = 0, sumBehind = 0, previous = 0;
    int counted = 0, previousIndex = -1;
    for (int i = 0; i < 75 * 8; ++i) {
        const double seconds = i / 75.0;
        const double truth = 10.5 + head.degreesPerSecond * seconds +
                             head.swing * std::sin(2 * std::numbers::pi * seconds / 6) +
                             (head.noise > 0 ? noise(random) : 0.0);
        if (head.irregular && i % 5 == 4) continue;
        const double read = seconds + (head.irregular && i % 7 == 6 ? 0.005 : 0.0);
        const Clock::time_point t{std::chrono::microseconds(static_cast<long>(read * 1e6))};
        const Pose p = shaper.Shape(0, static_cast<int>(std::floor(truth)), 0, t);
        if (i >= 75) {
            if (i == previousIndex + 1)
                run.maxStep = std::max(run.maxStep, std::fabs(SignedDegrees(p.yaw - previous)));
            const double error = SignedDegrees(truth - 0.5 - p.yaw);
            sumSquares += error * error;
            sumBehind += error;
            ++counted;
        }
        previous = p.yaw;
        previousIndex = i;
    }
    run.rmsError = std::sqrt(sumSquares / counted);
    if (head.degreesPerSecond != 0)
        run.meanLagMs = 1000.0 * sumBehind / counted / head.degreesPerSecond;
    return run;
}

TEST(PoseFiltering, SmoothBeatsRawWithoutLagOnSteadyTurnsAndSwings) {
    const struct {
        const char* what;
        Head head;
    } heads[] = {
        {"slow turn", {3, 0, 0, false}},
        {"steady turn", {10, 0, 0, false}},
        {"fast turn", {30, 0, 0, false}},
        {"fast turn, irregular samples", {30, 0, 0, true}},
        {"swing, 26 degrees/s at its fastest", {0, 25, 0, false}},
        {"swing, irregular samples", {0, 25, 0, true}},
    };
    for (const auto& h : heads) {
        SCOPED_TRACE(h.what);
        const FilterRun raw = follow(h.head, PoseFilter::None);
        const FilterRun smooth = follow(h.head, PoseFilter::Smooth);
        EXPECT_LT(smooth.rmsError, raw.rmsError);
        EXPECT_LT(smooth.maxStep, 0.8) << "whole-degree steps are smoothed into finer ones";
        // A constant-velocity filter follows a steady turn without falling behind: well within
        // one sample (13 ms), where a plain low-pass runs tens of milliseconds behind.
        EXPECT_LT(std::fabs(smooth.meanLagMs), 4.0);
    }
    // A still head whose sensor flickers between two degrees: raw it jumps, smoothed it rests.
    EXPECT_GE(follow({0, 0, 0.3, false}, PoseFilter::None).maxStep, 1.0);
    EXPECT_LT(follow({0, 0, 0.3, false}, PoseFilter::Smooth).maxStep, 0.6);
}

TEST(PoseFiltering, AHeadStoppingDeadIsOvershotLittleAndAGapStartsAfresh) {
    PoseSettings settings;
    settings.center = false;
    settings.filter = PoseFilter::Smooth;
    PoseShaper shaper(settings);
    Clock::time_point t{};
    double most = 0;
    for (int i = 0; i < 150; ++i) {  // 90 degrees/s for one second, then still
        const int yaw = std::min(i * 90 / 75, 90);
        const Pose p = shapeAll(shaper, {{0, yaw, 0}}, t);
        if (i >= 75) most = std::max(most, p.yaw - 90);
    }
    EXPECT_LT(most, 2.0);
    EXPECT_NEAR(shapeAll(shaper, {{0, 90, 0}}, t).yaw, 90, 0.1) << "settled";
    // Away for a second (the filter's speed is stale): the next sample is taken as it is.
    t += std::chrono::seconds(1);
    EXPECT_DOUBLE_EQ(shapeAll(shaper, {{0, 150, 0}}, t).yaw, 150);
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

TEST(PoseResponse, DeadZoneCurveGainDisabledAndClamp) {
    AxisResponse deadZone;
    deadZone.deadZone = 2;
    AxisResponse curve;  // 10 degrees of head to 30 of view, 30 to 90, then slope 3 on
    curve.curve = {{10, 30}, {30, 90}};
    AxisResponse flattens;  // slope 3, then 0.5: past the last point the last slope holds
    flattens.curve = {{0, 0}, {10, 30}, {30, 40}};
    AxisResponse gain;
    gain.curve = {{1, 2}};
    AxisResponse both;
    both.deadZone = 2;
    both.curve = {{10, 30}};
    AxisResponse disabled = curve;
    disabled.disabled = true;
    AxisResponse backward;  // refused, but used as far as it goes upward (no 0/0 slope)
    backward.curve = {{10, 20}, {10, 30}, {5, 40}};
    const struct {
        const char* what;
        const AxisResponse& response;
        double in, out;
    } cases[] = {
        {"inside the dead zone", deadZone, 1.5, 0},
        {"at its edge", deadZone, 2, 0},
        {"just beyond: no jump", deadZone, 2.5, 0.5},
        {"beyond, negative", deadZone, -7, -5},
        {"inside, negative", deadZone, -1, 0},
        {"curve below its first point", curve, 5, 15},
        {"curve at a point", curve, 10, 30},
        {"curve between points", curve, 20, 60},
        {"curve past its last point", curve, 40, 120},
        {"curve mirrored", curve, -20, -60},
        {"curve clamped", curve, 70, 180},
        {"curve clamped, negative", curve, -100, -180},
        {"curve with 0:0 written out", flattens, 5, 15},
        {"last slope holds", flattens, 50, 50},
        {"gain", gain, 30, 60},
        {"gain, negative", gain, -45, -90},
        {"gain clamped", gain, 120, 180},
        {"dead zone, then curve", both, 12, 30},
        {"dead zone, then curve, negative", both, -4, -6},
        {"disabled", disabled, 20, 0},
        {"disabled, negative", disabled, -20, 0},
        {"refused curve", backward, 20, 40},
        {"no response", AxisResponse{}, -33.5, -33.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(ApplyResponse(c.response, c.in), c.out);
    }
}

TEST(PoseResponse, AppliesAfterCenteringInversionAndOffset) {
    PoseSettings settings;
    settings.invert[kYaw] = true;
    settings.offset[kYaw] = 5;
    settings.response[kYaw].deadZone = 2;
    settings.response[kYaw].curve = {{1, 3}};
    settings.response[kRoll].disabled = true;
    PoseShaper shaper(settings);
    Clock::time_point t{};
    // yaw +10 from the centre, inverted -10, offset -5, dead zone -3, gain 3: -9.
    const Pose p = shapeAll(shaper, {{0, 100, 30}, {4, 110, 40}}, t);
    EXPECT_DOUBLE_EQ(p.yaw, -9);
    EXPECT_DOUBLE_EQ(p.pitch, 4);
    EXPECT_DOUBLE_EQ(p.roll, 0);
}

TEST(PoseResponse, ReadsTheTextualFormsAndSaysWhatIsWrong) {
    using O = ResponseOption;
    // Taken: the axis's response afterwards.
    AxisResponse deadZone;
    deadZone.deadZone = 1.5;
    AxisResponse curve;
    curve.curve = {{10, 30}, {30, 90}};
    AxisResponse gain;
    gain.curve = {{1, 3}};
    AxisResponse disabled;
    disabled.disabled = true;
    const struct {
        O option;
        const char* text;
        PoseAxis axis;
        AxisResponse expected;
    } taken[] = {
        {O::DeadZone, "yaw=1.5", kYaw, deadZone},
        {O::DeadZone, " Roll = +1.5 ", kRoll, deadZone},
        {O::Curve, "pitch=10:30,30:90", kPitch, curve},
        {O::Curve, "pitch=0:0, 10:30 ,30:90", kPitch,
         AxisResponse{false, 0, {{0, 0}, {10, 30}, {30, 90}}}},
        {O::Gain, "yaw=3", kYaw, gain},
        {O::Disable, "roll", kRoll, disabled},
    };
    for (const auto& c : taken) {
        SCOPED_TRACE(c.text);
        PoseSettings settings;
        EXPECT_EQ(ApplyResponseOption(settings, c.option, c.text), "");
        EXPECT_EQ(settings.response[c.axis], c.expected);
        EXPECT_EQ(CheckPoseSettings(settings), "");
    }
    {  // several axes at once; a gain replaces a curve; a later value replaces an earlier one
        PoseSettings settings;
        EXPECT_EQ(ApplyResponseOption(settings, O::Disable, "yaw,roll"), "");
        EXPECT_EQ(ApplyResponseOption(settings, O::Curve, "pitch=10:30"), "");
        EXPECT_EQ(ApplyResponseOption(settings, O::Gain, "pitch=2"), "");
        EXPECT_EQ(ApplyResponseOption(settings, O::DeadZone, "pitch=1"), "");
        EXPECT_EQ(ApplyResponseOption(settings, O::DeadZone, "pitch=3"), "");
        EXPECT_TRUE(settings.response[kYaw].disabled && settings.response[kRoll].disabled);
        EXPECT_EQ(settings.response[kPitch], (AxisResponse{false, 3, {{1, 2}}}));
    }
    // Refused: the message, and the settings as they were.
    const struct {
        O option;
        const char* text;
        const char* message;
    } refused[] = {
        {O::DeadZone, "pan=2", "unknown axis 'pan' (yaw, pitch or roll)"},
        {O::DeadZone, "yaw=2x", "'2x' is not a number"},
        {O::DeadZone, "yaw=", "'' is not a number"},
        {O::DeadZone, "yaw=nan", "'nan' is not a number"},
        {O::DeadZone, "yaw=1e999", "'1e999' is not a number"},
        {O::DeadZone, "yaw=+-2", "'+-2' is not a number"},
        {O::DeadZone, "yaw=-2", "yaw: the dead zone -2 is negative"},
        {O::DeadZone, "yaw=180", "yaw: the dead zone 180 leaves nothing (it must be below 180)"},
        {O::DeadZone, "yaw 2", "'yaw 2' is not AXIS=DEGREES"},
        {O::Curve, "yaw=30:90,10:40", "yaw: the curve's IN values must increase: 10 after 30"},
        {O::Curve, "yaw=10:30,10:40", "yaw: the curve's IN values must increase: 10 after 10"},
        {O::Curve, "roll=10:40,30:20",
         "roll: the curve's OUT values must not decrease: 20 after 40"},
        {O::Curve, "yaw=0:5,10:20", "yaw: the curve starts at 0:0, not 0:5"},
        {O::Curve, "yaw=-10:5", "yaw: the curve's point -10:5 is below 0"},
        {O::Curve, "yaw=10", "'10' is not a point IN:OUT"},
        {O::Curve, "yaw=10:30,", "'' is not a point IN:OUT"},
        {O::Curve, "yaw= ", "yaw: the curve has no points"},
        {O::Curve, "yaw=10:x", "'x' is not a number"},
        {O::Curve, "yaw:10:30", "'yaw:10:30' is not AXIS=IN:OUT[,IN:OUT...]"},
        {O::Gain, "pitch=-1", "pitch: the gain -1 is negative"},
        {O::Gain, "pitch=two", "'two' is not a number"},
        {O::Disable, "yaw,pan", "unknown axis 'pan' (yaw, pitch or roll)"},
        {O::Disable, "yaw,", "unknown axis '' (yaw, pitch or roll)"},
        {O::Disable, " ", "no axis given (yaw, pitch or roll)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        PoseSettings settings;
        settings.response[kYaw].deadZone = 1;
        const std::string message = ApplyResponseOption(settings, c.option, c.text);
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
        EXPECT_EQ(settings.response[kYaw], (AxisResponse{false, 1, {}})) << "left as it was";
        EXPECT_FALSE(settings.response[kPitch].disabled || settings.response[kRoll].disabled);
    }
    // Settings built by hand are checked the same way.
    PoseSettings bad;
    bad.response[kRoll].deadZone = -1;
    EXPECT_EQ(CheckPoseSettings(bad), "roll: the dead zone -1 is negative");
    bad.response[kRoll].deadZone = 0;
    bad.response[kPitch].curve = {{20, 40}, {10, 50}};
    EXPECT_EQ(CheckPoseSettings(bad), "pitch: the curve's IN values must increase: 10 after 20");
    PoseSettings filter;
    filter.smoothingHz = 0;
    EXPECT_NE(CheckPoseSettings(filter), "");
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
    const std::uint8_t expected[52] = {0,    0, 0, 0,    0,    0,    0, 0,    0,    0, 0, 0, 0,
                                       0,    0, 0, 0,    0,    0,    0, 0,    0,    0, 0, 0, 0,
                                       0,    0, 0, 0x80, 0x56, 0xC0, 0, 0,    0,    0, 0, 0, 0x04,
                                       0xC0, 0, 0, 0,    0,    0,    0, 0xF0, 0x3F, 1, 0, 0, 0};
    for (int i = 0; i < 52; ++i) EXPECT_EQ(fg[i], expected[i]) << "byte " << i;
    EXPECT_EQ(EncodeFlightGear(Pose{}, false)[48], 0);
    EXPECT_EQ(EncodeFlightGear(Pose{}, true)[31], 0) << "heading 0 is +0, not -0";
}
