// Feeds arbitrary bytes to the vexlink tool as its stream.conf, under a few command lines. The
// reader must refuse or take every file without crashing or throwing; a refusal is one line
// with no control byte in it (the file's words and path are quoted escaped), and a refusal the
// command line alone does not have names the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "Options.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void requireInert(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        require(u >= 0x20 && u != 0x7F);
    }
}

const std::vector<std::vector<std::string>> kCommandLines = {
    {"stream"},
    {"stream", "--port", "COM2", "--udp", "127.0.0.1:5000", "--no-center"},
    {"stream", "--count", "3", "--continuous", "--output", "joystick"},
    {"capture", "--port", "/dev/ttyUSB0", "out.capture"},
};

}  // namespace

// Each line of the file costs a parse of its own, so files stay the size of real ones: a few
// hundred bytes hold every option and mistake, and keep the runs many.
constexpr std::size_t kLongestFile = 512;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kLongestFile + 1) return 0;
    const std::size_t pick = data[0] % kCommandLines.size();
    const auto& args = kCommandLines[pick];
    const std::string path = "/home/user/.config/vexlink/stream.conf";
    const vexlink_cli::ConfigFile config{path, std::string(reinterpret_cast<const char*>(data) + 1,
                                                           size - 1)};
    const auto result = vexlink_cli::parseCommandLine(args, config);
    // Without --port, the command line alone misses what the file may give.
    static const std::vector<bool> lineAloneHolds = [] {
        std::vector<bool> holds;
        for (const auto& line : kCommandLines)
            holds.push_back(!std::holds_alternative<vexlink_cli::UsageError>(
                vexlink_cli::parseCommandLine(line, {})));
        return holds;
    }();
    if (const auto* usage = std::get_if<vexlink_cli::UsageError>(&result)) {
        requireInert(usage->message);
        if (lineAloneHolds[pick]) require(usage->message.rfind(path + ":", 0) == 0);
    } else if (const auto* options = std::get_if<vexlink_cli::Options>(&result)) {
        require(!options->outputs.empty());
        require(options->modes.speed == 9600 || options->modes.speed == 19200);
    }
    return 0;
}
