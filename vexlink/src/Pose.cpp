/*
 * Turns the tracker's whole-degree angles into a shaped pose and packs poses into UDP datagrams.
 * PoseShaper::Shape wraps each angle into -180..180 and subtracts a centre. That centre is
 * captured on the first sample when settings ask for it, or on the first sample after Recenter().
 * Shape then applies invert and offset, optionally steps a per-axis alpha-beta filter, and finally
 * the axis response: dead zone, curve and clamp. CheckPoseSettings and ApplyResponseOption share
 * checkAxis, so an axis response is validated before it is stored.
 */
#include <vexlink/Pose.h>
#include <vexlink/Ports.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>

namespace vexlink {

namespace {

// Copies the double's bit pattern and writes it least significant byte first into out[at..at+7],
// so the byte order does not depend on the host.
template <std::size_t N>
void putDouble(std::array<std::uint8_t, N>& out, std::size_t at, double value) {
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t b = 0; b < 8; ++b) out[at + b] = static_cast<std::uint8_t>(bits >> (8 * b));
}

// How much of its own swing the smoothing filter damps: 0.7 of critical, a fair compromise
// between the overshoot of a head stopping dead and the noise let through.
constexpr double kDamping = 0.7;
// Longer than this without a sample, the filter starts again from the next one: the head may
// have moved anyhow meanwhile.
constexpr double kGapSeconds = 0.5;
// The tracker's fastest rate is 75 samples a second.
constexpr double kShortestPeriod = 1.0 / 75.0;

// One axis of the smoothing filter: a constant-velocity (alpha-beta) filter on the angle.
struct AxisFilter {
    // False until the first sample, and again after ResetFilter value-initialises the filters, so
    // the next input restarts the filter.
    bool primed = false;
    double angle = 0;   // the filtered angle, -180..180
    double speed = 0;   // the filtered speed, degrees/s
    double period = 0;  // the tracker's spacing of samples, as learnt from their arrivals
    int spacings = 0;   // how many spacings period has learnt from (up to 20)
    // Arrival of the previous sample; dt is measured from it.
    std::chrono::steady_clock::time_point time{};
    double step(double input, std::chrono::steady_clock::time_point t, double hz);
};

}  // namespace

// Wraps into [-180, 180): 190 gives fmod(370,360)=10, so -170; -190 gives fmod(-10,360)=-10,
// raised to 350, so 170; 180 itself becomes -180.
double SignedDegrees(double degrees) {
    double m = std::fmod(degrees + 180.0, 360.0);
    if (m < 0) m += 360.0;
    return m - 180.0;
}

// centre stays empty until Shape captures one; filters holds one independent filter per axis,
// indexed like the loop in Shape.
struct PoseShaper::State {
    std::optional<Pose> centre;
    std::array<AxisFilter, 3> filters{};
};

PoseShaper::PoseShaper(const PoseSettings& settings)
    : settings_(settings), state_(std::make_unique<State>()) {}

PoseShaper::~PoseShaper() = default;

// Only raises a flag; the next Shape clears it and recentres on that sample.
void PoseShaper::Recenter() { recenter_.store(true, std::memory_order_relaxed); }

void PoseShaper::ResetFilter() { state_->filters = {}; }

double AxisFilter::step(double input, std::chrono::steady_clock::time_point t, double hz) {
    const double dt = std::chrono::duration<double>(t - time).count();
    // A first sample, or a gap over 0.5 s, resets the filter to the input with zero speed and
    // forgets the learnt spacing.
    if (!primed || dt > kGapSeconds) {
        primed = true;
        angle = input;
        speed = 0;
        period = 0;
        spacings = 0;
        time = t;
        return angle;
    }
    time = t;
    // The tracker samples on a steady clock, at most 75 times a second, and skips a frame
    // while one is still going out; the arrival times add the host's jitter. So the filter
    // steps over the spacing it has learnt, or over the real time where samples were skipped.
    if (period == 0) period = std::max(dt, kShortestPeriod);
    // For example, with period 1/75 s (13.3 ms), a 30 ms gap counts as skipped frames: the step
    // uses the real 30 ms, and the period learns nothing from it.
    const bool skipped = dt > 1.5 * period;
    if (!skipped) {
        if (spacings < 20) ++spacings;
        // A running mean over the first 20 spacings, then an exponential average with weight 1/20.
        period = std::max(kShortestPeriod, period + (dt - period) / spacings);
    }
    const double h = skipped ? dt : period;
    const double predicted = angle + speed * h;
    // The input the shortest way round from the prediction: -180/180 is no jump.
    const double residual = SignedDegrees(input - SignedDegrees(predicted));
    // With hz=2 and h=1/75: w=12.57 rad/s and w*h=0.168, so alpha=0.235 and beta=0.028; both are
    // capped at 1 so a long step cannot overshoot.
    const double w = 2.0 * std::numbers::pi * hz;
    const double alpha = std::min(1.0, 2.0 * kDamping * w * h);
    const double beta = std::min(1.0, (w * h) * (w * h));
    angle = SignedDegrees(predicted + alpha * residual);
    // beta/h turns the residual in degrees into a speed correction in degrees per second.
    speed += beta / h * residual;
    return angle;
}

namespace {

const char* const kAxisNames[3] = {"yaw", "pitch", "roll"};

// The curve at x >= 0, as far as its points go upward.
double curveAt(const std::vector<CurvePoint>& curve, double x) {
    // Starts at an implicit 0:0 with slope 1, so an empty walk is the identity. Past the last
    // point the last segment's slope carries on: with {1:2}, x=5 gives 10. A point whose IN does
    // not rise ends the walk.
    double x0 = 0, y0 = 0, slope = 1;
    for (const CurvePoint& p : curve) {
        if (p.in == x0 && p.out == y0) continue;  // 0:0 written out
        if (!(p.in > x0)) break;
        slope = (p.out - y0) / (p.in - x0);
        if (x <= p.in) return y0 + slope * (x - x0);
        x0 = p.in;
        y0 = p.out;
    }
    return y0 + slope * (x - x0);
}

// %g keeps six significant digits for messages.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Returns an empty string when the response is valid, otherwise a message that starts with the
// axis name.
std::string checkAxis(int axis, const AxisResponse& r) {
    const std::string name = kAxisNames[axis];
    if (!std::isfinite(r.deadZone)) return name + ": the dead zone is not a number";
    if (r.deadZone < 0) return name + ": the dead zone " + number(r.deadZone) + " is negative";
    if (r.deadZone >= 180)
        return name + ": the dead zone " + number(r.deadZone) +
               " leaves nothing (it must be below 180)";
    double in = 0, out = 0;
    bool first = true;
    for (const CurvePoint& p : r.curve) {
        const std::string point = number(p.in) + ":" + number(p.out);
        if (!std::isfinite(p.in) || !std::isfinite(p.out))
            return name + ": the curve's point " + point + " is not a number";
        if (p.in < 0 || p.out < 0)
            return name + ": the curve's point " + point +
                   " is below 0 (negative angles mirror the positive ones)";
        // A first point at IN 0 may only be 0:0; curveAt then skips it.
        if (first && p.in == 0 && p.out != 0)
            return name + ": the curve starts at 0:0, not " + point;
        if (!first && p.in <= in)
            return name + ": the curve's IN values must increase: " + number(p.in) + " after " +
                   number(in);
        if (p.out < out)
            return name + ": the curve's OUT values must not decrease: " + number(p.out) +
                   " after " + number(out);
        in = p.in;
        out = p.out;
        first = false;
    }
    return {};
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A decimal number filling the whole text, or why not.
std::optional<double> parseNumber(std::string_view text, std::string& error) {
    // from_chars rejects a leading '+', so one is stripped first. The second test still rejects
    // "++1" and "+-1", and inf or nan text is refused by the isfinite test.
    text = trim(text);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && text.front() == '+') ||
        ec != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value)) {
        error = "'" + escapeText(text) + "' is not a number";
        return std::nullopt;
    }
    return value;
}

// Compares case-insensitively after trimming, so " Yaw " gives axis 0.
std::optional<int> parseAxis(std::string_view text, std::string& error) {
    text = trim(text);
    for (int axis = 0; axis < 3; ++axis) {
        const std::string_view name = kAxisNames[axis];
        if (text.size() == name.size() &&
            std::equal(text.begin(), text.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            return axis;
    }
    error = "unknown axis '" + escapeText(text) + "' (yaw, pitch or roll)";
    return std::nullopt;
}

// Always yields at least one part: empty text gives one empty part, and "a,,b" gives an empty
// middle part, which the callers then reject.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

// Example: dead zone 2 with curve {1:2} and input -5: magnitude 5 becomes 3, the curve gives 6,
// and the result is -6. A negative dead zone acts as 0, and the result is clamped to ±180.
double ApplyResponse(const AxisResponse& response, double degrees) {
    if (response.disabled) return 0;
    double magnitude = std::fabs(degrees);
    const double deadZone = response.deadZone > 0 ? response.deadZone : 0;
    magnitude = magnitude > deadZone ? magnitude - deadZone : 0;
    if (!response.curve.empty()) magnitude = curveAt(response.curve, magnitude);
    if (magnitude == 0) return 0;  // not -0
    return std::clamp(degrees < 0 ? -magnitude : magnitude, -180.0, 180.0);
}

// Returns the first problem found, or an empty string; smoothingHz is checked even when the filter
// is off.
std::string CheckPoseSettings(const PoseSettings& settings) {
    if (!std::isfinite(settings.smoothingHz) || settings.smoothingHz <= 0)
        return "the smoothing bandwidth must be a positive number of Hz";
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(settings.offset[static_cast<std::size_t>(axis)]))
            return std::string(kAxisNames[axis]) + ": the offset is not a number";
        std::string why = checkAxis(axis, settings.response[static_cast<std::size_t>(axis)]);
        if (!why.empty()) return why;
    }
    return {};
}

std::string ApplyResponseOption(PoseSettings& settings, ResponseOption option,
                                std::string_view text) {
    std::string error;
    // Every name is parsed before any axis is disabled, so one bad name leaves all axes unchanged;
    // repeated names are harmless.
    if (option == ResponseOption::Disable) {
        std::array<bool, 3> disable{};
        if (trim(text).empty()) return "no axis given (yaw, pitch or roll)";
        for (std::string_view name : split(text, ',')) {
            const auto axis = parseAxis(name, error);
            if (!axis) return error;
            disable[static_cast<std::size_t>(*axis)] = true;
        }
        for (std::size_t a = 0; a < 3; ++a)
            if (disable[a]) settings.response[a].disabled = true;
        return {};
    }
    static const char* const kForms[] = {"AXIS=DEGREES", "AXIS=IN:OUT[,IN:OUT...]", "AXIS=G"};
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return "'" + escapeText(trim(text)) + "' is not " + kForms[static_cast<int>(option)];
    const auto axis = parseAxis(text.substr(0, equals), error);
    if (!axis) return error;
    const std::string_view value = text.substr(equals + 1);
    // The axis's response is edited as a copy and stored only after checkAxis accepts it, so a
    // rejected option changes nothing.
    AxisResponse response = settings.response[static_cast<std::size_t>(*axis)];
    switch (option) {
    case ResponseOption::DeadZone: {
        const auto degrees = parseNumber(value, error);
        if (!degrees) return error;
        response.deadZone = *degrees;
        break;
    }
    case ResponseOption::Gain: {
        const auto gain = parseNumber(value, error);
        if (!gain) return error;
        if (*gain < 0)
            return std::string(kAxisNames[*axis]) + ": the gain " + number(*gain) +
                   " is negative (an inverted axis changes sign)";
        // Gain replaces the curve with the single point 1:G, which curveAt extends as a line
        // through the origin; the dead zone is kept.
        response.curve = {CurvePoint{1, *gain}};
        break;
    }
    case ResponseOption::Curve: {
        // A curve option replaces the whole point list, not just part of it.
        response.curve.clear();
        if (trim(value).empty())
            return std::string(kAxisNames[*axis]) + ": the curve has no points";
        for (std::string_view point : split(value, ',')) {
            const std::size_t colon = point.find(':');
            if (colon == std::string_view::npos)
                return "'" + escapeText(trim(point)) + "' is not a point IN:OUT";
            const auto in = parseNumber(point.substr(0, colon), error);
            if (!in) return error;
            const auto out = parseNumber(point.substr(colon + 1), error);
            if (!out) return error;
            response.curve.push_back(CurvePoint{*in, *out});
        }
        break;
    }
    case ResponseOption::Disable: break;
    }
    std::string why = checkAxis(*axis, response);
    if (!why.empty()) return why;
    settings.response[static_cast<std::size_t>(*axis)] = std::move(response);
    return {};
}

// The order matters: centre, invert, offset, filter, then response, so the dead zone and curve act
// on the filtered angle.
Pose PoseShaper::Shape(int pitch, int yaw, int roll, std::chrono::steady_clock::time_point time) {
    const double raw[3] = {SignedDegrees(yaw), SignedDegrees(pitch), SignedDegrees(roll)};
    // exchange clears the request as it reads it, so one Recenter recentres exactly once. With
    // settings_.center, the first sample after construction sets the centre.
    if (recenter_.exchange(false, std::memory_order_relaxed) ||
        (settings_.center && !state_->centre)) {
        state_->centre = Pose{raw[kYaw], raw[kPitch], raw[kRoll]};
        ResetFilter();  // a new centre is a jump the filter must not smear
    }
    const double centre[3] = {state_->centre ? state_->centre->yaw : 0,
                              state_->centre ? state_->centre->pitch : 0,
                              state_->centre ? state_->centre->roll : 0};
    double out[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Wrapping after the subtraction keeps the difference short: raw 170 with centre -170
        // gives 340, which wraps to -20.
        double a = SignedDegrees(raw[axis] - centre[axis]);
        if (settings_.invert[static_cast<std::size_t>(axis)]) a = -a;
        a = SignedDegrees(a + settings_.offset[static_cast<std::size_t>(axis)]);
        if (settings_.filter == PoseFilter::Smooth) {
            a = state_->filters[static_cast<std::size_t>(axis)].step(a, time,
                                                                     settings_.smoothingHz);
        }
        out[axis] = ApplyResponse(settings_.response[static_cast<std::size_t>(axis)], a);
    }
    return Pose{out[kYaw], out[kPitch], out[kRoll]};
}

// Six 8-byte doubles, least significant byte first: three zeros, then yaw, pitch and roll.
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
    // After the six doubles comes a 32-bit tracking flag at offset 48, least significant byte
    // first.
    const std::uint32_t status = tracking ? 1u : 0u;
    for (std::size_t b = 0; b < 4; ++b) out[48 + b] = static_cast<std::uint8_t>(status >> (8 * b));
    return out;
}

}  // namespace vexlink
