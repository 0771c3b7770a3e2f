// The virtual joystick through uinput, made with libevdev (Linux).
#include <vexlink/PoseStream.h>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace vexlink {

// Owns both libevdev objects; the destructor frees whichever is non-null, uinput first and then
// the device it was made from.
struct Joystick::State {
    libevdev* device = nullptr;
    libevdev_uinput* uinput = nullptr;
};

Joystick::Joystick(std::unique_ptr<State> state) : state_(std::move(state)) {}

Joystick::~Joystick() {
    if (state_->uinput != nullptr) libevdev_uinput_destroy(state_->uinput);
    if (state_->device != nullptr) libevdev_free(state_->device);
}

// Returns null with a message in error on any failure, and frees what it made before returning, so
// a failed call leaves nothing open.
std::unique_ptr<Joystick> Joystick::Create(std::string& error) {
    auto state = std::make_unique<State>();
    state->device = libevdev_new();
    if (state->device == nullptr) {
        error = "cannot make the joystick: out of memory";
        return nullptr;
    }
    libevdev_set_name(state->device, kName);
    libevdev_set_id_bustype(state->device, BUS_VIRTUAL);
    input_absinfo axis{};
    axis.minimum = -kFullScale;
    axis.maximum = kFullScale;
    axis.resolution = 5730;  // units per radian: 100 a degree
    libevdev_enable_event_type(state->device, EV_ABS);
    // Yaw, pitch and roll each go to their own rotation axis, all with the same range of
    // -kFullScale to kFullScale.
    for (unsigned code : {ABS_RX, ABS_RY, ABS_RZ})
        libevdev_enable_event_code(state->device, EV_ABS, code, &axis);
    libevdev_enable_event_type(state->device, EV_KEY);
    libevdev_enable_event_code(state->device, EV_KEY, BTN_TRIGGER, nullptr);

    // Managed mode lets libevdev open /dev/uinput itself; a failure comes back as a negative
    // errno, hence strerror(-rc).
    const int rc = libevdev_uinput_create_from_device(state->device, LIBEVDEV_UINPUT_OPEN_MANAGED,
                                                      &state->uinput);
    if (rc != 0) {
        state->uinput = nullptr;
        error = std::string("cannot make the joystick through /dev/uinput: ") + std::strerror(-rc) +
                (rc == -EACCES || rc == -EPERM
                     ? " (install the udev rule for /dev/uinput, then log in again)"
                     : rc == -ENOENT ? " (load the uinput module: modprobe uinput)" : "");
        // No Joystick owns this state yet, so its destructor will not free the device.
        libevdev_free(state->device);
        state->device = nullptr;
        return nullptr;
    }
    return std::unique_ptr<Joystick>(new Joystick(std::move(state)));
}

// Degrees are clamped to ±180 and mapped linearly: 90 gives kFullScale/2 (rounded), 200 gives
// kFullScale. The && stops at the first failed write, so no SYN_REPORT is sent after a failure.
bool Joystick::Send(const Pose& pose) {
    const auto scaled = [](double degrees) {
        return static_cast<int>(std::lround(std::clamp(degrees, -180.0, 180.0) * kFullScale / 180.0));
    };
    libevdev_uinput* u = state_->uinput;
    return libevdev_uinput_write_event(u, EV_ABS, ABS_RX, scaled(pose.yaw)) == 0 &&
           libevdev_uinput_write_event(u, EV_ABS, ABS_RY, scaled(pose.pitch)) == 0 &&
           libevdev_uinput_write_event(u, EV_ABS, ABS_RZ, scaled(pose.roll)) == 0 &&
           libevdev_uinput_write_event(u, EV_SYN, SYN_REPORT, 0) == 0;
}

std::string Joystick::DevicePath() const {
    // Empty when libevdev reports no device node.
    const char* node = libevdev_uinput_get_devnode(state_->uinput);
    return node != nullptr ? node : "";
}

}  // namespace vexlink
