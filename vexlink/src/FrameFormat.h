// Sample frames as the tracker sends them: lengths, start bytes, the checksum and the decoding
// of binary words and ASCII fields into whole degrees. Integer arithmetic only, no allocation.
#pragma once

#include <vexlink/Vexlink.h>

#include <cstddef>

namespace vexlink::frame {

// Binary frames: three 16-bit words (yaw, pitch, roll), high byte first, and with checksum
// mode on a trailing checksum byte. Upon request the words start at position 0; a continuous
// frame puts the start byte 0xFF and one further header byte before them.
inline constexpr unsigned char kBinaryStart = 0xFF;
inline constexpr int kBinaryHeaderLength = 2;
inline constexpr int kBinaryBodyLength = vexlink::kBinaryBodyLength;
inline constexpr int kBinaryBodyWithChecksum = vexlink::kBinaryChecksumBodyLength;
inline constexpr int kChecksumPosition = 6;  // within the body

// ASCII frames: 'Y', then three 5-character decimal fields with one separator byte after the
// first two, and the line end CR LF: 20 bytes, of which 19 follow the start byte.
inline constexpr unsigned char kAsciiStart = 'Y';
inline constexpr int kAsciiBodyLength = vexlink::kAsciiBodyLength;
inline constexpr int kAsciiFieldWidth = 5;
inline constexpr int kAsciiYawAt = 1;
inline constexpr int kAsciiPitchAt = 7;
inline constexpr int kAsciiRollAt = 13;
inline constexpr int kAsciiEndAt = 18;  // set to NUL on receipt
inline constexpr int kAsciiFrameLength = 20;

// The word at p, high byte first: 0..65535.
constexpr int wordAt(const unsigned char* p) {
    return (static_cast<int>(p[0]) << 8) | static_cast<int>(p[1]);
}

// One word unit is 360/32768 degree of yaw. The product is never negative and at most
// 65535 * 360, so the shift is a floor division and nothing overflows.
constexpr int yawDegrees(int word) { return (word * 360) >> 15; }

// Pitch and roll: half the scale of yaw, cut to whole degrees before the 90 is taken off.
constexpr int tiltDegrees(int word) { return ((word * 180) >> 15) - 90; }

// Low 8 bits of the sum of the three words' low bytes, the first low byte at firstLow.
constexpr int lowByteSum(const unsigned char* frame, int firstLow) {
    return (frame[firstLow] + frame[firstLow + 2] + frame[firstLow + 4]) & 0xFF;
}

// A decimal field as atoi reads it: leading white space, an optional sign, then digits up to
// the first other character, a NUL or the end of the field. No digits read as 0. A field is
// at most 5 characters wide, so the value cannot overflow.
constexpr int parseField(const unsigned char* text, int width) {
    int i = 0;
    while (i < width && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < width && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;
    while (i < width && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    return negative ? -value : value;
}

// A frame's three angles in whole degrees.
struct Angles {
    int pitch = 0;
    int yaw = 0;
    int roll = 0;
};

// The one decoding of a frame's angle fields, for the request reader and the stream's scanner
// alike. fields is a binary frame's body (the three words, yaw first) or an ASCII frame from its
// start byte (each field read as atoi reads it, up to its width or a NUL).
constexpr Angles decodeAngles(const unsigned char* fields, bool ascii) {
    if (ascii) {
        return {parseField(fields + kAsciiPitchAt, kAsciiFieldWidth),
                parseField(fields + kAsciiYawAt, kAsciiFieldWidth),
                parseField(fields + kAsciiRollAt, kAsciiFieldWidth)};
    }
    return {tiltDegrees(wordAt(fields + 2)), yawDegrees(wordAt(fields)),
            tiltDegrees(wordAt(fields + 4))};
}

// The rule for an ASCII frame, used by the request reader and the stream's scanner alike: a
// frame is taken when atoi reads each field wholly and no byte can belong to another frame.
//   - a field: blanks (space or tab), an optional sign, at least one digit, then blanks; the
//     tracker right-aligns its numbers, but a left-aligned one reads the same;
//   - a separator: any byte but a digit, a sign, a NUL (which would end the text), a line end or
//     the start byte; its value is not otherwise examined (',', ';', '|' and a blank all serve);
//   - the line end: two bytes, each a CR or an LF.
// A frame that lost bytes on the line is filled up by the next frame's 'Y', which lands on the
// last position and fails the line end, so it is never taken for a sample.
constexpr bool isAsciiBlank(unsigned char c) { return c == ' ' || c == '\t'; }
constexpr bool isAsciiLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

constexpr bool isAsciiField(const unsigned char* field) {
    int i = 0;
    while (i < kAsciiFieldWidth && isAsciiBlank(field[i])) ++i;
    if (i < kAsciiFieldWidth && (field[i] == '+' || field[i] == '-')) ++i;
    const int digitsFrom = i;
    while (i < kAsciiFieldWidth && field[i] >= '0' && field[i] <= '9') ++i;
    if (i == digitsFrom) return false;  // no digit
    while (i < kAsciiFieldWidth && isAsciiBlank(field[i])) ++i;
    return i == kAsciiFieldWidth;
}

constexpr bool isAsciiSeparator(unsigned char c) {
    return !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '\0' && !isAsciiLineEnd(c) &&
           c != kAsciiStart;
}

// Whether the kAsciiFrameLength bytes at frame hold an ASCII frame by the rule above.
constexpr bool asciiLayoutHolds(const unsigned char* frame) {
    return frame[0] == kAsciiStart && isAsciiField(frame + kAsciiYawAt) &&
           isAsciiSeparator(frame[kAsciiPitchAt - 1]) && isAsciiField(frame + kAsciiPitchAt) &&
           isAsciiSeparator(frame[kAsciiRollAt - 1]) && isAsciiField(frame + kAsciiRollAt) &&
           isAsciiLineEnd(frame[kAsciiEndAt]) && isAsciiLineEnd(frame[kAsciiEndAt + 1]);
}

}  // namespace vexlink::frame
