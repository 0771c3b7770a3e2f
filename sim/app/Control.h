// Faults switched while the simulator runs: lines read from a FIFO (--control FIFO).
//   faults [garbage] [drop N] [bad-checksum N] [silent]   the faults from now on (none: no word)
//   vanish                                                the device disappears now
//   come-back                                             and appears afresh
// Other lines are reported on standard error and skipped.
#pragma once

#include <korvisor/Simulator.h>

#include <stop_token>
#include <string>

namespace korvisor {

// Applies one control line to sim; false (with why) for a line it does not understand.
bool applyControlLine(Simulator& sim, const std::string& line, std::string& why);

// Reads control lines from the FIFO at path until stop is requested. The FIFO is held open
// for writing as well, so a writer closing it does not end the reading.
void followControl(const std::string& path, Simulator& sim, std::stop_token stop);

}  // namespace korvisor
