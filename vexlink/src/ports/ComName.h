// The one parser of COM names, for the port names of every platform: "COM" and a number without
// a leading zero, in any letter case. The port map and Linux know COM1..COM4; Windows names its
// own ports COM1..COM255.
//
// Free of <vexlink/Vexlink.h>, so that a Win32 file that includes <windows.h> may use it too.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexlink::ports {

#if defined(_WIN32)
inline constexpr int kHighestCom = 255;  // the highest COM number Windows gives a port
#else
inline constexpr int kHighestCom = 4;  // kComPortCount of <vexlink/Ports.h>
#endif

// n of "COMn" for n from 1 to highest; 0 for any other name.
constexpr int parseComName(std::string_view name, int highest = kHighestCom) {
    if (name.size() < 4) return 0;
    for (int i = 0; i < 3; ++i) {
        char c = name[static_cast<std::size_t>(i)];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != "COM"[i]) return 0;
    }
    if (name[3] == '0') return 0;
    int n = 0;
    for (const char c : name.substr(3)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        if (n > highest) return 0;
    }
    return n;
}

// A device path as the platform names one: absolute on Linux, "\\.\..." on Windows.
constexpr bool isDevicePath(std::string_view name) {
#if defined(_WIN32)
    return name.size() > 4 && name.substr(0, 4) == "\\\\.\\";
#else
    return !name.empty() && name.front() == '/';
#endif
}

}  // namespace vexlink::ports
