// Pose: the tracker's angles shaped for head tracking, and the datagrams that carry them.
//
// The tracker reports whole degrees: yaw 0..719 (360..719 is the same direction one turn on),
// pitch and roll -90..269 (180..269 are the negative angles -180..-91). A head tracker wants
// signed degrees around the position the user calls straight ahead, in the orientation the
// sensor is mounted, and without the one-degree steps that a game's response curve turns into
// visible jumps. PoseShaper does that to each good sample, in this order:
//
//   1. signed degrees: every angle a becomes ((a + 180) mod 360) - 180, in -180..180;
//   2. centering: the pose of the first good sample (by default; Recenter() picks the next one)
//      is subtracted, each difference wrapped into -180..180 again, so that a yaw centred at
//      359 reads +2 at 1 and -2 at 357;
//   3. mapping: inverted axes change sign, then the offsets are added (wrapped again);
//   4. filtering (PoseFilter::Smooth): a constant-velocity (alpha-beta) filter per axis. It
//      keeps an angle and a speed, predicts each sample from the last one, and corrects both by
//      part of the difference. Still, it averages the whole-degree steps into sub-degree poses;
//      turning at a steady speed, the prediction follows without lag, which a plain low-pass
//      cannot do (the price: a head stopping dead is overshot a little). It works the shortest
//      way round, so a yaw crossing -180/180 is filtered as the small move it is;
//   5. response, per axis (AxisResponse): a dead zone, then a curve (or a gain), clamped to
//      -180..180; a disabled axis reads 0. It comes after the filter because the filter models
//      the head's motion: a curve's corners and a dead zone's edge are not motion, and a curve
//      that magnifies the head would magnify the whole-degree steps before they were smoothed.
//
//     vexlink::PoseSettings settings;            // centre on the first sample, no filter
//     settings.filter = vexlink::PoseFilter::Smooth;
//     settings.invert[vexlink::kRoll] = true;    // sensor mounted upside down
//     vexlink::PoseShaper shaper(settings);
//     vexlink::Pose pose = shaper.Shape(sample.pitch, sample.yaw, sample.roll, sample.arrival);
//     auto datagram = vexlink::EncodeOpentrack(pose);
//
// Threads: a shaper is used from one thread, except Recenter, which any thread (or a signal
// handler's flag) may call: it takes effect from the next sample shaped.
#pragma once

#include <vexlink/Vexlink.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexlink {

// Index of an axis in PoseSettings::invert, ::offset and ::response.
enum PoseAxis { kYaw = 0, kPitch = 1, kRoll = 2 };

// Signed degrees, -180..180: yaw positive to the right, pitch positive up, roll positive to
// the right, as the tracker counts them.
struct Pose {
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
};

enum class PoseFilter : std::uint8_t { None, Smooth };

// One point of a response curve: a head angle and the angle sent for it, in degrees.
struct CurvePoint {
    double in = 0;
    double out = 0;

    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// How one axis answers the head, applied to the angle a after mapping and filtering:
//   - within +-deadZone, a reads 0; beyond, it reads |a| - deadZone with a's sign (no jump at the
//     edge);
//   - the curve maps that from head to output: straight lines between its points, which start
//     from 0:0 (implied) and go upward with IN increasing and OUT never decreasing; the same
//     for negative angles, mirrored; past the last point the last line goes on. Empty: the
//     angle as it is. A gain G is the curve {1:G}, a straight line of slope G;
//   - the result is clamped to -180..180;
//   - a disabled axis always reads 0.
struct AxisResponse {
    bool disabled = false;
    double deadZone = 0;
    std::vector<CurvePoint> curve;

    friend bool operator==(const AxisResponse&, const AxisResponse&) = default;
};

struct PoseSettings {
    bool center = true;              // the first good sample is straight ahead
    std::array<bool, 3> invert{};    // by PoseAxis: change the sign after centering
    std::array<double, 3> offset{};  // by PoseAxis: degrees added after inverting
    PoseFilter filter = PoseFilter::None;
    // The smoothing filter's bandwidth (Hz); it damps its own swing at 0.7 of critical. With
    // the default, a still head flickering between two whole degrees moves under half a
    // degree per sample, a head turning at a steady speed is followed without lag,
    // and one stopping dead from 90 degrees/s overshoots by about a degree and a half.
    double smoothingHz = 3.0;
    std::array<AxisResponse, 3> response{};  // by PoseAxis: applied last
};

// Why these settings cannot be used, naming the axis and what is wrong ("roll: the dead zone
// -2 is negative"); empty when they can. PoseShaper takes settings refused here as far as they
// make sense (a negative dead zone as none, a curve up to its first backward point).
VEXLINK_API std::string CheckPoseSettings(const PoseSettings& settings);

// The textual forms of the response settings, as an option's value or a config line gives
// them. Axes are yaw, pitch and roll; numbers are decimal, with or without a fraction.
enum class ResponseOption : std::uint8_t {
    DeadZone,  // AXIS=DEGREES
    Curve,     // AXIS=IN:OUT[,IN:OUT...]
    Gain,      // AXIS=G (the curve 1:G)
    Disable,   // AXES: one axis or several, comma-separated ("roll", "yaw,roll")
};
// Applies one value to settings.response, replacing what that axis had for this option (a gain
// replaces a curve and the other way round; Disable adds axes). Returns why the text is refused
// ("unknown axis 'pan' (yaw, pitch or roll)", "'2x' is not a number", "yaw: the curve's IN
// values must increase: 10 after 30"), leaving settings as they were; empty when taken.
VEXLINK_API std::string ApplyResponseOption(PoseSettings& settings, ResponseOption option,
                                            std::string_view text);

// The response of one axis to one angle (degrees, after mapping and filtering).
VEXLINK_API double ApplyResponse(const AxisResponse& response, double degrees);

// ((degrees + 180) mod 360) - 180: -180..180 (exactly 180 stays 180 only from rounding).
VEXLINK_API double SignedDegrees(double degrees);

class VEXLINK_API PoseShaper {
public:
    explicit PoseShaper(const PoseSettings& settings = {});
    ~PoseShaper();
    PoseShaper(const PoseShaper&) = delete;
    PoseShaper& operator=(const PoseShaper&) = delete;

    // Shapes one good sample's whole degrees (as StreamSample or ReadFromPort give them), taken
    // at time (monotonic; the filter needs the spacing of the samples).
    Pose Shape(int pitch, int yaw, int roll, std::chrono::steady_clock::time_point time);

    // The next sample shaped becomes straight ahead (also with center off: it then starts
    // centering). Safe from any thread.
    void Recenter();
    // Forgets the filter's history (after the tracker was away), keeping the centre.
    void ResetFilter();

    const PoseSettings& Settings() const { return settings_; }

private:
    struct State;
    PoseSettings settings_;
    std::atomic<bool> recenter_{false};
    std::unique_ptr<State> state_;
};

// opentrack's "UDP over network" input: six little-endian IEEE-754 doubles, x, y, z (0: the
// tracker has no position) then yaw, pitch, roll in degrees.
inline constexpr std::size_t kOpentrackDatagramSize = 48;
VEXLINK_API std::array<std::uint8_t, kOpentrackDatagramSize> EncodeOpentrack(const Pose& pose);

// FlightGear's generic protocol, as the file flightgear/vexlink-headtrack.xml declares it: six
// little-endian doubles x, y, z in metres (0), heading, pitch, roll in degrees in FlightGear's
// view convention (the heading offset grows to the left, so heading = -yaw; pitch up and roll
// right positive as the tracker's), then a little-endian int32 status, 1 while tracking.
inline constexpr std::size_t kFlightGearDatagramSize = 52;
inline constexpr int kFlightGearDefaultPort = 5542;
VEXLINK_API std::array<std::uint8_t, kFlightGearDatagramSize> EncodeFlightGear(const Pose& pose,
                                                                               bool tracking);

}  // namespace vexlink
