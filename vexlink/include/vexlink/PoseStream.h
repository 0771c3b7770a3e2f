// Joystick, the poses of a head tracker as a virtual joystick. The tracker is held by a
// vexlink::Session (<vexlink/Session.h>, included here), which streams it through unplugging
// and replugging; <vexlink/Pose.h> turns its samples into poses.
#pragma once

#include <vexlink/Pose.h>
#include <vexlink/Session.h>
#include <vexlink/Vexlink.h>

#include <memory>
#include <string>

namespace vexlink {

// A uinput virtual joystick named "Vexlink head tracker": axes ABS_RX, ABS_RY, ABS_RZ carry yaw,
// pitch and roll, 0 at the centre and full scale at -180 and +180 degrees (in hundredths of a
// degree), and one button (BTN_TRIGGER, never pressed) so that SDL and games take it for a
// joystick. Linux only (libevdev); needs write access to /dev/uinput, which the udev rule
// shipped with the tools gives the user at the seat.
class VEXLINK_API Joystick {
public:
    static constexpr const char* kName = "Vexlink head tracker";
    static constexpr int kFullScale = 18000;  // hundredths of a degree at +180

    // Null with a one-line reason when the device cannot be made (no /dev/uinput, no access,
    // or not Linux).
    static std::unique_ptr<Joystick> Create(std::string& error);
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    // Moves the axes to the pose. false when the kernel refused the events.
    bool Send(const Pose& pose);
    // The device node made, e.g. /dev/input/event7 (empty if the system did not say).
    std::string DevicePath() const;

private:
    struct State;
    explicit Joystick(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vexlink
