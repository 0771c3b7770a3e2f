// The link's pauses and read time-outs, and the bound on the sample reader's search for a
// frame's start byte.
//
// A ReadFromPort call must end within Vexlink::kReadBoundMs. Once the start byte has come, the
// rest of the frame costs at most the pauses and read time-outs that follow it, so the search
// stops when a further single-byte read could no longer end in time for them:
//   continuous binary: 300 - (10 header byte + 10 pause + 40 seven-byte body) = 240 ms
//   ASCII:             300 - (15 pause + 100 nineteen-byte body)               = 185 ms
#pragma once

#include <vexlink/Vexlink.h>

#include "FrameFormat.h"
#include "platform/CommApi.h"

namespace vexlink::timing {

// The read time-outs that OpenCom sets on the port: a read of n bytes ends after a gap of more
// than kReadIntervalMs between two bytes, or after at most kReadPerByteMs * n + kReadConstantMs.
inline constexpr int kReadIntervalMs = 5;
inline constexpr int kReadPerByteMs = 5;
inline constexpr int kReadConstantMs = 5;
constexpr int readLimitMs(int n) { return kReadPerByteMs * n + kReadConstantMs; }

// Identification: after 'G' (which ends a stream) before the queues are emptied, and after 'X'
// before the three bytes of the reply are read.
inline constexpr int kAfterModeMs = 10;
inline constexpr int kAfterIdentifyMs = 15;

// Hard reset: between the first two reset bytes.
inline constexpr int kResetGapMs = 10;

// The time-outs OpenCom sets and every read of the link works under.
inline platform::COMMTIMEOUTS linkTimeouts() {
    platform::COMMTIMEOUTS t;
    t.ReadIntervalTimeout = kReadIntervalMs;
    t.ReadTotalTimeoutMultiplier = kReadPerByteMs;
    t.ReadTotalTimeoutConstant = kReadConstantMs;
    return t;
}

// How long a look for bytes still coming behind a frame waits at `bitsPerSecond`: about two
// byte times (ten bits each), at least 1 ms. Bytes sent back to back with the frame come
// within it.
constexpr int lookAheadMs(int bitsPerSecond) {
    if (bitsPerSecond <= 0) return 1;
    const auto ms = (2 * byteTime(bitsPerSecond).count() + 999'999) / 1'000'000;
    return ms > 0 ? static_cast<int>(ms) : 1;
}

// Pauses that let a frame arrive before it is read in one call.
inline constexpr int kAfterRequestMs = 10;     // after the sample request, in either format
inline constexpr int kAfterHeaderMs = 10;      // after the two header bytes of a continuous frame
inline constexpr int kAfterAsciiStartMs = 15;  // after the 'Y' of an ASCII frame

// How long after the call's start the search for the start byte may go on.
inline constexpr int kContinuousSearchMs =
    Vexlink::kReadBoundMs -
    (readLimitMs(1) + kAfterHeaderMs + readLimitMs(frame::kBinaryBodyWithChecksum));
inline constexpr int kAsciiSearchMs =
    Vexlink::kReadBoundMs - (kAfterAsciiStartMs + readLimitMs(frame::kAsciiBodyLength));

static_assert(kContinuousSearchMs > readLimitMs(1) && kAsciiSearchMs > kAfterRequestMs,
              "the read bound leaves no time to search for a start byte");

}  // namespace vexlink::timing
