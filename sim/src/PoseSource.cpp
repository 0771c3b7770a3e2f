/*
 * The moving head is a pure function of the seconds since origin_. The hysteresis filter compares
 * each axis with held_, the last pose committed by next(). peek only reads and next commits, so
 * calling peek any number of times leaves the filter unchanged.
 */
#include "PoseSource.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace korvisor {

ExactPose exactMovingPose(double t) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Example at t = 2.5 s: pitch 40·sin(0.625π) ≈ 36.96, yaw 90, roll 25·sin(0.833π) = 12.5.
    return ExactPose{40.0 * std::sin(kTwoPi * t / 8.0), std::fmod(t * 36.0, 360.0),
                     25.0 * std::sin(kTwoPi * t / 6.0)};
}

Pose movingPose(double t) {
    const ExactPose e = exactMovingPose(t);
    Pose p;
    // Yaw is never negative, so truncation rounds it down. Pitch and roll go to the nearest whole
    // degree, halves away from zero: 36.96 → 37 and 12.5 → 13.
    p.yaw = static_cast<int>(e.yaw);
    p.pitch = static_cast<int>(std::lround(e.pitch));
    p.roll = static_cast<int>(std::lround(e.roll));
    return p;
}

ExactPose PoseSource::exact(Clock::time_point now) const {
    if (fixed_) return ExactPose{double(fixed_->pitch), double(fixed_->yaw), double(fixed_->roll)};
    return exactMovingPose(std::chrono::duration<double>(now - origin_).count());
}

PoseSource::PoseSource(std::optional<Pose> fixed, Clock::time_point origin)
    : fixed_(fixed), origin_(origin) {}

Pose PoseSource::raw(Clock::time_point now) const {
    if (fixed_) return *fixed_;
    return movingPose(std::chrono::duration<double>(now - origin_).count());
}

Pose PoseSource::peek(Clock::time_point now, bool hysteresis) const {
    const Pose p = raw(now);
    if (!hysteresis || !held_) return p;
    auto filter = [](int held, int value) {
        // Each axis is filtered alone. With held 10, a value of 11 stays 10 and 12 passes. Yaw
        // wrapping from 359 to 0 differs by 359, so it passes.
        return std::abs(value - held) < kHysteresisDegrees ? held : value;
    };
    return Pose{filter(held_->pitch, p.pitch), filter(held_->yaw, p.yaw),
                filter(held_->roll, p.roll)};
}

Pose PoseSource::next(Clock::time_point now, bool hysteresis) {
    const Pose p = peek(now, hysteresis);
    held_ = p;
    return p;
}

}  // namespace korvisor
