// The virtual joystick is made through Linux's uinput; Windows has no counterpart the library
// could use without a driver of its own.
#include <vexlink/PoseStream.h>

namespace vexlink {

struct Joystick::State {};

Joystick::Joystick(std::unique_ptr<State> state) : state_(std::move(state)) {}
Joystick::~Joystick() = default;

std::unique_ptr<Joystick> Joystick::Create(std::string& error) {
    error = "the joystick output is available on Linux only";
    return nullptr;
}

bool Joystick::Send(const Pose&) { return false; }

std::string Joystick::DevicePath() const { return {}; }

}  // namespace vexlink
