// The capture file: what the writer puts down the reader gives back, what the reader refuses and
// where; and the captures kept in tests/data/captures, their streams run straight through the
// stream's frame scanner against the logs kept beside them.
#include "FrameScanner.h"

#include <vexlink/Capture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A refused text does not stop the test: EXPECT_TRUE records the parser's message and the capture
// comes back as ParseCapture left it, so the checks after the call fail on their own.
vexlink::Capture parsed(const std::string& text) {
    vexlink::Capture capture;
    std::string error;
    EXPECT_TRUE(vexlink::ParseCapture(text, capture, error)) << error;
    return capture;
}

// Round trip: a header and four lines built by CaptureHeader and CaptureLine are checked first as
// text, then parsed back into events.
TEST(CaptureFormat, WhatIsWrittenReadsBack) {
    using TimePoint = std::chrono::steady_clock::time_point;
    // reply + 2 points at 'X', so the first CaptureLine records that single byte as the host's
    // command, and the reply follows as the tracker's three bytes.
    const unsigned char reply[] = {'K', 'H', 'X'};
    const unsigned char frame[] = {0xFF, 0x00, 0x40, 0x00, 0x0A, 0xFF, 0x7F, 0xFF, 0xA9};
    // The description holds a newline, an ESC and a BEL; the expected first line shows each of
    // them written as '?'.
    const std::string text =
        vexlink::CaptureHeader("a stream on COM3 (/dev/odd\nname\x1b]0;x\a)") +
        vexlink::CaptureLine(vexlink::TapDirection::ToTracker, reply + 2, 1,
                             TimePoint(5273'407825us)) +
        vexlink::CaptureLine(vexlink::TapDirection::FromTracker, reply, 3,
                             TimePoint(5273'433046us)) +
        vexlink::CaptureLine(vexlink::TapDirection::FromTracker, frame, sizeof frame,
                             TimePoint(5274'000001us)) +
        vexlink::CaptureLine(vexlink::TapDirection::FromTracker, frame, 0, TimePoint(5275s));

    // Control bytes in what the capture is of cannot break its comment into lines of their own.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "# vexlink capture of a stream on COM3 (/dev/odd?name?]0;x?)");
    // Times are written as seconds with six fractional digits (5273'407825us as "5273.407825"),
    // senders as "host" or "tracker", and bytes as lowercase hex pairs.
    EXPECT_NE(text.find("\n5273.407825 host 58\n5273.433046 tracker 4b4858\n"),
              std::string::npos)
        << text;

    const vexlink::Capture c = parsed(text);
    EXPECT_EQ(c.version, vexlink::kCaptureVersion);
    EXPECT_EQ(c.speed, 9600);
    // Four CaptureLines were written, but the last has length 0, so three events come back.
    ASSERT_EQ(c.events.size(), 3u) << "an empty read is no event";
    EXPECT_TRUE(c.events[0].fromHost);
    EXPECT_EQ(c.events[0].bytes, Bytes{'X'});
    EXPECT_EQ(c.events[0].time, 5273'407825us);
    EXPECT_FALSE(c.events[1].fromHost);
    EXPECT_EQ(c.events[1].bytes, (Bytes{'K', 'H', 'X'}));
    EXPECT_EQ(c.events[2].bytes, Bytes(frame, frame + sizeof frame));
    EXPECT_EQ(c.events[2].time, 5274'000001us);
    EXPECT_EQ(c.events[2].line, 7);
}

// Blank and indented comment lines, tabs and doubled blanks between fields, CR LF endings,
// uppercase hex and a last line without a newline must all be taken.
TEST(CaptureFormat, ReadsWhatAHandEditedFileMayHold) {
    const vexlink::Capture c = parsed(
        "\n"
        "  # indented comment\n"
        "vexlink-capture\t1  19200\r\n"
        "10 host 58\r\n"
        "10.5150004 tracker 4B4858\n"
        "10.515000400 tracker ff");
    EXPECT_EQ(c.speed, 19200);
    ASSERT_EQ(c.events.size(), 3u);
    EXPECT_EQ(c.events[0].time, 10s);
    // Both "10.5150004" and "10.515000400" give 10'515'000'400 ns: the fraction is read to
    // nanoseconds, so trailing zeros change nothing.
    EXPECT_EQ(c.events[1].time, 10'515'000'400ns);
    EXPECT_EQ(c.events[1].bytes, (Bytes{'K', 'H', 'X'}));
    EXPECT_EQ(c.events[2].time, c.events[1].time) << "equal times do not go backwards";
    EXPECT_EQ(c.events[2].bytes, Bytes{0xFF});
}

TEST(CaptureFormat, RefusesTheWholeFileAtItsFirstBadLine) {
    const std::string header = "vexlink-capture 1 9600\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"1.0 host 58\n", "1: no header"},
        {"# only a comment\n", "2: no header"},
        {"", "1: no header"},
        {"vexlink-capture 2 9600\n", "1: unknown format version"},
        {"vexlink-capture 1 4800\n", "1: the line speed must be 9600 or 19200"},
        {"vexlink-capture 1\n", "1: want three fields"},
        {header + "1.0 host 5\n", "2: bytes must be pairs of hex digits"},
        {header + "1.0 host 5g\n", "2: bytes must be pairs of hex digits"},
        {header + "1.0 host 0x58\n", "2: bytes must be pairs of hex digits"},
        {header + "1.0 modem 58\n", "2: the sender must be host or tracker"},
        {header + "1.0 HOST 58\n", "2: the sender must be host or tracker"},
        {header + "soon host 58\n", "2: not a time in seconds"},
        {header + "-1.0 host 58\n", "2: not a time in seconds"},
        {header + "1e3 host 58\n", "2: not a time in seconds"},
        {header + "inf host 58\n", "2: not a time in seconds"},
        {header + "1. host 58\n", "2: not a time in seconds"},
        {header + "1.0000000001 host 58\n", "2: not a time in seconds"},
        {header + "99999999999 host 58\n", "2: not a time in seconds"},
        {header + "2.0 host 58\n1.999999 host 58\n", "3: time goes backwards"},
        {header + "1.0 host 58 59\n", "2: want three fields"},
        {header + "1.0 host\n", "2: want three fields"},
    };
    // Each case's error is matched only as a prefix (rfind at 0), so the parser may add more text
    // after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vexlink::Capture capture;
        // A speed no parse would give, so any write into a refused result shows.
        capture.speed = 1;
        std::string error;
        EXPECT_FALSE(vexlink::ParseCapture(c.text, capture, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(capture.speed, 1) << "a refused capture leaves the result as it was";
    }

    vexlink::Capture capture;
    std::string error;
    // Reading a file that does not exist fails with a message that starts with the path.
    EXPECT_FALSE(vexlink::ReadCapture("/nonexistent/a.capture", capture, error));
    EXPECT_EQ(error.rfind("/nonexistent/a.capture: cannot be read", 0), 0u) << error;
}

// The captures kept as regression logs (tests/data/captures/README.md), with the frame format
// each was recorded in. NAME.expected holds what `vexlink read` made of the replayed capture: a
// header, the first 40 frames ("pitch,yaw,roll,verdict"), then the summary with its counts.
struct Regression {
    // ascii and checksum go to FrameScanner::reset as its two flags, in that order.
    const char* name;
    bool ascii;
    bool checksum;
};
const Regression kRegressions[] = {
    {"binary-checksum", false, true}, {"bad-checksum", false, true},
    {"dropped-bytes", false, true},   {"ascii", true, false},
    {"usb-adapter", false, true},
};
// Each .expected file is this many frame lines plus a header and a summary, 42 lines in all.
constexpr int kLoggedFrames = 40;

// A file that cannot be opened gives an empty vector, which then fails the size check below.
std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives the text that follows ",,," on the line of a frame that is not good; "?" covers a value
// outside the three cases.
const char* verdictText(vexlink::FrameVerdict verdict) {
    switch (verdict) {
    case vexlink::FrameVerdict::Good: return "good";
    case vexlink::FrameVerdict::ChecksumError: return "checksum error";
    case vexlink::FrameVerdict::Malformed: return "malformed";
    }
    return "?";
}

TEST(CaptureRegression, EachStreamScansAsItsLogSays) {
    const std::string data = VEXLINK_TEST_DATA_DIR "/captures/";
    for (const Regression& r : kRegressions) {
        SCOPED_TRACE(r.name);
        vexlink::Capture capture;
        std::string error;
        ASSERT_TRUE(vexlink::ReadCapture(data + r.name + ".capture", capture, error)) << error;

        // The stream: what the tracker sent after the host's 'H' (continuous sampling), until
        // the host's next command.
        const auto host = [](const vexlink::CaptureEvent& e) { return e.fromHost; };
        // The stream starts after the first host event that is exactly 'H', and ends at the next
        // host event of any content, or at the end of the capture.
        auto from = std::find_if(capture.events.begin(), capture.events.end(),
                                 [](const vexlink::CaptureEvent& e) {
                                     return e.fromHost && e.bytes == Bytes{'H'};
                                 });
        ASSERT_NE(from, capture.events.end()) << "no stream was started";
        const auto to = std::find_if(from + 1, capture.events.end(), host);

        vexlink::FrameScanner scanner;
        scanner.reset(r.ascii, r.checksum);
        vexlink::StreamCounts counts;
        std::vector<std::string> decoded = {"pitch,yaw,roll,verdict"};
        vexlink::StreamSample sample;
        // decoded starts with the header line, so both loops stop once it holds 41 lines, the
        // header and 40 frames.
        for (auto e = from + 1; e != to && decoded.size() <= kLoggedFrames; ++e) {
            // The event's time since the capture's zero becomes a steady_clock time point the same
            // distance from that clock's epoch.
            const vexlink::FrameScanner::TimePoint at(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(e->time));
            // Each read's bytes as they came, in pieces the scanner has room for: next() frees
            // room, or drops a buffer that holds no frame.
            for (std::size_t i = 0; i < e->bytes.size() && decoded.size() <= kLoggedFrames;) {
                // A read longer than the scanner's free room is copied in pieces, and the frames
                // are taken after each piece.
                const std::size_t n =
                    std::min(e->bytes.size() - i, static_cast<std::size_t>(scanner.room()));
                std::copy_n(e->bytes.begin() + static_cast<long>(i), n, scanner.tail());
                scanner.added(static_cast<int>(n), at);
                i += n;
                while (decoded.size() <= kLoggedFrames && scanner.next(sample)) {
                    decoded.push_back(sample.verdict == vexlink::FrameVerdict::Good
                                          ? std::to_string(sample.pitch) + "," +
                                                std::to_string(sample.yaw) + "," +
                                                std::to_string(sample.roll) + ",good"
                                          : std::string(",,,") + verdictText(sample.verdict));
                    // Counts are copied after each decoded frame, so the summary is compared with
                    // the counts as of the 40th frame, not after the whole stream.
                    counts = scanner.counts();
                }
            }
        }

        std::vector<std::string> expected = linesOf(data + r.name + ".expected");
        ASSERT_EQ(expected.size(), kLoggedFrames + 2u) << "header, frames, summary";
        const std::string summary = expected.back();
        expected.pop_back();
        EXPECT_EQ(decoded, expected);

        // Group 1 is the total of failures and group 2 the checksum errors; group 4 is the
        // malformed count, which the summary may leave out. Short frames must be 0.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(summary, m,
                                      std::regex(R"((\d+) failures \((\d+) checksum errors, )"
                                                 R"(0 short frames(, (\d+) malformed)?\))")))
            << summary;
        // The total must equal checksum errors plus malformed frames, with a missing malformed
        // count read as 0.
        EXPECT_EQ(std::stoull(m[1]), counts.checksumErrors + counts.malformed);
        EXPECT_EQ(std::stoull(m[2]), counts.checksumErrors);
        EXPECT_EQ(m[4].matched ? std::stoull(m[4]) : 0u, counts.malformed);
    }
}

}  // namespace
