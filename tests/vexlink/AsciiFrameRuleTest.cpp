// One rule decides which ASCII frames are samples, upon request and when streamed: each frame
// of one table goes through the request reader (on a scripted device) and through the stream's
// frame scanner, and both must take it, or refuse it, alike and with the same angles.
#include "FrameScanner.h"
#include "reader_fixture.h"

#include <optional>

namespace {

using namespace trackertest;

struct Angles {
    int yaw, pitch, roll;
    bool operator==(const Angles&) const = default;
};

struct Row {
    const char* what;
    std::string frame;             // 20 bytes from the 'Y'
    std::optional<Angles> sample;  // none: not a sample
};

const Row kRows[] = {
    // Taken.
    {"right-aligned fields", "Y  123,  -45,   10\r\n", Angles{123, -45, 10}},
    {"left-aligned fields, blanks behind the digits", "Y 90  ,  0  ,-23  \r\n", Angles{90, 0, -23}},
    {"full-width fields with signs", "Y+0001,99999,-9999\r\n", Angles{1, 99999, -9999}},
    {"'|' and ';' as separators", "Y   12|   +7;    0\r\n", Angles{12, 7, 0}},
    {"blanks as separators", "Y  123   -45    10\r\n", Angles{123, -45, 10}},
    {"tabs as blanks", "Y\t 123,  -45,\t  10\r\n", Angles{123, -45, 10}},
    {"the line end as LF CR", "Y  123,  -45,   10\n\r", Angles{123, -45, 10}},
    // Refused.
    {"a digit lost, the gap filled by the next frame's 'Y'", "Y  123,  -4,   10\r\nY", {}},
    {"CR lost", "Y  123,  -45,   10\nY", {}},
    {"a blank lost between blank separators", "Y  123  -45    10\r\nY", {}},
    {"a NUL inside a field",
     std::string("Y  1\0"
                 "3,  -45,   10\r\n",
                 20),
     {}},
    {"a NUL as separator",
     std::string("Y  123\0"
                 "  -45,   10\r\n",
                 20),
     {}},
    {"a field without digits", "Y  123,     ,   10\r\n", {}},
    {"a sign alone", "Y  123,    -,   10\r\n", {}},
    {"a blank between digits", "Y  1 3,  -45,   10\r\n", {}},
    {"a sign behind a digit", "Y  1-3,  -45,   10\r\n", {}},
    {"a letter in a field", "Y  12a,  -45,   10\r\n", {}},
    {"a digit where the separator belongs", "Y  1234  -45,   10\r\n", {}},
    {"a sign where the separator belongs", "Y  123-  -45,   10\r\n", {}},
    {"the start byte where the separator belongs", "Y  123Y  -45,   10\r\n", {}},
    {"no line end", "Y  123,  -45,   10,,", {}},
};

using RequestReader = TrackerLink;

TEST_F(RequestReader, TakesTheAsciiFramesOfTheTable) {
    for (const Row& row : kRows) {
        ASSERT_EQ(row.frame.size(), 20u) << row.what;
        setMode('E', 'G', 0);
        link.pitch = link.yaw = link.roll = kUnsetAngle;
        serveFrame(row.frame);
        const int result = link.ReadFromPort();
        // Taken or refused, the frame came whole and stays as received, position 18 set to NUL.
        EXPECT_EQ(link.GetBytesRead(), 19) << row.what;
        const std::string kept = row.frame.substr(0, 18) + '\0' + row.frame.substr(19);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(link.dataBuffer), 20), kept) << row.what;
        if (row.sample) {
            EXPECT_EQ(result, 1) << row.what;
            EXPECT_EQ((Angles{link.yaw, link.pitch, link.roll}), *row.sample) << row.what;
        } else {
            EXPECT_EQ(result, 0) << row.what;
            EXPECT_EQ((Angles{link.yaw, link.pitch, link.roll}),
                      (Angles{kUnsetAngle, kUnsetAngle, kUnsetAngle}))
                << row.what;
        }
        senders.clear();
    }
}

TEST(StreamScanner, TakesTheAsciiFramesOfTheTable) {
    const std::string next = "Y    1,    2,    3\r\n";
    for (const Row& row : kRows) {
        vexlink::FrameScanner scanner;
        scanner.reset(true, false);
        std::vector<vexlink::StreamSample> out;
        for (char c : row.frame + next) {
            *scanner.tail() = static_cast<unsigned char>(c);
            scanner.added(1, std::chrono::steady_clock::now());
            vexlink::StreamSample sample;
            while (scanner.next(sample)) out.push_back(sample);
        }
        ASSERT_GE(out.size(), 2u) << row.what;
        const vexlink::StreamSample& first = out.front();
        if (row.sample) {
            EXPECT_EQ(first.verdict, vexlink::FrameVerdict::Good) << row.what;
            EXPECT_EQ((Angles{first.yaw, first.pitch, first.roll}), *row.sample) << row.what;
        } else {
            EXPECT_EQ(first.verdict, vexlink::FrameVerdict::Malformed) << row.what;
        }
        // Whatever the frame was, the one after it is read.
        EXPECT_EQ(out.back().verdict, vexlink::FrameVerdict::Good) << row.what;
        EXPECT_EQ(out.back().yaw, 1) << row.what;
    }
}

}  // namespace
