// Feeds arbitrary bytes to the port map reader as a map file, and to the escaping of quoted
// text. Every mapping read is COM1..COM4 with an absolute or empty path from a line of the file;
// every line reported is quoted escaped; a mapping set into the file reads back while the other
// mappings stay; and escaped text holds no control byte and unescapes to what it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <vexlink/Ports.h>

#include "platform/CommApi.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Nothing a terminal acts on: no C0 control, DEL or UTF-8-encoded C1 control.
void requireInert(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        require(c >= 0x20 && c != 0x7F);
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            require(next < 0x80 || next > 0x9F);
        }
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        require(i + 3 < text.size() && text[i + 1] == 'x');
        const int high = hexValue(text[i + 2]), low = hexValue(text[i + 3]);
        require(high >= 0 && low >= 0);
        out += static_cast<char>(high * 16 + low);
        i += 3;
    }
    return out;
}

// A folder of the run's own for the map file, removed when the run ends.
const std::string& folder() {
    static const std::string made = [] {
        char name[] = "/tmp/vexlink-fuzz-XXXXXX";
        require(mkdtemp(name) != nullptr);
        return std::string(name);
    }();
    static const bool removedAtExit = [] {
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return true;
    }();
    (void)removedAtExit;
    return made;
}

}  // namespace

// The library reports unreadable lines through the platform's message box.
namespace vexlink::platform {
int MessageBoxA(const char* text, const char*, unsigned) {
    requireInert(text);
    return 1;
}
}  // namespace vexlink::platform

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string escaped = vexlink::escapeText(input);
    requireInert(escaped);
    require(unescape(escaped) == input);

    const std::string file = folder() + "/ports.conf";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
    const auto entries = vexlink::readPortMap(file);
    int previousCom = 0;
    for (const auto& e : entries) {
        require(e.com > previousCom && e.com >= 1 && e.com <= vexlink::kComPortCount);
        require(e.path.empty() || e.path[0] == '/');
        require(e.line >= 1 && input.find(e.path) != std::string::npos);
        previousCom = e.com;
    }

    std::string error;
    require(vexlink::setPortMapping(file, 2, "/dev/fuzz", error));
    const auto set = vexlink::readPortMap(file);
    for (const auto& before : entries) {
        bool found = before.com == 2;
        for (const auto& after : set)
            found = found || (after.com == before.com && after.path == before.path);
        require(found);
    }
    bool mapped = false;
    for (const auto& e : set) mapped = mapped || (e.com == 2 && e.path == "/dev/fuzz");
    require(mapped);
    require(vexlink::removePortMapping(file, 2, error));
    for (const auto& e : vexlink::readPortMap(file)) require(e.com != 2);
    return 0;
}
