/*
 * Turns one tracker sample into a line of CSV or JSON Lines text, plus the header line CSV needs
 * first, and wraps two library calls for the stream output: opentrack datagram encoding and
 * escaping a host name for messages. A failed sample's angles come out as empty CSV fields or JSON
 * null. Every format other than CSV takes the JSON branch.
 */
#include "SampleFormat.h"

#include "UdpPoseSender.h"

#include <vexlink/Pose.h>
#include <vexlink/Ports.h>

#include <cstdio>

namespace vexlink_cli {

std::string formatHeader(OutputFormat format) {
    // Only CSV has a header, so for any other format the caller writes nothing before the first
    // sample.
    return format == OutputFormat::Csv ? "time,pitch,yaw,roll,verdict\n" : "";
}

std::string formatSample(OutputFormat format, const Sample& sample) {
    const bool good = sample.verdict == Verdict::Good;
    // snprintf cuts a line at 160 bytes, so the buffer cannot overrun.
    char line[160];
    if (format == OutputFormat::Csv) {
        if (good) {
            std::snprintf(line, sizeof line, "%.6f,%d,%d,%d,%s\n", sample.seconds, sample.pitch,
                          sample.yaw, sample.roll, vexlink::toString(sample.verdict));
        } else {
            // The empty angle fields keep five columns, so each line still lines up with the
            // header.
            std::snprintf(line, sizeof line, "%.6f,,,,%s\n", sample.seconds,
                          vexlink::toString(sample.verdict));
        }
    } else if (good) {
        std::snprintf(line, sizeof line,
                      "{\"time\":%.6f,\"pitch\":%d,\"yaw\":%d,\"roll\":%d,\"verdict\":\"%s\"}\n",
                      sample.seconds, sample.pitch, sample.yaw, sample.roll,
                      vexlink::toString(sample.verdict));
    } else {
        std::snprintf(
            line, sizeof line,
            "{\"time\":%.6f,\"pitch\":null,\"yaw\":null,\"roll\":null,\"verdict\":\"%s\"}\n",
            sample.seconds, vexlink::toString(sample.verdict));
    }
    return line;
}

// Here rather than beside the socket code: on Windows that file includes <winsock2.h>, whose
// DWORD and HANDLE clash with those of <vexlink/Vexlink.h>.
PoseDatagram encodePose(double yaw, double pitch, double roll) {
    // The library's Pose takes yaw, pitch, roll in that order, which is also the order of this
    // function's parameters.
    return vexlink::EncodeOpentrack(vexlink::Pose{yaw, pitch, roll});
}

std::string quotedHost(const std::string& host) { return vexlink::escapeText(host); }

}  // namespace vexlink_cli
