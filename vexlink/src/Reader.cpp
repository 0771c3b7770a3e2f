// The sample reader: one frame per call, by request or picked out of the continuous stream,
// decoded into whole degrees. Fixed buffers and integer arithmetic only: nothing is allocated.
#include <vexlink/Vexlink.h>

#include <chrono>
#include <cstring>

#include "FrameFormat.h"
#include "Protocol.h"
#include "ReadTiming.h"
#include "platform/Clock.h"
#include "platform/CommApi.h"

namespace frame = vexlink::frame;
namespace platform = vexlink::platform;
namespace protocol = vexlink::protocol;
namespace timing = vexlink::timing;
using platform::Clock;
using std::chrono::milliseconds;

namespace {

// Working copy of an ASCII frame, split into its fields in place. One for the whole process:
// reads must not run concurrently, even on different objects.
unsigned char asciiBuffer[30];

// Reads single bytes until `start` arrives and leaves it in dataBuffer[0]; the bytes before it
// are dropped. Gives up (false) when the device fails, or when one more single-byte read might
// not end by searchEnd. A read that comes back empty before its time-out is waited out, so
// that a port without time-outs cannot make this loop spin.
bool awaitStartByte(Vexlink& link, unsigned char start, Clock::time_point searchEnd) {
    const milliseconds oneByte(timing::readLimitMs(1));
    for (;;) {
        const Clock::time_point before = Clock::now();
        if (before + oneByte > searchEnd) return false;
        unsigned char byte = 0;
        DWORD got = 0;
        const bool ok = platform::ReadFile(link.comHandle, &byte, 1, &got);
        link.bytesRead = got;
        if (got == 1 && byte == start) {
            link.dataBuffer[0] = byte;
            return true;
        }
        if (!ok) return false;
        if (got == 0) platform::SleepUntil(before + oneByte);
    }
}

// A requested frame has no start byte, so stray bytes ahead of it would shift every field.
// With the checksum on, the reader accepts the last run of frame length whose checksum holds;
// the bytes before it are skipped. `taken` holds the `have` bytes of the first body read, and
// `bodyWaited` tells whether that read had to wait for them (the reply was still arriving).
//   - While no run holds, single bytes are taken with the link's own time-outs until the body
//     read's time bound: a frame whose tail comes late on a busy machine is still found.
//   - Once a run holds, only bytes sent back to back with it are looked for: what is queued is
//     taken at once, and the line is watched for about two byte times more only while bytes
//     are still arriving. A clean frame that is in by the end of the pause costs no wait.
// Returns the offset of the accepted run, or -1 when no run holds (the last run is then left
// in dataBuffer as the rejected frame). bytesRead ends at the body length.
int takeRequestedFrame(Vexlink& link, unsigned char (&taken)[sizeof Vexlink::dataBuffer],
                       int have, bool bodyWaited, Clock::time_point bodyDeadline) {
    const int length = frame::kBinaryBodyWithChecksum;
    const int room = static_cast<int>(sizeof taken);
    const auto holdsAt = [&](int at) {
        return taken[at + frame::kChecksumPosition] == frame::lowByteSum(taken + at, 1);
    };
    int accepted = -1;
    for (int at = have - length; at >= 0 && accepted < 0; --at)
        if (holdsAt(at)) accepted = at;
    bool arriving = bodyWaited;
    bool ok = true;

    const milliseconds oneByte(timing::readLimitMs(1));
    while (accepted < 0 && ok && have < room && Clock::now() + oneByte <= bodyDeadline) {
        DWORD got = 0;
        ok = platform::ReadFile(link.comHandle, taken + have, 1, &got);
        if (got == 1) {
            ++have;
            arriving = true;
            if (holdsAt(have - length)) accepted = have - length;
        }
    }

    if (accepted >= 0 && ok && have < room) {
        const DWORD wait = static_cast<DWORD>(timing::lookAheadMs(link.currentSpeed));
        const platform::COMMTIMEOUTS atOnce{platform::MAXDWORD, 0, 0, 0, 0};
        const platform::COMMTIMEOUTS brief{wait, 0, wait, 0, 0};
        bool watch = arriving;
        for (;;) {
            watch = watch && Clock::now() + milliseconds(wait) <= bodyDeadline;
            platform::SetCommTimeouts(link.comHandle, watch ? &brief : &atOnce);
            DWORD got = 0;
            ok = platform::ReadFile(link.comHandle, taken + have, static_cast<DWORD>(room - have),
                                    &got);
            for (DWORD i = 0; i < got; ++i)
                if (++have >= length && holdsAt(have - length)) accepted = have - length;
            if (!ok || got == 0 || have == room) break;
            watch = true;  // bytes came: look for more behind them
        }
        const platform::COMMTIMEOUTS own = timing::linkTimeouts();
        platform::SetCommTimeouts(link.comHandle, &own);
    }

    const int keep = accepted >= 0 ? accepted : have - length;
    std::memcpy(link.dataBuffer, taken + keep, length);
    link.bytesRead = static_cast<DWORD>(length);
    return accepted;
}

// One read call of n bytes into `into`; bytesRead takes the count. True when all n came.
bool readBody(Vexlink& link, unsigned char* into, int n) {
    DWORD got = 0;
    platform::ReadFile(link.comHandle, into, static_cast<DWORD>(n), &got);
    link.bytesRead = got;
    return got == static_cast<DWORD>(n);
}

}  // namespace

int Vexlink::ReadFromPort() {
    const Clock::time_point callStart = Clock::now();
    std::memset(dataBuffer, 0, sizeof dataBuffer);
    ResetFIFO();

    if (dataMode != protocol::kBinaryFrames[0]) {
        std::memset(asciiBuffer, 0, sizeof asciiBuffer);
        if (transMode != '\0') SendToPort(protocol::kSampleRequest);
        platform::Sleep(timing::kAfterRequestMs);
        if (!awaitStartByte(*this, frame::kAsciiStart,
                            callStart + milliseconds(timing::kAsciiSearchMs))) {
            bytesRead = 0;
            return 0;
        }
        platform::Sleep(timing::kAfterAsciiStartMs);
        const bool whole = readBody(*this, dataBuffer + 1, frame::kAsciiBodyLength);
        const bool wellFormed = whole && frame::asciiLayoutHolds(dataBuffer);
        // Every read, short, malformed or good, leaves the frame's text ending at position 18.
        dataBuffer[frame::kAsciiEndAt] = 0;
        // A short frame fails with bytesRead below 19; a malformed one (bytes lost on the line
        // and filled up by the next frame) with bytesRead at 19. Neither is a sample.
        if (!wellFormed) return 0;

        // The layout holds, so the text has no NUL before position 18 and every field is a
        // number; the separators are cut out so that no field runs on into the next.
        std::memcpy(asciiBuffer, dataBuffer, frame::kAsciiEndAt);
        asciiBuffer[frame::kAsciiPitchAt - 1] = 0;
        asciiBuffer[frame::kAsciiRollAt - 1] = 0;
        asciiBuffer[frame::kAsciiEndAt] = 0;

        const frame::Angles angles = frame::decodeAngles(asciiBuffer, true);
        yaw = angles.yaw;
        pitch = angles.pitch;
        roll = angles.roll;
        return 1;
    }

    const bool uponRequest = transMode == protocol::kUponRequest[0];
    unsigned char* body = uponRequest ? dataBuffer : dataBuffer + frame::kBinaryHeaderLength;
    const int bodyLength = checkStatus ? frame::kBinaryBodyWithChecksum : frame::kBinaryBodyLength;

    if (uponRequest) {
        SendToPort(protocol::kSampleRequest);
        platform::Sleep(timing::kAfterRequestMs);
    } else {
        if (!awaitStartByte(*this, frame::kBinaryStart,
                            callStart + milliseconds(timing::kContinuousSearchMs))) {
            bytesRead = 0;
            return 0;
        }
        // The second header byte is stored, never examined. Without it no body can follow.
        DWORD got = 0;
        platform::ReadFile(comHandle, dataBuffer + 1, 1, &got);
        if (got != 1) {
            bytesRead = 0;
            return 0;
        }
        platform::Sleep(timing::kAfterHeaderMs);
    }

    if (uponRequest && checkStatus) {
        // The body read's own time bound is kept: stray bytes are looked past only within it.
        const Clock::time_point bodyDeadline =
            Clock::now() + milliseconds(timing::readLimitMs(bodyLength));
        unsigned char taken[sizeof dataBuffer] = {};
        const Clock::time_point bodyStart = Clock::now();
        if (!readBody(*this, taken, bodyLength)) {
            std::memcpy(dataBuffer, taken, sizeof dataBuffer);
            return 0;
        }
        // A read that found its bytes queued returns at once; one that took longer than half
        // a byte time met the reply still arriving.
        const bool bodyWaited =
            Clock::now() - bodyStart > vexlink::byteTime(currentSpeed > 0 ? currentSpeed : 9600) / 2;
        const int at = takeRequestedFrame(*this, taken, bodyLength, bodyWaited, bodyDeadline);
        checkByte = body[frame::kChecksumPosition];
        if (at < 0 || !DoCheckSum()) return 0;
    } else {
        // A body that did not come whole is no sample: bytesRead below the full body length
        // tells the caller so, as a full length with a failed checksum tells a mismatch.
        if (!readBody(*this, body, bodyLength)) return 0;
        if (checkStatus) {
            checkByte = body[frame::kChecksumPosition];
            if (!DoCheckSum()) return 0;
        }
    }
    if (!uponRequest) bytesRead += frame::kBinaryHeaderLength;

    const frame::Angles angles = frame::decodeAngles(body, false);
    yaw = angles.yaw;
    pitch = angles.pitch;
    roll = angles.roll;
    return 1;
}

void Vexlink::Get_PYR(int* pitchOut, int* yawOut, int* rollOut) {
    *pitchOut = pitch;
    *yawOut = yaw;
    *rollOut = roll;
}

int Vexlink::DoCheckSum() {
    // Low bytes at 1, 3, 5 upon request; behind the two header bytes in continuous mode.
    const int firstLow =
        transMode == protocol::kUponRequest[0] ? 1 : 1 + frame::kBinaryHeaderLength;
    return checkByte == frame::lowByteSum(dataBuffer, firstLow) ? 1 : 0;
}
