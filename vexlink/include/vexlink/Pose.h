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
//   4. filtering (PoseFilter::Smooth): a One Euro filter per axis, an adaptive low-pass whose
//      cut-off rises with the speed of the head: still, it averages the whole-degree steps into
//      sub-degree poses; moving, it follows with a few milliseconds of lag. It runs on the
//      unwrapped angle, so a yaw crossing -180/180 is filtered as the small move it is.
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

namespace vexlink {

// Index of an axis in PoseSettings::invert and ::offset.
enum PoseAxis { kYaw = 0, kPitch = 1, kRoll = 2 };

// Signed degrees, -180..180: yaw positive to the right, pitch positive up, roll positive to
// the right, as the tracker counts them.
struct Pose {
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
};

enum class PoseFilter : std::uint8_t { None, Smooth };

struct PoseSettings {
    bool center = true;                       // the first good sample is straight ahead
    std::array<bool, 3> invert{};             // by PoseAxis: change the sign after centering
    std::array<double, 3> offset{};           // by PoseAxis: degrees added after inverting
    PoseFilter filter = PoseFilter::None;
    // The One Euro filter's tuning: the cut-off at rest (Hz) and how fast it rises with the
    // speed of the head (Hz per degree/second). With the defaults, at 75 samples/s, a head
    // turning at 10 degrees/s is followed about 13 ms behind, at 30 degrees/s about 5 ms, and a
    // still head flickering between two whole degrees reads nearly steady between them.
    double minCutoffHz = 0.5;
    double speedCoefficient = 1.0;
};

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
