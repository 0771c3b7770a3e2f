// The one parser of COM names, for the port names of every platform: the port map and Linux
// know COM1..COM4, spelt in capitals; Windows names its own ports COM1..COM255, in any case.
#pragma once

#include <string_view>

namespace vexlink::ports {

enum class LetterCase { Exact, Any };

// n of "COMn" for n from 1 to highest, written without a leading zero; 0 for any other name.
constexpr int parseComName(std::string_view name, int highest, LetterCase letters) {
    if (name.size() < 4) return 0;
    for (int i = 0; i < 3; ++i) {
        char c = name[static_cast<std::size_t>(i)];
        if (letters == LetterCase::Any && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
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

}  // namespace vexlink::ports
