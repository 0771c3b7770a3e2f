// The module's arguments as Python users give them, checked as Python's own functions check
// theirs: TypeError for a value of the wrong kind, ValueError (naming the valid values) for one
// out of range.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <optional>
#include <string>

namespace vexlink_python {

// A port name: str, bytes or path-like, as os.fsdecode takes it; the bytes the system sees.
// ValueError "embedded null byte" for a NUL, as Python's own file functions say.
std::string portArgument(const pybind11::handle& port);
// The port name for Python, as os.fsdecode gives it back.
pybind11::str portValue(const std::string& port);

// An int (or an object with __index__, not a bool) that isValid accepts; else TypeError or
// ValueError "name must be RULE".
int intArgument(const pybind11::handle& value, const char* name, bool (*isValid)(int),
                const char* rule);

// Seconds as an int or float (not a bool), at least minimum and at most kMaxTimeout; None
// gives none.
std::optional<std::chrono::milliseconds> timeoutArgument(const pybind11::handle& value,
                                                         std::chrono::milliseconds minimum);
constexpr double kMaxTimeout = 3600.0;

}  // namespace vexlink_python
