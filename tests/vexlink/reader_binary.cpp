// Binary frames, upon request and continuous: decoding, the checksum, and synchronisation on the
// stream's 0xFF.
#include "reader_fixture.h"

#include <algorithm>
#include <vector>

namespace {

using namespace trackertest;
using BinaryReader = TrackerLink;

struct Frame {
    const char* what;
    char transMode;
    int checksum;
    std::string bytes;  // what the tracker sends
    int result;
    int yaw, pitch, roll;
    int bytesRead;
    int checkByte;  // -1: left as it was
};

const Frame kFrames[] = {
    {"request", 'G', 0, bytes({0x20, 0x00, 0x40, 0x00, 0x30, 0x00}), 1, 90, 0, -23, 6, -1},
    {"request, checksum", 'G', 1, bytes({0x12, 0x34, 0x56, 0x78, 0x1A, 0xBC, 0x68}), 1, 51, 31, -53,
     7, 0x68},
    {"request, checksum mismatch", 'G', 1, bytes({0x12, 0x34, 0x56, 0x78, 0x1A, 0xBC, 0x69}), 0,
     kUnsetAngle, kUnsetAngle, kUnsetAngle, 7, 0x69},
    // Stray bytes ahead of a requested frame: the last frame-length run whose checksum holds is
    // the frame; when none holds, the last run is kept as the rejected one.
    {"request, checksum, stray bytes ahead", 'G', 1,
     bytes({0x00, 0x55, 0xAA, 0x12, 0x34, 0x56, 0x78, 0x1A, 0xBC, 0x68}), 1, 51, 31, -53, 7, 0x68},
    // The first seven bytes hold by chance (0x10 + 0x12 + 0x56 = 0x78): the rest of the reply,
    // already queued, is still taken and its frame wins.
    {"request, checksum, stray bytes whose run holds by chance", 'G', 1,
     bytes({0x00, 0x10, 0xAA, 0x12, 0x34, 0x56, 0x78, 0x1A, 0xBC, 0x68}), 1, 51, 31, -53, 7, 0x68},
    {"request, checksum, stray bytes and no run holds", 'G', 1,
     bytes({0x00, 0x55, 0xAA, 0x12, 0x34, 0x56, 0x78, 0x1A, 0xBC, 0x69}), 0, kUnsetAngle,
     kUnsetAngle, kUnsetAngle, 7, 0x69},
    {"request, checksum ignores high bytes", 'G', 1,
     bytes({0xFF, 0x34, 0x00, 0x78, 0x00, 0xBC, 0x68}), 1, 717, -90, -89, 7, 0x68},
    {"continuous, checksum, mid-stream", 'H', 1,
     bytes({0x2A, 0xAA, 0x7F, 0x00, 0xFF, 0x07, 0x40, 0x00, 0x2A, 0xAA, 0x7F, 0xFF, 0xA9}), 1, 180,
     -31, 89, 9, 0xA9},
    {"continuous, checksum mismatch", 'H', 1,
     bytes({0xFF, 0x07, 0x40, 0x00, 0x2A, 0xAA, 0x7F, 0xFF, 0xAA}), 0, kUnsetAngle, kUnsetAngle,
     kUnsetAngle, 7, 0xAA},
    // Joined mid-frame: the roll word's low byte 0xFF is taken as the start, the real start as
    // the second header byte, and the frame decodes one word out of step.
    {"continuous, 0xFF inside a frame", 'H', 0,
     bytes({0x2A, 0xAA, 0x7F, 0xFF, 0xFF, 0x01, 0x40, 0x00, 0x2A, 0xAA, 0x7F}), 1, 3, -90, 149, 8,
     -1},
};

TEST_F(BinaryReader, DecodesChecksAndCountsEachFrame) {
    for (const Frame& f : kFrames) {
        setMode('F', f.transMode, f.checksum);
        link.pitch = link.yaw = link.roll = kUnsetAngle;
        link.checkByte = 0x155;  // no received byte has this value
        serveFrame(f.bytes);

        EXPECT_EQ(link.ReadFromPort(), f.result) << f.what;
        int pitch = 0, yaw = 0, roll = 0;
        link.Get_PYR(&pitch, &yaw, &roll);
        EXPECT_EQ(yaw, f.yaw) << f.what;
        EXPECT_EQ(pitch, f.pitch) << f.what;
        EXPECT_EQ(roll, f.roll) << f.what;
        EXPECT_EQ(link.GetBytesRead(), f.bytesRead) << f.what;
        EXPECT_EQ(link.checkByte, f.checkByte < 0 ? 0x155 : f.checkByte) << f.what;

        // The frame is kept as received, from its start byte on in continuous mode.
        const std::size_t length = (f.transMode == 'G' ? 6u : 8u) + f.checksum;
        const std::string kept(reinterpret_cast<char*>(link.dataBuffer), length);
        EXPECT_EQ(kept, f.bytes.substr(f.bytes.size() - length)) << f.what;
        senders.clear();
    }
}

TEST_F(BinaryReader, SendsOneSampleRequestPerReadUponRequestAndNoneInContinuousMode) {
    setMode('F', 'G', 0);
    serveFrame(bytes({0x20, 0x00, 0x40, 0x00, 0x30, 0x00}));
    ASSERT_EQ(link.ReadFromPort(), 1);
    ASSERT_EQ(link.ReadFromPort(), 1);
    EXPECT_EQ(device.receivedText(), "SS");

    setMode('F', 'H', 0);
    serveFrame(bytes({0xFF, 0x00, 0x20, 0x00, 0x40, 0x00, 0x30, 0x00}));
    ASSERT_EQ(link.ReadFromPort(), 1);
    EXPECT_EQ(device.receivedText(), "SS");
}

// Looking past stray bytes costs a clean frame nothing it can notice: a checksummed request
// read takes about as long as one without the checksum (a wait for bytes that never come would
// add 10 ms). Medians of reads taken in turn, so that a busy machine slows both alike.
TEST_F(BinaryReader, ACleanChecksummedRequestWaitsForNoFurtherBytes) {
    const std::string plain = bytes({0x12, 0x34, 0x56, 0x78, 0x1A, 0xBC});
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> withChecksum, without;
    for (int i = 0; i < 9; ++i) {
        for (int checksum : {0, 1}) {
            setMode('F', 'G', checksum);
            serveFrame(checksum ? plain + '\x68' : plain);
            int result = -1;
            const Cost cost = measure([&] { result = link.ReadFromPort(); });
            ASSERT_EQ(result, 1);
            ASSERT_EQ(link.yaw, 51);
            (checksum ? withChecksum : without).push_back(cost.wallMs);
        }
    }
    EXPECT_LT(median(withChecksum), median(without) + 6.0);
    EXPECT_LT(median(withChecksum), 40.0);
}

TEST_F(BinaryReader, WordsAtTheLimitsDecodeWithoutWrapOrClamp) {
    struct Limit {
        int word, yaw, tilt;
    };
    const Limit limits[] = {{0x0000, 0, -90},  {0x3FFF, 179, -1}, {0x4000, 180, 0},
                            {0x7FFF, 359, 89}, {0x8000, 360, 90}, {0xFFFF, 719, 269}};
    setMode('F', 'G', 0);
    for (const Limit& l : limits) {
        const int hi = l.word >> 8, lo = l.word & 0xFF;
        serveFrame(bytes({hi, lo, hi, lo, hi, lo}));
        ASSERT_EQ(link.ReadFromPort(), 1) << l.word;
        EXPECT_EQ(link.yaw, l.yaw) << l.word;
        EXPECT_EQ(link.pitch, l.tilt) << l.word;
        EXPECT_EQ(link.roll, l.tilt) << l.word;
    }
}

// DoCheckSum takes the low bytes' positions from the sampling mode in force when it is called.
TEST_F(BinaryReader, DoCheckSumFollowsTheCurrentSamplingMode) {
    setMode('F', 'G', 1);
    serveFrame(bytes({0x12, 0x34, 0x56, 0x78, 0x1A, 0xBC, 0x68}));
    ASSERT_EQ(link.ReadFromPort(), 1);
    EXPECT_EQ(link.DoCheckSum(), 1);
    link.SetTransMode('H');  // now sums positions 3, 5 and 7: 0x78 + 0xBC + 0x00
    EXPECT_EQ(link.DoCheckSum(), 0);
    link.checkByte = 0x34;
    EXPECT_EQ(link.DoCheckSum(), 1);
}

}  // namespace
