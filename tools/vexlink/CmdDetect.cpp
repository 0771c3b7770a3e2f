/*
 * Finds the tracker in one of two ways: by the library's own scan of COM1 to COM4, or, when
 * options.detect.all is set, by opening each serial device present in turn and asking for its
 * version. Each link is closed before the next device is tried or the result is printed. With
 * options.detect.save, the first device that answered is written to the user's port map, under the
 * COM name given or else the first free one. Results go to standard output and failures go through
 * report.
 */
#include "Commands.h"
#include "Report.h"

#include <vexlink/Ports.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace vexlink_cli {

namespace {

using vexlink::escapeText;

// The COM name --save uses when none is given: the first that nothing maps (no variable, no
// map entry) and whose default device is no serial port present. 0 when there is none.
int firstFreeCom(const std::vector<vexlink::SerialDevice>& devices) {
    // A COM name counts as free only when resolvePort falls back to its default source and no
    // present device already lists that name. For example, COM1 set by a VEXLINK_COM1 variable is
    // skipped even if nothing is behind it.
    for (int n = 1; n <= vexlink::kComPortCount; ++n) {
        const std::string name = "COM" + std::to_string(n);
        if (vexlink::resolvePort(name).source != vexlink::PortSource::Default) continue;
        bool taken = false;
        for (const auto& d : devices)
            for (const auto& com : d.comNames) taken = taken || com == name;
        if (!taken) return n;
    }
    return 0;
}

int save(const Options& options, const vexlink::SerialDevice& found,
         const std::vector<vexlink::SerialDevice>& devices) {
    // A saveAs of 0 means no COM name was given. In that case a device that already has a COM name
    // needs nothing written, and otherwise a free name is looked for.
    int com = options.detect.saveAs;
    if (com == 0) {
        if (!found.comNames.empty()) {
            std::printf("%s already names %s: nothing to save.\n", found.comNames.front().c_str(),
                        escapeText(found.path).c_str());
            return kExitOk;
        }
        com = firstFreeCom(devices);
        if (com == 0) {
            report(options.subcommand,
                   "COM1 to COM4 all name a port already: give the one to use, as in --save COM4");
            return kExitFailure;
        }
    }
    const std::string name = "COM" + std::to_string(com);
    const std::string file = vexlink::userPortMapPath();
    std::string error;
    // The error is set here so that the short-circuit below skips setPortMapping when the user map
    // has no location.
    if (file.empty()) error = "no place for your port map: neither XDG_CONFIG_HOME nor HOME is set";
    if (!error.empty() || !vexlink::setPortMapping(file, com, found.path, error)) {
        report(options.subcommand, error);
        return kExitFailure;
    }
    std::printf("Saved %s = %s in %s.\n", name.c_str(), escapeText(found.path).c_str(),
                escapeText(file).c_str());
    const std::string variable = "VEXLINK_" + name;
    // The variable is only pointed out, not changed, so it still decides the port in this
    // environment.
    if (std::getenv(variable.c_str()) != nullptr)
        std::printf("Note: %s is set in this environment and wins over the map here.\n",
                    variable.c_str());
    return kExitOk;
}

// Identifies the tracker on every serial device present but the console and held devices.
int detectAll(const Options& options) {
    std::fprintf(
        stderr,
        "vexlink detect: trying each serial device in turn; each one tried is sent the tracker's "
        "identification bytes (and its reset byte after), the system console and devices "
        "in use are left alone\n");
    // Flushed so the notice appears before any device is opened and probed.
    std::fflush(stderr);
    const auto devices = vexlink::listSerialDevices();
    if (devices.empty()) {
        report(options.subcommand,
               "no serial devices found: plug in the tracker's adapter ('vexlink ports' lists what "
               "is present)");
        return kExitFailure;
    }
    std::optional<vexlink::SerialDevice> first;
    for (const auto& d : devices) {
        if (d.isConsole) {
            std::printf("%s skipped: the system console\n", escapeText(d.path).c_str());
            continue;
        }
        Vexlink link;
        // Any result other than 1 is a failed open. A fault of None is read as no tracker
        // answering; any other fault is printed with its description, and the device is skipped.
        if (link.OpenCom(d.path.c_str()) != 1) {
            const vexlink::PortError error = vexlink::lastPortError();
            if (error.fault == vexlink::PortFault::None) {
                std::printf("%s no tracker\n", escapeText(d.path).c_str());
            } else {
                std::printf("%s skipped: %s\n", escapeText(d.path).c_str(),
                            vexlink::describePortError(error).c_str());
            }
            std::fflush(stdout);
            continue;
        }
        const char* version = link.Get_Version();
        const std::string text = version ? escapeText(version) : "";
        // A null version prints as an empty version string. The link is closed here so the device
        // is released before the next one is opened.
        link.CloseCom(link.GetComHandle());
        std::printf("%s version %s\n", escapeText(d.path).c_str(), text.c_str());
        std::fflush(stdout);
        // Only the first device that answered is kept for saving, even when later devices answer
        // too.
        if (!first) first = d;
    }
    if (!first) {
        report(options.subcommand, "no tracker answered on any serial device");
        return kExitFailure;
    }
    // A failed flush of standard output turns even a successful save into failure.
    const int status = options.detect.save ? save(options, *first, devices) : kExitOk;
    return std::fflush(stdout) == 0 ? status : kExitFailure;
}

}  // namespace

int runDetect(const Options& options) {
    if (options.detect.all) return detectAll(options);
    // Counting the library's messages before the scan lets the failure path tell whether the
    // library already explained the failure.
    const int messagesBefore = libraryMessageCount();
    Vexlink link;
    const int number = link.AutoDetectComPort();  // sets the port id itself
    // A result outside 1 to kComPortCount is a failed scan, whatever value the library returned.
    if (number < 1 || number > vexlink::kComPortCount) {
        // The library reports the scan's failure itself; add a reason only if it did not.
        if (libraryMessageCount() == messagesBefore) {
            report(options.subcommand, "no tracker answered on COM1 to COM4");
        }
        return kExitFailure;
    }
    const std::string port = "COM" + std::to_string(number);
    const char* version = link.Get_Version();
    const std::string text = version != nullptr ? vexlink::escapeText(version) : std::string();
    // The port is closed before either failure is reported, so it is released on every path. A
    // failed close is reported only after the version has been printed.
    const bool closed = link.CloseCom(link.GetComHandle()) == 1;
    if (version == nullptr) {
        report(options.subcommand, "the version request to " + port + " failed");
        return kExitFailure;
    }
    std::printf("%s version %s\n", port.c_str(), text.c_str());
    if (!closed) {
        report(options.subcommand, "closing " + vexlink::describePort(port) + " failed");
        return kExitFailure;
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace vexlink_cli
