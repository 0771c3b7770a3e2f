// ASCII frames upon request: how each field is parsed, the request sent, the frame kept. Which
// frames are samples at all is the table of AsciiFrameRuleTest.cpp, shared with the stream.
#include "reader_fixture.h"

namespace {

using namespace trackertest;
using AsciiReader = TrackerLink;

struct Frame {
    const char* what;
    char transMode;
    int checksum;       // plays no part in ASCII
    std::string bytes;  // what the tracker sends
    int yaw, pitch, roll;
    const char* text;  // dataBuffer read as a string afterwards
};

const Frame kFrames[] = {
    {"blanks and signs", 'G', 0, "Y  123,  -45,   10\r\n", 123, -45, 10, "Y  123,  -45,   10"},
    {"continuous, checksum mode on", 'H', 1, "Y  123,  -45,   10\r\n", 123, -45, 10,
     "Y  123,  -45,   10"},
    {"bytes before the start dropped", 'G', 0, "x,9\x01Y+0001,99999,-9999\r\n", 1, 99999, -9999,
     "Y+0001,99999,-9999"},
    {"separators other than commas", 'G', 0, "Y   12|   +7;    0\r\n", 12, 7, 0,
     "Y   12|   +7;    0"},
    {"blank separators", 'G', 0, "Y  123   -45    10\r\n", 123, -45, 10, "Y  123   -45    10"},
    {"no request when transMode is NUL", '\0', 0, "Y   -7,    8,  269\r\n", -7, 8, 269,
     "Y   -7,    8,  269"},
};

TEST_F(AsciiReader, ParsesEachFieldAsDecimalTextUpToItsSeparator) {
    for (const Frame& f : kFrames) {
        setMode('E', f.transMode, f.checksum);
        link.checkByte = 0x155;
        device.clearReceived();
        serveFrame(f.bytes);

        EXPECT_EQ(link.ReadFromPort(), 1) << f.what;
        EXPECT_EQ(link.yaw, f.yaw) << f.what;
        EXPECT_EQ(link.pitch, f.pitch) << f.what;
        EXPECT_EQ(link.roll, f.roll) << f.what;
        EXPECT_EQ(link.GetBytesRead(), 19) << f.what;
        EXPECT_EQ(frameText(), f.text) << f.what;
        EXPECT_EQ(link.dataBuffer[18], 0) << f.what;
        EXPECT_EQ(link.checkByte, 0x155) << f.what;
        // The sample request goes out in both sampling modes.
        EXPECT_EQ(device.receivedText(), f.transMode ? "S" : "") << f.what;
        senders.clear();
    }
}

// After a malformed frame the next good one is read normally: a failure leaves nothing behind.
TEST_F(AsciiReader, TheNextGoodFrameAfterAMalformedOneIsASample) {
    setMode('E', 'G', 0);
    serveFrame("Y  123,  -4,   10\r\nY");
    ASSERT_EQ(link.ReadFromPort(), 0);
    serveFrame("Y  123,  -45,   10\r\n");
    ASSERT_EQ(link.ReadFromPort(), 1);
    EXPECT_EQ(link.yaw, 123);
    EXPECT_EQ(link.pitch, -45);
    EXPECT_EQ(link.roll, 10);
}

}  // namespace
