#include <vexlink/Pose.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace vexlink {

namespace {

template <std::size_t N>
void putDouble(std::array<std::uint8_t, N>& out, std::size_t at, double value) {
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t b = 0; b < 8; ++b) out[at + b] = static_cast<std::uint8_t>(bits >> (8 * b));
}

// The smoothing factor of a first-order low-pass with this cut-off over a step of dt seconds.
double smoothing(double cutoffHz, double dt) {
    const double tau = 1.0 / (2.0 * std::numbers::pi * cutoffHz);
    return 1.0 / (1.0 + tau / dt);
}

// The speed estimate's own cut-off: steady enough that one whole-degree step does not read as
// a fast move.
constexpr double kSpeedCutoffHz = 1.0;

// One axis of the One Euro filter, on the unwrapped angle.
struct AxisFilter {
    bool primed = false;
    double last = 0;   // the last input, unwrapped
    double value = 0;  // the filtered value, unwrapped
    double speed = 0;  // the filtered speed, degrees/s
    std::chrono::steady_clock::time_point time{};
    double step(double input, std::chrono::steady_clock::time_point t, double minCutoff,
                double coefficient);
};

}  // namespace

double SignedDegrees(double degrees) {
    double m = std::fmod(degrees + 180.0, 360.0);
    if (m < 0) m += 360.0;
    return m - 180.0;
}

struct PoseShaper::State {
    std::optional<Pose> centre;
    std::array<AxisFilter, 3> filters{};
};

PoseShaper::PoseShaper(const PoseSettings& settings)
    : settings_(settings), state_(std::make_unique<State>()) {}

PoseShaper::~PoseShaper() = default;

void PoseShaper::Recenter() { recenter_.store(true, std::memory_order_relaxed); }

void PoseShaper::ResetFilter() { state_->filters = {}; }

double AxisFilter::step(double input, std::chrono::steady_clock::time_point t, double minCutoff,
                        double coefficient) {
    if (!primed) {
        primed = true;
        last = value = input;
        speed = 0;
        time = t;
        return value;
    }
    // Follow the input across -180/180: the filter sees the shortest way round.
    const double unwrapped = last + SignedDegrees(input - SignedDegrees(last));
    double dt = std::chrono::duration<double>(t - time).count();
    if (dt <= 0) dt = 1e-3;  // two samples stamped alike: count them a millisecond apart
    time = t;
    speed += smoothing(kSpeedCutoffHz, dt) * ((unwrapped - last) / dt - speed);
    last = unwrapped;
    const double cutoff = minCutoff + coefficient * std::fabs(speed);
    value += smoothing(cutoff, dt) * (unwrapped - value);
    return value;
}

Pose PoseShaper::Shape(int pitch, int yaw, int roll, std::chrono::steady_clock::time_point time) {
    const double raw[3] = {SignedDegrees(yaw), SignedDegrees(pitch), SignedDegrees(roll)};
    if (recenter_.exchange(false, std::memory_order_relaxed) || (settings_.center && !state_->centre)) {
        state_->centre = Pose{raw[kYaw], raw[kPitch], raw[kRoll]};
        ResetFilter();  // a new centre is a jump the filter must not smear
    }
    const double centre[3] = {state_->centre ? state_->centre->yaw : 0, state_->centre ? state_->centre->pitch : 0,
                              state_->centre ? state_->centre->roll : 0};
    double out[3];
    for (int axis = 0; axis < 3; ++axis) {
        double a = SignedDegrees(raw[axis] - centre[axis]);
        if (settings_.invert[static_cast<std::size_t>(axis)]) a = -a;
        a = SignedDegrees(a + settings_.offset[static_cast<std::size_t>(axis)]);
        if (settings_.filter == PoseFilter::Smooth) {
            a = SignedDegrees(state_->filters[static_cast<std::size_t>(axis)].step(
                a, time, settings_.minCutoffHz, settings_.speedCoefficient));
        }
        out[axis] = a;
    }
    return Pose{out[kYaw], out[kPitch], out[kRoll]};
}

std::array<std::uint8_t, kOpentrackDatagramSize> EncodeOpentrack(const Pose& pose) {
    std::array<std::uint8_t, kOpentrackDatagramSize> out{};
    const double values[6] = {0.0, 0.0, 0.0, pose.yaw, pose.pitch, pose.roll};
    for (std::size_t i = 0; i < 6; ++i) putDouble(out, i * 8, values[i]);
    return out;
}

std::array<std::uint8_t, kFlightGearDatagramSize> EncodeFlightGear(const Pose& pose,
                                                                   bool tracking) {
    std::array<std::uint8_t, kFlightGearDatagramSize> out{};
    const double values[6] = {0.0, 0.0, 0.0, 0.0 - pose.yaw, pose.pitch, pose.roll};  // 0 stays +0
    for (std::size_t i = 0; i < 6; ++i) putDouble(out, i * 8, values[i]);
    const std::uint32_t status = tracking ? 1u : 0u;
    for (std::size_t b = 0; b < 4; ++b) out[48 + b] = static_cast<std::uint8_t>(status >> (8 * b));
    return out;
}

}  // namespace vexlink
