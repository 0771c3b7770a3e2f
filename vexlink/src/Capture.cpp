// The capture file: its header and event lines written, and the whole file read back strictly.
#include <vexlink/Capture.h>
#include <vexlink/Ports.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexlink {

namespace {

// The first field of the header line, which ParseCapture compares as a whole word.
constexpr char kMagic[] = "vexlink-capture";
// Every port is opened at 9600 bit/s (OpenCom's switch); a later switch is a host event.
constexpr int kOpeningSpeed = 9600;
constexpr int kMaxDecimals = 9;        // nanoseconds
// Nine whole digits and nine decimals make at most 18 digits in parseTime, which stays below the
// long long limit of about 9.2e18 nanoseconds.
constexpr int kMaxWholeDigits = 9;     // below 10^9 s (31 years), so nanoseconds cannot overflow
constexpr std::size_t kMaxFields = 3;  // each line: three fields

// Only space and tab part fields; a trailing CR is removed by ParseCapture before splitting.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Accepts either case and returns -1 for anything that is not a hex digit, which parseBytes treats
// as a refusal.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An empty text is not digits, so "5." and ".5" both fail in parseTime.
bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "SECONDS" or "SECONDS.FRACTION", digits only; false for anything else.
bool parseTime(std::string_view text, std::chrono::nanoseconds& time) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (!isDigits(whole) || whole.size() > kMaxWholeDigits) return false;
    if (point != std::string_view::npos &&
        (!isDigits(fraction) || fraction.size() > kMaxDecimals))
        return false;
    long long ns = 0;
    for (char c : whole) ns = ns * 10 + (c - '0');
    // The fraction is padded with zeros to nine places, so "12.5" gives 12 then 125000000 more in
    // the loop, that is 12500000000 ns.
    for (int i = 0; i < kMaxDecimals; ++i)
        ns = ns * 10 + (i < static_cast<int>(fraction.size()) ? fraction[i] - '0' : 0);
    time = std::chrono::nanoseconds(ns);
    return true;
}

bool parseBytes(std::string_view text, std::vector<std::uint8_t>& bytes) {
    // An empty or odd-length field is refused, so every event carries at least one whole byte.
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// Splits a line into at most kMaxFields blank-parted fields; false when there are more.
bool splitFields(std::string_view line, std::string_view (&fields)[kMaxFields], std::size_t& n) {
    // Returns true with n below kMaxFields for short lines; the caller decides whether the count
    // is right.
    n = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) return true;
        // A fourth field is found before anything is stored, so fields is never written past its
        // end.
        if (n == kMaxFields) return false;
        const std::size_t from = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        fields[n++] = line.substr(from, i - from);
    }
}

}  // namespace

std::string CaptureHeader(std::string_view about) {
    std::string line = "# vexlink capture of ";
    for (char c : about) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters become '?', so the text cannot end the comment line or start a line
        // of its own.
        line += u < 0x20 || u == 0x7F ? '?' : c;
    }
    return line + "\n# seconds (monotonic), sender (host or tracker), bytes in hex;\n" +
           "# play it back with korvisor-sim --replay FILE\n" + kMagic + " " +
           std::to_string(kCaptureVersion) + " " + std::to_string(kOpeningSpeed) + "\n";
}

std::string CaptureLine(TapDirection direction, const unsigned char* bytes, std::size_t count,
                        std::chrono::steady_clock::time_point at) {
    // An empty chunk gives no line at all, matching the parser's refusal of an empty byte field.
    if (count == 0) return {};
    // Whole microseconds, formatted as integers: no locale can change the decimal point.
    const long long us = std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count());
    std::string micro = std::to_string(us % 1'000'000);
    micro.insert(0, 6 - micro.size(), '0');
    std::string line = std::to_string(us / 1'000'000) + "." + micro +
                       (direction == TapDirection::ToTracker ? " host " : " tracker ");
    static const char kHex[] = "0123456789abcdef";
    line.reserve(line.size() + 2 * count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        // Each byte is written as two lowercase hex digits, high nibble first: 0xA5 gives "a5".
        line += kHex[bytes[i] >> 4];
        line += kHex[bytes[i] & 0x0F];
    }
    line += '\n';
    return line;
}

bool ParseCapture(std::string_view text, Capture& capture, std::string& error) {
    // Events go into a local capture, and capture is only replaced at the end, so on any refusal
    // the caller's capture is left as it was.
    Capture parsed;
    bool header = false;
    int number = 0;
    const auto refuse = [&](const char* reason) {
        // Errors are "N: reason", with N the 1-based line number of the refused line.
        error = std::to_string(number) + ": " + reason;
        return false;
    };
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string_view fields[kMaxFields];
        std::size_t n = 0;
        const bool fits = splitFields(line, fields, n);
        // Blank and '#' lines are skipped wherever they stand, before the header too; fields[0] is
        // never empty here.
        if (n == 0 || fields[0][0] == '#') continue;
        if (!fits || n != kMaxFields) return refuse("want three fields");

        // The first line with content must be the header, which sets the line speed that the
        // events start at.
        if (!header) {
            if (fields[0] != kMagic) return refuse("no header 'vexlink-capture VERSION SPEED'");
            if (fields[1] != std::to_string(kCaptureVersion))
                return refuse("unknown format version");
            if (fields[2] != "9600" && fields[2] != "19200")
                return refuse("the line speed must be 9600 or 19200");
            parsed.speed = fields[2] == "9600" ? 9600 : 19200;
            header = true;
            continue;
        }
        CaptureEvent event;
        event.line = number;
        if (!parseTime(fields[0], event.time)) return refuse("not a time in seconds");
        // Equal times pass; only a time earlier than the previous event is refused.
        if (!parsed.events.empty() && event.time < parsed.events.back().time)
            return refuse("time goes backwards");
        if (fields[1] != "host" && fields[1] != "tracker")
            return refuse("the sender must be host or tracker");
        event.fromHost = fields[1] == "host";
        if (!parseBytes(fields[2], event.bytes)) return refuse("bytes must be pairs of hex digits");
        parsed.events.push_back(std::move(event));
    }
    if (!header) {
        // A text with no header is reported one line past its last line.
        ++number;
        return refuse("no header 'vexlink-capture VERSION SPEED'");
    }
    capture = std::move(parsed);
    return true;
}

bool ReadCapture(const std::string& path, Capture& capture, std::string& error) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    int failure = file ? 0 : errno;
    if (file) {
        char chunk[8192];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
        // A read error that leaves errno at zero is reported as EIO so that a reason is always
        // given.
        if (std::ferror(file)) failure = errno ? errno : EIO;
        std::fclose(file);
    }
    if (failure != 0) {
        error = escapeText(path) + ": cannot be read: " + std::strerror(failure);
        return false;
    }
    if (ParseCapture(text, capture, error)) return true;
    // The parser's message starts with the line number, so the error reads "path:N: reason".
    error = escapeText(path) + ":" + error;
    return false;
}

}  // namespace vexlink
