// The Python module vexlink.
#include "Arguments.h"
#include "Errors.h"
#include "Messages.h"
#include "Ports.h"
#include "Sample.h"
#include "Stream.h"
#include "Tracker.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vexlink/Vexlink.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace py = pybind11;
using namespace vexlink_python;

namespace {

// A sample without a pose gives None; one with a pose gives a 3-tuple in its stored order, which
// the pose property documents as (yaw, pitch, roll).
py::object poseValue(const Sample& s) {
    if (!s.pose) return py::none();
    return py::make_tuple((*s.pose)[0], (*s.pose)[1], (*s.pose)[2]);
}

// Sample(verdict='good', pitch=10, yaw=90, roll=-5, time=..., raw=b'...', pose=None): every
// field, each as Python writes its value.
std::string sampleRepr(const Sample& s) {
    // A missing angle prints as None and a present one as its decimal digits, e.g. pitch 10 gives
    // "10".
    const auto angle = [](const std::optional<int>& a) { return a ? std::to_string(*a) : "None"; };
    // The verdict, time, raw and pose values go through Python's repr, so quotes, float digits and
    // byte escapes appear exactly as Python writes them.
    return "Sample(verdict=" + std::string(py::repr(py::str(s.verdict))) +
           ", pitch=" + angle(s.pitch) + ", yaw=" + angle(s.yaw) + ", roll=" + angle(s.roll) +
           ", time=" + std::string(py::repr(py::float_(s.time))) +
           ", raw=" + std::string(py::repr(py::bytes(s.raw))) +
           ", pose=" + std::string(py::repr(poseValue(s))) + ")";
}

// The fields in the constructor's order: what a pickle rebuilds the sample from, and what the
// hash is taken over.
py::tuple sampleFields(const Sample& s) {
    // Every member is hashable: raw as bytes and pose as a tuple or None. __reduce__ passes this
    // tuple back to the constructor, so its order has to match the constructor's py::arg order.
    return py::make_tuple(s.verdict, s.pitch, s.yaw, s.roll, s.time, py::bytes(s.raw),
                          poseValue(s));
}

constexpr const char* kModuleDoc = R"(The Korvisor orientation tracker on a serial port.

A Tracker holds its port from opening to close() (a second Tracker or another program using
this library cannot open it meanwhile), every wait on the line is bounded, and closing (also
by leaving a with block through an exception or Ctrl-C) puts the tracker back to upon-request
sampling and sends it its reset byte.

    import vexlink
    with vexlink.Tracker("COM3") as t:          # or a device path, or vexlink.detect()
        print(t.version)
        print(t.read())                         # one sample by request
        for s in t.stream(rate=75):             # continuous sampling
            print(s.pitch, s.yaw, s.roll, s.verdict)

Ports: "COM1" to "COM4", or an absolute device path. A COM name stands for the device that the
environment variable VEXLINK_COMn, the user's or the system's port map (ports.conf) or the
default /dev/ttyS0../dev/ttyS3 gives, first match winning: vexlink.resolve() tells which;
vexlink.ports() lists the serial devices present.

Calls block the calling thread, not the interpreter: the GIL is released while a call waits
on the port, and Ctrl-C interrupts a read or a stream within 100 ms. Calls on one Tracker from
several threads take turns; a read or reset ends the stream another thread runs, close() ends
it too, and center() may come from any thread. The library's warnings go to the logger
"vexlink".)";

using AxisNumbers = std::optional<std::map<std::string, double>>;
using AxisCurves = std::optional<std::map<std::string, std::vector<std::pair<double, double>>>>;

// A number as the library's textual form takes it, exactly (no rounding to six digits).
std::string numberText(double value) {
    char text[40];
    // With 17 significant digits any double comes back unchanged when parsed, e.g. 0.1 gives
    // "0.10000000000000001"; 40 chars holds the longest result.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The response keywords of Tracker.stream, through the library's own textual forms so that
// Python refuses what the command line refuses, with the same reasons (as ValueError).
std::array<vexlink::AxisResponse, 3> responseSettings(const AxisNumbers& deadzone,
                                                      const AxisCurves& curve,
                                                      const AxisNumbers& gain,
                                                      const std::optional<std::vector<std::string>>& disable) {
    // All options accumulate in one settings object and are then checked together; only its
    // per-axis response is returned.
    vexlink::PoseSettings settings;
    const auto apply = [&settings](const char* keyword, vexlink::ResponseOption option,
                                   const std::string& text) {
        // An empty reason means the library accepted the option.
        const std::string why = vexlink::ApplyResponseOption(settings, option, text);
        // The keyword prefixes the library's reason, e.g. "gain: " followed by it.
        if (!why.empty()) throw py::value_error(std::string(keyword) + ": " + why);
    };
    if (deadzone)
        for (const auto& [axis, degrees] : *deadzone)
            apply("deadzone", vexlink::ResponseOption::DeadZone, axis + "=" + numberText(degrees));
    if (curve)
        for (const auto& [axis, points] : *curve) {
            // {"pitch": [(10, 5), (30, 40)]} becomes "pitch=10:5,30:40"; an empty list gives
            // "pitch=", and the library decides on that.
            std::string text = axis + "=";
            for (std::size_t i = 0; i < points.size(); ++i)
                text += (i == 0 ? "" : ",") + numberText(points[i].first) + ":" +
                        numberText(points[i].second);
            apply("curve", vexlink::ResponseOption::Curve, text);
        }
    if (gain)
        for (const auto& [axis, g] : *gain)
            apply("gain", vexlink::ResponseOption::Gain, axis + "=" + numberText(g));
    if (disable)
        for (const std::string& axis : *disable)
            apply("disable", vexlink::ResponseOption::Disable, axis);
    // Runs only after every option was accepted, so it refuses combinations; its reason is raised
    // without a keyword prefix.
    if (const std::string why = vexlink::CheckPoseSettings(settings); !why.empty())
        throw py::value_error(why);
    return settings.response;
}

}  // namespace

// The package vexlink (vexlink/__init__.py) re-exports this extension's names: classes and
// functions say they are vexlink's, in their reprs, signatures and pickles alike.
PYBIND11_MODULE(_vexlink, m) {
    m.attr("__module__") = "vexlink";
    m.doc() = kModuleDoc;
    m.attr("__version__") = VEXLINK_PYTHON_VERSION;
    // The handler is installed at import, before any call could produce a message.
    installMessageHandler();
    // The error classes exist before any class below is bound, so any method can raise them.
    defineErrors(m);

    py::class_<Sample>(
        m, "Sample",
        "One sample. A failed one (verdict other than \"good\") has no angles: pitch, yaw and\n"
        "roll are None. Plain data: samples compare and hash by value, copy and pickle.")
        .def(py::init([](std::string verdict, std::optional<int> pitch, std::optional<int> yaw,
                         std::optional<int> roll, double seconds, const py::bytes& raw,
                         std::optional<std::array<double, 3>> pose) {
                 Sample s;
                 s.verdict = std::move(verdict);
                 s.pitch = pitch;
                 s.yaw = yaw;
                 s.roll = roll;
                 s.time = seconds;
                 // The conversion from bytes keeps every byte, NULs included.
                 s.raw = raw;
                 s.pose = pose;
                 return s;
             }),
             py::arg("verdict"), py::arg("pitch") = py::none(), py::arg("yaw") = py::none(),
             py::arg("roll") = py::none(), py::arg("time") = 0.0, py::arg("raw") = py::bytes(),
             py::arg("pose") = py::none(),
             "A sample of the fields given, as a test of a program's own handling of samples\n"
             "may want one; the tracker's samples come from Tracker.read() and Tracker.stream().")
        .def_property_readonly(
            "pitch", [](const Sample& s) { return s.pitch; },
            "Pitch in whole degrees (-90..269 from binary frames), or None.")
        .def_property_readonly(
            "yaw", [](const Sample& s) { return s.yaw; },
            "Yaw in whole degrees (0..719 from binary frames), or None.")
        .def_property_readonly(
            "roll", [](const Sample& s) { return s.roll; },
            "Roll in whole degrees (-90..269 from binary frames), or None.")
        .def_property_readonly(
            "time", [](const Sample& s) { return s.time; },
            "When the frame was in, in seconds of the monotonic clock (as time.monotonic()).")
        .def_property_readonly(
            "verdict", [](const Sample& s) { return std::string(s.verdict); },
            "\"good\"; \"checksum error\" (the frame's checksum did not match); \"short frame\"\n"
            "(read: the frame did not come whole, or nothing came); \"malformed\" (stream: a "
            "frame\n"
            "that did not come whole; a frame whose layout is wrong). A stream with\n"
            "reconnect=True also says \"device gone\" (unplugged), \"tracker lost\" (no good\n"
            "frame for 3 s) and \"reconnected\" (streaming again), each without angles.")
        .def_property_readonly(
            "raw", [](const Sample& s) { return py::bytes(s.raw); },
            "The frame's bytes as received (from its start byte, where the format has one).")
        .def_property_readonly(
            "pose", &poseValue,
            "stream: (yaw, pitch, roll) in degrees, -180..180, as head tracking takes them:\n"
            "signed, centred on the first good sample with center=True, filtered with\n"
            "filter=\"smooth\" (sub-degree). None for a failed sample.")
        .def("__repr__", &sampleRepr)
        .def(
            "__eq__", [](const Sample& a, const Sample& b) { return a == b; }, py::is_operator(),
            "Equal when every field is.")
        .def(
            "__hash__", [](const Sample& s) { return py::hash(sampleFields(s)); },
            "The hash of the fields: samples can be set members and dict keys.")
        .def(
            "__copy__", [](const Sample& s) { return s; }, "A copy (samples are plain data).")
        .def(
            "__deepcopy__", [](const Sample& s, const py::object&) { return s; }, py::arg("memo"),
            "A copy (samples are plain data).")
        .def(
            "__reduce__",
            [](const py::object& self) {
                // Unpickling calls the class with these fields positionally: Sample(verdict,
                // pitch, yaw, roll, time, raw, pose).
                return py::make_tuple(self.attr("__class__"), sampleFields(self.cast<const Sample&>()));
            },
            "Pickles the sample as its class and fields (any pickle protocol).");

    py::class_<Stream>(
        m, "Stream",
        "Continuous sampling: an iterator of Sample, one per frame the tracker sends, failed\n"
        "frames included (see Sample.verdict). It runs until close(), until the tracker is\n"
        "closed or starts another read or stream (from any thread), or until the loop over it\n"
        "is left and the stream is dropped. A device that goes away (unplugged, switched off)\n"
        "raises PortError (fault \"gone\"). A context manager: leaving the block ends the\n"
        "stream. Its repr names the tracker and the modes.")
        .def(
            "__iter__", [](py::object self) { return self; }, "The stream itself.")
        .def("__next__", &Stream::next, "The next sample; waits for it with the GIL released.")
        .def(
            "close", &Stream::close,
            "Ends the stream: the tracker goes back to upon-request sampling; the port stays open.")
        .def(
            "__enter__", [](py::object self) { return self; }, "The stream itself.")
        .def(
            "__exit__",
            [](Stream& s, py::args) {
                // The stream ends however the block was left.
                s.close();
                // Returning false lets an exception from the block propagate instead of being
                // suppressed.
                return false;
            },
            "Ends the stream, as close().")
        .def("__repr__", &Stream::repr);

    py::class_<Tracker>(
        m, "Tracker",
        "A Korvisor tracker held on one port.\n\n"
        "Tracker(port) opens port (\"COM1\"..\"COM4\" in any letter case, or a device path as str,\n"
        "bytes or path-like) and identifies the tracker. Raises PortError when the port cannot\n"
        "be opened (also when a Tracker of this process holds it), NoTrackerError when no\n"
        "tracker answers, ValueError for a name with a NUL, TypeError for one of another type.\n"
        "A context manager: leaving the with block closes it, as close(). Calls from several\n"
        "threads take turns.")
        .def(py::init([](const py::object& port) {
                 // The name is checked before the Tracker is built, so a TypeError or ValueError
                 // comes before any attempt to open the port.
                 return std::make_unique<Tracker>(portArgument(port));
             }),
             py::arg("port"), "Opens port and identifies the tracker on it (about 50 ms).")
        .def_property_readonly(
            "port", [](const Tracker& t) { return portValue(t.port()); },
            "The port's name as the library spells it: \"COM3\" for \"com3\", a device path as\n"
            "given (\"COMn\" after detect()).")
        .def_property_readonly("closed", &Tracker::closed, "True once the tracker has been closed.")
        .def_property_readonly(
            "is_open", [](const Tracker& t) { return !t.closed(); },
            "True from the open until close() (or until a stream without reconnect lost its\n"
            "device); the opposite of closed.")
        .def_property_readonly(
            "version", &Tracker::version,
            "The tracker's version text (up to 5 characters), asked for at the first use.")
        .def("close", &Tracker::close,
             "Ends a stream, puts the tracker back to upon-request sampling ('G') and closes the\n"
             "port with the tracker's reset byte ('R'). Closing a closed tracker does nothing.")
        .def("reset", &Tracker::reset,
             "Hard reset of the tracker: it returns to its power-on modes at 9600 bit/s. Ends a\n"
             "stream.")
        .def(
            "read",
            [](Tracker& t, bool ascii, bool checksum, const py::object& timeout) {
                // The library's own read bound is the least timeout allowed, so a timeout shorter
                // than one request is refused; None passes on as no timeout.
                return t.read(ascii, checksum,
                              timeoutArgument(timeout,
                                              std::chrono::milliseconds(Vexlink::kReadBoundMs)));
            },
            py::arg("ascii") = false, py::arg("checksum") = false,
            py::arg("timeout") = py::none(),
            "One sample by request: a Sample (see Sample.verdict for failures).\n\n"
            "ascii: ASCII frames instead of binary ones; checksum: binary frames carry a checksum\n"
            "byte, and a mismatch gives the verdict \"checksum error\". A changed mode is sent to\n"
            "the tracker before the request. Ends a stream, also one another thread runs. Takes 20\n"
            "to 130 ms, at most 300 ms (one request, the library's own time-out). timeout: seconds,\n"
            "0.3 to 3600: a frame that did not come whole (\"short frame\") is asked for again\n"
            "until one does or the time is up; the last sample is returned.")
        .def(
            "stream",
            [](py::object self, const py::object& rate, bool checksum, bool ascii,
               const py::object& speed, bool reconnect, bool center, const std::string& filter,
               const AxisNumbers& deadzone, const AxisCurves& curve, const AxisNumbers& gain,
               const std::optional<std::vector<std::string>>& disable) {
                // The filter is checked first, so a bad filter raises before rate or speed are
                // looked at.
                if (filter != "none" && filter != "smooth")
                    throw py::value_error("filter must be \"none\" or \"smooth\"");
                // Rate and speed go through the library's validators, e.g. rate=7 raises "rate
                // must be 5, 10, ... or 75, not 7"; a bool raises TypeError.
                StreamModes modes{
                    intArgument(rate, "rate", &vexlink::IsValidRate, "5, 10, ... or 75"),
                    checksum,
                    ascii,
                    intArgument(speed, "speed", &vexlink::IsValidSpeed, "9600 or 19200"),
                    reconnect,
                    center,
                    filter == "smooth"};
                // Every option is validated before startStream, so a refused value raises before
                // the tracker is touched and a stream already running is not ended.
                modes.response = responseSettings(deadzone, curve, gain, disable);
                // self is taken as a py::object so it can be handed to the Stream together with
                // the C++ Tracker it wraps.
                Tracker& tracker = self.cast<Tracker&>();
                // If startStream raises, no Stream object is created.
                const std::uint64_t id = tracker.startStream(modes);
                return std::make_unique<Stream>(self, tracker, id, modes);
            },
            py::arg("rate") = 75, py::arg("checksum") = true, py::arg("ascii") = false,
            py::arg("speed") = 9600, py::arg("reconnect") = false, py::arg("center") = false,
            py::arg("filter") = "none", py::arg("deadzone") = py::none(),
            py::arg("curve") = py::none(), py::arg("gain") = py::none(),
            py::arg("disable") = py::none(),
            "Starts continuous sampling and returns a Stream, an iterator of Sample.\n\n"
            "rate: samples per second, 5 to 75 in steps of 5; checksum: binary frames carry a\n"
            "checksum byte; ascii: ASCII frames; speed: line speed, 9600 or 19200 bit/s (19200\n"
            "falls back to 9600 when the tracker does not answer there; it stays so until reset\n"
            "or close). reconnect: when the device goes away or the tracker is silent for 3 s,\n"
            "wait for it and go on (samples with the verdicts \"device gone\", \"tracker lost\",\n"
            "\"reconnected\" say so) instead of raising Error. center: Sample.pose is relative to\n"
            "the first good sample (center() picks the next one). filter: \"none\" or\n"
            "\"smooth\", an adaptive low-lag filter giving sub-degree poses.\n\n"
            "The response per axis, applied to Sample.pose last, as vexlink stream's options:\n"
            "deadzone: {axis: degrees}, within +-degrees the axis reads 0, beyond it starts again\n"
            "from 0; curve: {axis: [(in, out), ...]}, straight lines between the points (from\n"
            "0:0, in increasing), mirrored for negative angles, the last slope going on, clamped\n"
            "to +-180; gain: {axis: g}, the curve [(1, g)]; disable: [axis, ...], these read 0.\n"
            "Axes are \"yaw\", \"pitch\", \"roll\"; a value refused raises ValueError.\n"
            "Ends a stream started before.")
        .def("center", &Tracker::center,
             "Recenters the running stream: from its next sample, Sample.pose is (0, 0, 0) where\n"
             "the tracker points then. Safe from another thread; nothing without a stream.\n"
             "Raises ValueError on a closed tracker.")
        .def(
            "__enter__", [](py::object self) { return self; }, "The tracker itself.")
        .def(
            "__exit__",
            [](Tracker& t, py::args) {
                // The tracker closes however the block was left; returning false lets an exception
                // propagate.
                t.close();
                return false;
            },
            "Closes the tracker, as close(), however the block was left.")
        .def("__repr__", [](const Tracker& t) {
            // For example "<vexlink.Tracker COM3 open>", or "... closed>" once closed.
            return "<vexlink.Tracker " + std::string(portValue(t.port())) +
                   (t.closed() ? " closed>" : " open>");
        });

    definePorts(m);

    // detect is bound after the Tracker class is registered, so its signature names that class.
    m.def(
        "detect", &Tracker::detect,
        "Probes COM1 to COM4 in turn and returns a Tracker on the first where a tracker answers,\n"
        "or None when none does.");
}
