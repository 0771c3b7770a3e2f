// vexlink ports: the serial devices present and the COM map; setting and removing mappings.
#include "Commands.h"
#include "Report.h"

#include <vexlink/Ports.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace vexlink_cli {

namespace {

using vexlink::escapeText;

std::string json(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Joins only the non-empty parts, so missing fields leave no doubled or leading separator: {"",
// "B"} with ", " gives "B".
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

// "FTDI FT232R USB UART, serial A1B2C3", or the driver's kind for a device without USB strings.
std::string description(const vexlink::SerialDevice& d) {
    std::string text = joined({d.manufacturer, d.product}, " ");
    // When manufacturer and product are both empty, joined drops the empty text and the result
    // starts with "serial ...".
    if (!d.serialNumber.empty()) text = joined({text, "serial " + d.serialNumber}, ", ");
    if (d.isConsole) text = joined({text, "SYSTEM CONSOLE (never opened)"}, ", ");
    return text;
}

// Where a COM name's device came from, for people.
std::string origin(const vexlink::ResolvedPort& r) {
    // Environment and map sources add where the mapping came from (r.origin) in parentheses; any
    // other source prints its name alone.
    switch (r.source) {
    case vexlink::PortSource::Environment: return "environment (" + r.origin + ")";
    case vexlink::PortSource::UserMap:
    case vexlink::PortSource::SystemMap:
        return std::string(vexlink::toString(r.source)) + " (" + r.origin + ")";
    default: return vexlink::toString(r.source);
    }
}

// Whether a COM name's path names a serial device that is there now.
std::string presence(const vexlink::ResolvedPort& r,
                     const std::vector<vexlink::SerialDevice>& devices) {
    // The checks go in order: no path at all, then a path that does not exist, then a present
    // device listing this COM name. A path that exists but that no listed device claims is "no
    // device behind it".
    if (r.path.empty()) return "no port";
    // F_OK tests only that the path exists, not that it can be opened.
    if (access(r.path.c_str(), F_OK) != 0) return "not present";
    for (const auto& d : devices) {
        if (std::find(d.comNames.begin(), d.comNames.end(), r.name) == d.comNames.end()) continue;
        return d.isConsole ? "system console" : "present";
    }
    return "no device behind it";
}

// Pads every cell except a row's last to its column's widest cell plus two spaces. Rows may differ
// in length, and widths grows to the longest row.
void printTable(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (widths.size() <= i) widths.push_back(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

// All COM names are resolved once and shared by both formats. JSON Lines prints one device object
// per line, then one com object per COM name; text prints a device table, then a COM table.
int list(const Options& options) {
    const auto devices = vexlink::listSerialDevices();
    std::vector<vexlink::ResolvedPort> coms;
    for (int n = 1; n <= vexlink::kComPortCount; ++n)
        coms.push_back(vexlink::resolvePort("COM" + std::to_string(n)));

    if (options.format == OutputFormat::Jsonl) {
        for (const auto& d : devices) {
            std::string comNames;
            for (const auto& name : d.comNames) {
                if (!comNames.empty()) comNames += ',';
                // The names go into the com array as comma-separated JSON strings, so COM1 and
                // COM3 give ["COM1","COM3"].
                comNames += json(name);
            }
            std::printf(
                "{\"kind\":\"device\",\"path\":%s,\"device\":%s,\"kernel\":%s,\"driver\":%s,"
                "\"vendor_id\":%s,\"product_id\":%s,\"manufacturer\":%s,\"product\":%s,\"serial\":%"
                "s,"
                "\"console\":%s,\"com\":[%s]}\n",
                json(d.path).c_str(), json(d.devicePath).c_str(), json(d.kernelName).c_str(),
                json(d.driver).c_str(), json(d.vendorId).c_str(), json(d.productId).c_str(),
                json(d.manufacturer).c_str(), json(d.product).c_str(), json(d.serialNumber).c_str(),
                d.isConsole ? "true" : "false", comNames.c_str());
        }
        for (const auto& r : coms) {
            std::printf(
                "{\"kind\":\"com\",\"name\":%s,\"path\":%s,\"source\":%s,\"origin\":%s,\"state\":%"
                "s}\n",
                json(r.name).c_str(), json(r.path).c_str(),
                json(vexlink::toString(r.source)).c_str(), json(r.origin).c_str(),
                json(presence(r, devices)).c_str());
        }
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    }

    if (devices.empty()) {
        std::printf(
            "No serial devices found. Plug in the tracker's adapter; 'dmesg' shows whether the\n"
            "system saw it.\n");
    } else {
        std::vector<std::vector<std::string>> rows{
            {"DEVICE", "KERNEL", "DRIVER", "USB ID", "DESCRIPTION", "COM"}};
        for (const auto& d : devices) {
            // USB ID is vendor:product, and it is left empty when the device has no vendor id.
            const std::string usbId = d.vendorId.empty() ? "" : d.vendorId + ":" + d.productId;
            rows.push_back({escapeText(d.path), escapeText(d.kernelName), escapeText(d.driver),
                            escapeText(usbId), escapeText(description(d)),
                            joined(d.comNames, ",")});
        }
        printTable(rows);
    }
    // The COM table is printed even when no device was found, after a blank line.
    std::printf("\n");
    std::vector<std::vector<std::string>> rows{{"COM", "DEVICE", "STATE", "FROM"}};
    for (const auto& r : coms)
        rows.push_back({r.name, r.path.empty() ? "-" : escapeText(r.path), presence(r, devices),
                        escapeText(origin(r))});
    printTable(rows);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

// The system map path is returned as it is. Only the user map can be empty, and error is set then,
// so callers test file.empty() before relying on error.
std::string mapFile(const Options& options, std::string& error) {
    if (options.ports.system) return vexlink::systemPortMapPath();
    const std::string file = vexlink::userPortMapPath();
    if (file.empty()) error = "no place for your port map: neither XDG_CONFIG_HOME nor HOME is set";
    return file;
}

// The system map belongs to root.
std::string rootHint(const Options& options) {
#if defined(_WIN32)
    (void)options;
    return "";
#else
    // The hint applies only to system-map changes made by a non-root effective user, and it is
    // appended to the library's error text.
    return options.ports.system && geteuid() != 0 ? "; the system map is root's: run it with sudo"
                                                  : "";
#endif
}

// A variable set in this environment wins over the map: say so, so that a change does not
// seem to have no effect.
void noteVariable(const std::string& com) {
    const std::string variable = "VEXLINK_" + com;
    if (const char* value = std::getenv(variable.c_str()))
        std::printf("Note: %s is set (\"%s\") and wins over the map where it is set.\n",
                    variable.c_str(), escapeText(value).c_str());
}

// On Windows this only reports that the map is for Linux and fails. Elsewhere the path must exist,
// be a serial device and not be the console, in that order, before anything is written.
int set(const Options& options) {
#if defined(_WIN32)
    report(options.subcommand,
           "the port map is for Linux: Windows names its ports itself (Device Manager, "
           "Ports (COM & LPT), sets a port's number)");
    return kExitFailure;
#endif
    const std::string com = "COM" + std::to_string(options.ports.com);
    std::string path = options.ports.path;
    if (access(path.c_str(), F_OK) != 0) {
        report(options.subcommand, escapeText(path) +
                                       " does not exist: is the adapter plugged in? 'vexlink "
                                       "ports' lists the serial devices present");
        return kExitFailure;
    }
    if (!vexlink::isSerialDevice(path)) {
        report(options.subcommand,
               escapeText(path) + " is not a serial device; 'vexlink ports' lists the serial devices present");
        return kExitFailure;
    }
    if (vexlink::isSystemConsole(path)) {
        report(options.subcommand,
               escapeText(path) + " is the system console, which Vexlink never opens; choose another device");
        return kExitFailure;
    }
    // When the library gives a different stable name for the device, that name is stored instead
    // of the path given, and the switch is printed. An empty or identical result keeps the path.
    const std::string stable = vexlink::stableDevicePath(path);
    if (!stable.empty() && stable != path) {
        std::printf(
            "Using %s for %s: that name stays the same when the adapter is plugged in again.\n",
            escapeText(stable).c_str(), escapeText(path).c_str());
        path = stable;
    }
    std::string error;
    const std::string file = mapFile(options, error);
    // file.empty() short-circuits, so setPortMapping is never called without a file; mapFile has
    // already set error in that case.
    if (file.empty() || !vexlink::setPortMapping(file, options.ports.com, path, error)) {
        report(options.subcommand, error + rootHint(options));
        return kExitFailure;
    }
    std::printf("%s = %s (in %s)\n", com.c_str(), escapeText(path).c_str(),
                escapeText(file).c_str());
    // Printed after the mapping is saved, since a variable of the same name still overrides it.
    noteVariable(com);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

// On Windows unset goes through set, which reports that the map is for Linux and fails.
int unset(const Options& options) {
#if defined(_WIN32)
    return set(options);
#endif
    const std::string com = "COM" + std::to_string(options.ports.com);
    std::string error;
    const std::string file = mapFile(options, error);
    if (file.empty() || !vexlink::removePortMapping(file, options.ports.com, error)) {
        report(options.subcommand, error + rootHint(options));
        return kExitFailure;
    }
    // Resolving again after the removal shows what the COM name now resolves to from the sources
    // that are left, or "no port" when none names a path.
    const vexlink::ResolvedPort now = vexlink::resolvePort(com);
    std::printf("%s removed from %s; %s is now %s (%s)\n", com.c_str(), escapeText(file).c_str(),
                com.c_str(), now.path.empty() ? "no port" : escapeText(now.path).c_str(),
                escapeText(origin(now)).c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace

int runPorts(const Options& options) {
    switch (options.ports.action) {
    case PortsAction::List: return list(options);
    case PortsAction::Set: return set(options);
    case PortsAction::Unset: return unset(options);
    }
    // An action outside the three handled cases ends here as a failure.
    return kExitFailure;
}

}  // namespace vexlink_cli
