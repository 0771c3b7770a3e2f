/*
 * Turns the Python objects the module's functions receive into C++ values, raising the errors
 * Python's own functions raise. TypeError comes from typeError, or from os.fsdecode for a port
 * name of the wrong kind, when the value is of the wrong kind. ValueError comes when the kind is
 * right but the value is not: a NUL in a port name, an int outside int's range or refused by the
 * caller's isValid, or a timeout outside its bounds. portValue takes a name back the way
 * portArgument brought it in, so a name round-trips between Python and the system.
 */
#include "Arguments.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace py = pybind11;

namespace vexlink_python {

namespace {

// The message names the value's class as Python spells it, e.g. "timeout must be a number of
// seconds, not str".
[[noreturn]] void typeError(const char* name, const char* expected, const py::handle& value) {
    throw py::type_error(std::string(name) + " must be " + expected + ", not " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

}  // namespace

std::string portArgument(const py::handle& port) {
    py::module_ os = py::module_::import("os");
    // TypeError for anything but str, bytes and path-likes; a str as it came, surrogate
    // escapes included, back to the bytes it stands for.
    const py::bytes encoded = os.attr("fsencode")(os.attr("fsdecode")(port));
    // The conversion keeps every byte, NULs included, which is why the check below can find one.
    std::string name = encoded;
    // The system's calls take a name only up to its first NUL, so a name holding one is refused
    // here.
    if (name.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return name;
}

py::str portValue(const std::string& port) {
    return py::module_::import("os").attr("fsdecode")(py::bytes(port));
}

int intArgument(const py::handle& value, const char* name, bool (*isValid)(int),
                const char* rule) {
    // bool is a subclass of int with __index__, so it has to be refused first; a float has no
    // __index__ and gets TypeError.
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
        typeError(name, "an int", value);
    // PyNumber_Index returns a new reference, which is stolen here; null means __index__ raised,
    // and that Python error is passed on.
    const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    // The overflow flag is set past long long's range (2**70), while 2**40 fits long long but
    // fails the int bounds; both give ValueError, and isValid only ever sees an int in range.
    const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (overflow != 0 || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max() || !isValid(static_cast<int>(n))) {
        // Quotes the index result, e.g. "rate must be 5, 10, ... or 75, not 7".
        throw py::value_error(std::string(name) + " must be " + rule + ", not " +
                              std::string(py::repr(number)));
    }
    return static_cast<int>(n);
}

std::optional<std::chrono::milliseconds> timeoutArgument(const py::handle& value,
                                                         std::chrono::milliseconds minimum) {
    if (value.is_none()) return std::nullopt;
    // Both floats and ints are accepted here, but bool is refused even though float() would take
    // it.
    if (PyBool_Check(value.ptr()) || !(PyFloat_Check(value.ptr()) || PyIndex_Check(value.ptr())))
        typeError("timeout", "a number of seconds", value);
    const double seconds = py::float_(py::reinterpret_borrow<py::object>(value));
    const double least = std::chrono::duration<double>(minimum).count();
    if (!(seconds >= least && seconds <= kMaxTimeout)) {  // NaN fails too
        // With a 300 ms minimum, least is 0.3 and the message reads "timeout must be between 0.3
        // and 3600 seconds, not 5000".
        throw py::value_error("timeout must be between " + std::string(py::repr(py::float_(least))) +
                              " and " + std::to_string(static_cast<int>(kMaxTimeout)) +
                              " seconds, not " + std::string(py::repr(value)));
    }
    // Rounds up, so the wait is never shorter than asked: 1.2345 s gives 1234.5, then 1235 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
}

}  // namespace vexlink_python
