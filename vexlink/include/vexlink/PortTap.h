// PortTap: every byte that crosses a port this library holds, handed to one observer, for
// recording a session's traffic (`vexlink capture` writes it to a file that
// `korvisor-sim --replay` plays back).
//
//     void record(vexlink::TapDirection d, const unsigned char* bytes, std::size_t n,
//                 std::chrono::steady_clock::time_point at, void* file) { ... }
//     vexlink::SetPortTap(record, &file);   // before the port is opened
//     ...                                   // open, stream, close as usual
//     vexlink::SetPortTap(nullptr);         // before file goes away
//
// The tap sees the bytes the library wrote (stamped just before the write, called once it
// succeeded) and the bytes it read (stamped when they were read), whichever call moved them:
// the link's commands and reads, a SampleStream or a Session. It is called on the thread
// doing the I/O, one call at a time; it must not block nor call back into the library.
// SetPortTap waits for a call under way to return, so the context may be freed afterwards.
#pragma once

#include <vexlink/Vexlink.h>

#include <chrono>
#include <cstddef>

namespace vexlink {

enum class TapDirection {
    ToTracker,    // written to the port
    FromTracker,  // read from the port
};

using PortTapFn = void (*)(TapDirection direction, const unsigned char* bytes, std::size_t count,
                           std::chrono::steady_clock::time_point at, void* context);

// Installs the process's one tap (nullptr removes it).
VEXLINK_API void SetPortTap(PortTapFn tap, void* context = nullptr);

}  // namespace vexlink
