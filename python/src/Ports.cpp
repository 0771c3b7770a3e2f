/*
 * Exposes two library structs to Python as the read-only types SerialDevice and ResolvedPort, and
 * adds the functions ports() and resolve() that produce them. Each function runs its library call
 * with the GIL released, then takes the GIL back before flushing queued messages and returning.
 * Library strings that are empty stand for absent values and reach Python as None. resolve() turns
 * a name the library marks Invalid into a ValueError.
 */
#include "Ports.h"

#include "Messages.h"

#include <vexlink/Ports.h>

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace vexlink_python {

namespace {

// The library marks a missing field with an empty string. For example, a device with no USB
// product string shows product=None rather than "".
py::object noneIfEmpty(const std::string& text) {
    return text.empty() ? py::none() : py::object(py::str(text));
}

// Only path is always shown. device_path appears only when it differs from path, which happens
// when path is a by-id link. driver, product and com_names appear only when set, and is_console
// only when true. This keeps the repr of a plain device short.
std::string deviceRepr(const vexlink::SerialDevice& d) {
    // Going through py::repr of a py::str gives Python's own quoting and escaping of the path.
    std::string text = "SerialDevice(path=" + std::string(py::repr(py::str(d.path)));
    if (d.devicePath != d.path)
        text += ", device_path=" + std::string(py::repr(py::str(d.devicePath)));
    if (!d.driver.empty()) text += ", driver=" + std::string(py::repr(py::str(d.driver)));
    if (!d.product.empty()) text += ", product=" + std::string(py::repr(py::str(d.product)));
    // The COM names are cast to a Python list first, so they print in list form, e.g. ['COM3'].
    if (!d.comNames.empty()) text += ", com_names=" + std::string(py::repr(py::cast(d.comNames)));
    if (d.isConsole) text += ", is_console=True";
    return text + ")";
}

}  // namespace

void definePorts(py::module_& m) {
    using vexlink::ResolvedPort;
    using vexlink::SerialDevice;

    // No constructor is bound, so Python code cannot create a SerialDevice; instances come only
    // from ports().
    py::class_<SerialDevice>(
        m, "SerialDevice",
        "A serial device present on this machine, as vexlink.ports() lists it. USB fields are\n"
        "None for other devices and for strings the device does not give.")
        .def_property_readonly(
            "path", [](const SerialDevice& d) { return d.path; },
            "The stable path: the /dev/serial/by-id link when it has one, else the device node.")
        .def_property_readonly(
            "device_path", [](const SerialDevice& d) { return d.devicePath; },
            "The device node, e.g. /dev/ttyUSB0.")
        .def_property_readonly(
            "kernel_name", [](const SerialDevice& d) { return d.kernelName; },
            "The kernel's name: ttyUSB0, ttyACM0, ttyS0.")
        .def_property_readonly(
            "driver", [](const SerialDevice& d) { return noneIfEmpty(d.driver); },
            "The kernel driver (ftdi_sio, cp210x, cdc_acm, serial8250), or None.")
        .def_property_readonly(
            "vendor_id", [](const SerialDevice& d) { return noneIfEmpty(d.vendorId); },
            "USB vendor id as four lower-case hex digits (\"0403\"), or None.")
        .def_property_readonly(
            "product_id", [](const SerialDevice& d) { return noneIfEmpty(d.productId); },
            "USB product id as four lower-case hex digits (\"6001\"), or None.")
        .def_property_readonly(
            "manufacturer", [](const SerialDevice& d) { return noneIfEmpty(d.manufacturer); },
            "USB manufacturer string, or None.")
        .def_property_readonly(
            "product", [](const SerialDevice& d) { return noneIfEmpty(d.product); },
            "USB product string, or None.")
        .def_property_readonly(
            "serial_number", [](const SerialDevice& d) { return noneIfEmpty(d.serialNumber); },
            "USB serial number, or None.")
        .def_property_readonly(
            "is_console", [](const SerialDevice& d) { return d.isConsole; },
            "True for the system console, which the library never opens.")
        .def_property_readonly(
            "com_names", [](const SerialDevice& d) { return d.comNames; },
            "The COM names that resolve to this device, e.g. [\"COM3\"].")
        .def("__repr__", &deviceRepr);

    // port_id is not stored. It is computed from name by comNumber on every access.
    py::class_<ResolvedPort>(m, "ResolvedPort",
                             "What a port name stands for, as vexlink.resolve() tells.")
        .def_property_readonly(
            "name", [](const ResolvedPort& r) { return r.name; }, "The name as given.")
        .def_property_readonly(
            "port_id", [](const ResolvedPort& r) { return vexlink::comNumber(r.name); },
            "The link's port id for the name: 1..4 for COM1..COM4 (any letter case), else 0.")
        .def_property_readonly(
            "path", [](const ResolvedPort& r) { return noneIfEmpty(r.path); },
            "The device path, or None when the name is mapped to no port.")
        .def_property_readonly(
            "source",
            [](const ResolvedPort& r) { return std::string(vexlink::toString(r.source)); },
            "Where the path came from: \"path\", \"environment\", \"user map\", \"system map\" or\n"
            "\"default\".")
        .def_property_readonly(
            "origin", [](const ResolvedPort& r) { return noneIfEmpty(r.origin); },
            "Where exactly: \"VEXLINK_COM3\", \"/home/ann/.config/vexlink/ports.conf:4\",\n"
            "\"default\"; None for a path.")
        .def("__repr__", [](const ResolvedPort& r) {
            // The repr leaves out port_id and origin. path prints as None when the name maps to no
            // port.
            return "ResolvedPort(name=" + std::string(py::repr(py::str(r.name))) +
                   ", path=" + std::string(py::repr(noneIfEmpty(r.path))) +
                   ", source=" + std::string(py::repr(py::str(vexlink::toString(r.source)))) + ")";
        });

    m.def(
        "ports",
        [] {
            // Declared outside the GIL-free block so the result outlives it. The vector is
            // converted to a Python list only after the GIL is held again.
            std::vector<SerialDevice> devices;
            {
                // Releasing the GIL lets other Python threads run while the library scans the
                // system's devices.
                py::gil_scoped_release released;
                devices = vexlink::listSerialDevices();
            }
            // Messages the scan queued are flushed only after the GIL is taken back.
            flushMessages();  // a map line that cannot be read
            return devices;
        },
        "The serial devices present, as a list of SerialDevice in order of device node: the\n"
        "/dev/serial/by-id links (USB adapters), /dev/ttyUSB*, /dev/ttyACM* and the /dev/ttyS*\n"
        "with a real UART behind them. Opens no device.");

    m.def(
        "resolve",
        [](const std::string& name) {
            ResolvedPort resolved;
            {
                py::gil_scoped_release released;
                // The resolve runs without the GIL. It may read environment variables and map
                // files.
                resolved = vexlink::resolvePort(name);
            }
            // Messages are flushed before the validity check, so anything queued still reaches
            // Python even when the call then raises ValueError.
            flushMessages();
            // Only the Invalid source raises. A name that resolves to no port is still returned,
            // with path None.
            if (resolved.source == vexlink::PortSource::Invalid) {
                throw py::value_error("not a port name: " + vexlink::escapeText(name) + " (use " +
                                      vexlink::kPortNameRule + ")");
            }
            return resolved;
        },
        py::arg("name"),
        "What a port name stands for, as a ResolvedPort. COM1..COM4 (in any letter case: com3 is\n"
        "COM3) resolve through, first\n"
        "match winning: the environment variable VEXLINK_COMn (empty: no port), the user's map\n"
        "~/.config/vexlink/ports.conf, the system map /etc/vexlink/ports.conf, the default\n"
        "/dev/ttyS0../dev/ttyS3; an absolute path stands for itself. Raises ValueError for any\n"
        "other name.");
}

}  // namespace vexlink_python
