// Signed degrees over the tracker's whole ranges: the landmarks where the sign turns, and that
// no angle, not even an ASCII frame's number outside the ranges, leaves -180..180 or changes
// direction.
#include <vexlink/Pose.h>

#include <gtest/gtest.h>

#include <cmath>

using vexlink::SignedDegrees;

TEST(SignedDegrees, LandmarksOfTheTrackerRanges) {
    struct Case {
        int tracker;
        double sent;
    };
    // yaw 0..719 and pitch/roll -90..269 share the formula.
    for (const Case& c :
         {Case{-90, -90}, Case{-1, -1}, Case{0, 0}, Case{89, 89}, Case{179, 179},
          Case{181, -179}, Case{269, -91}, Case{270, -90}, Case{359, -1}, Case{360, 0},
          Case{539, 179}, Case{541, -179}, Case{719, -1}}) {
        EXPECT_DOUBLE_EQ(SignedDegrees(c.tracker), c.sent) << c.tracker;
    }
}

TEST(SignedDegrees, EveryAngleLandsInRangeInItsOwnDirection) {
    for (int value = -9999; value <= 9999; ++value) {
        const double s = SignedDegrees(value);
        ASSERT_GE(s, -180) << value;
        ASSERT_LE(s, 180) << value;
        ASSERT_DOUBLE_EQ(std::fmod(std::fmod(s - value, 360) + 360, 360), 0) << value;
    }
}
