/*
 * Creates the module's exception classes by running Python source in a fresh dict, then publishes
 * them on the module. The raise functions use the class objects kept in the globals here, so
 * defineErrors must run before any of them. Each raise function sets the Python error and throws
 * error_already_set, and pybind11 passes the pending exception on to the caller. For PortError the
 * value is a tuple, which Python unpacks as the constructor's arguments in its __init__ order.
 */
#include "Errors.h"

#include <pybind11/eval.h>

namespace py = pybind11;

namespace vexlink_python {

namespace {

// The classes, defined in Python: PortError must be both a vexlink.Error and an OSError.
constexpr const char* kErrorClasses = R"(
import os as _os

class Error(Exception):
    """Base class of the errors this module raises."""

class PortError(Error, OSError):
    """The port could not be opened: no such port or device, access denied, not a serial
    device, the system console, held by another program or by another Tracker of this process;
    or its device went away during a stream (fault "gone").

    An OSError: errno, strerror and filename are set where the system gave a reason (errno is
    None otherwise). str() gives the cause and, where there is one, the cure. fault names the
    cause ("not found", "permission denied", "busy", "not serial", ...); holder names the
    program that holds a busy port, when the system tells (else None)."""

    def __init__(self, message, errno=None, filename=None, fault=None, holder=None):
        if errno is None:
            OSError.__init__(self, message)
        else:
            OSError.__init__(self, errno, _os.strerror(errno), filename)
        self.message = message
        self.fault = fault
        self.holder = holder

    def __str__(self):
        return self.message

class NoTrackerError(Error):
    """The port opened, but no tracker answered the identification request. The port has been
    closed again."""
)";

// Kept for the interpreter's lifetime, as the module keeps them.
PyObject* errorClass = nullptr;
PyObject* portErrorClass = nullptr;
PyObject* noTrackerClass = nullptr;

// Setting the error and then throwing error_already_set makes pybind11 raise this exact error; a
// tuple value becomes the class's constructor arguments.
[[noreturn]] void raise(PyObject* cls, const py::object& value) {
    PyErr_SetObject(cls, value.ptr());
    throw py::error_already_set();
}

// Gives None instead of an empty string, so Python sees None for an absent filename, fault or
// holder.
py::object noneIfEmpty(const std::string& text) {
    return text.empty() ? py::none() : py::object(py::str(text));
}

}  // namespace

void defineErrors(py::module_& m) {
    py::dict scope;
    // Setting __name__ makes the classes report the module's name as their __module__;
    // __builtins__ lets the executed source import os.
    scope["__name__"] = m.attr("__name__");
    scope["__builtins__"] = py::module_::import("builtins");
    py::exec(kErrorClasses, scope);
    for (const char* name : {"Error", "PortError", "NoTrackerError"})
        m.attr(name) = py::object(scope[name]);
    // release() gives up ownership without dropping the reference, so each class stays alive for
    // as long as its pointer is used.
    errorClass = py::object(scope["Error"]).release().ptr();
    portErrorClass = py::object(scope["PortError"]).release().ptr();
    noTrackerClass = py::object(scope["NoTrackerError"]).release().ptr();
}

void raiseError(const std::string& message) { raise(errorClass, py::str(message)); }

void raisePortError(const PortFailure& failure) {
    // Without an error code, errno stays None and the OSError is built from the message alone.
    py::object error = failure.error ? py::object(py::int_(*failure.error)) : py::none();
    // The tuple follows __init__'s order (message, errno, filename, fault, holder). An error of 13
    // gives OSError(13, os.strerror(13), path), while str() still gives the message.
    raise(portErrorClass, py::make_tuple(failure.message, error, noneIfEmpty(failure.path),
                                         noneIfEmpty(failure.fault), noneIfEmpty(failure.holder)));
}

void raiseNoTracker(const std::string& message) { raise(noTrackerClass, py::str(message)); }

}  // namespace vexlink_python
