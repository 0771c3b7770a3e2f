// Streaming: good samples per second that back-to-back ReadFromPort calls deliver in
// continuous mode, against the tracker's own frame rate and the best the read algorithm
// allows on this line (StreamModel), with the CPU time each sample costs the caller.
#include <string>
#include <thread>

#include "AllocationCounter.h"
#include "Benches.h"
#include "Measure.h"
#include "StreamModel.h"

namespace bench {

using testsupport::CountAllocations;

namespace {

// A row is met only when the measured samples per second reach 95% of what bestStream allows for
// that line and no read failed.
constexpr double kRatioGoal = 0.95;

}  // namespace

// Builds nine rows, one per rate (5, 40, 75) and frame mode, each timed over
// settings.streamSeconds; every timed ReadFromPort call and its allocations are added to tally,
// which allocationSection reports later.
Section streamingSection(const Settings& settings, AllocationTally& tally) {
    Section section{
        "Streaming, continuous mode at 9600 bit/s",
        {"tracker/s", "best/s", "measured/s", "ratio", "failed", "CPU us/sample", "CPU %", "goal"},
        {1, 1, 1, 3, 0, 1, 2, 0},
        {}};

    Ports ports;
    // A single simulated tracker on COM3 serves all nine rows, while each row opens its own
    // Vexlink on it.
    korvisor::Simulator& sim = ports.tracker(3);
    for (int rate : {5, 40, 75}) {
        for (const FrameMode& mode : kFrameModes) {
            Vexlink link;
            link.OpenCom("COM3");
            link.SetPortId(3);
            chooseFormat(link, sim, mode.ascii, mode.checksum);
            startStream(link, sim, rate);
            // This untimed read is neither counted as good or failed nor added to the tally.
            link.ReadFromPort();  // the stream is running

            long good = 0, failed = 0;
            const double cpuStart = threadCpuMs();
            const auto start = Clock::now();
            double elapsed = 0;
            // elapsed is refreshed at each check, so once the loop ends it spans every read made,
            // the last one included, and measured divides by that span.
            while ((elapsed = msSince(start)) < settings.streamSeconds * 1000) {
                int result;
                {
                    // The counting scope holds only the ReadFromPort call, so the tally sees the
                    // read path alone.
                    CountAllocations count;
                    result = link.ReadFromPort();
                    tally.readAllocations += count.count();
                }
                tally.readCalls++;
                // Any read that does not both return 1 and leave benchPose in the link counts as
                // failed.
                if (result == 1 && holdsBenchPose(link)) ++good;
                else ++failed;
            }
            // cpu is this thread's CPU time in ms over the loop: times 1000 over good gives
            // microseconds per sample, and 100 times it over elapsed gives the share of one CPU,
            // e.g. 2 ms over 10000 ms is 0.02 %.
            const double cpu = threadCpuMs() - cpuStart;
            // Each row stops the stream, resets and closes the port before the next row opens COM3
            // again.
            stopStream(link, sim);
            link.HardReset();
            link.CloseCom(link.GetComHandle());

            const StreamBest best = bestStream({rate, mode.ascii, mode.checksum, 9600});
            const double measured = good / (elapsed / 1000);
            // For example, best.readsPerSecond 75 and 72 good samples a second give a ratio of
            // 0.96, met if nothing failed.
            const double ratio = measured / best.readsPerSecond;
            const bool met = ratio >= kRatioGoal && failed == 0;
            std::string note;
            // Failures are named first; only with none is the shortfall blamed on too few samples.
            if (!met)
                note = failed ? std::to_string(failed) + " read(s) without a good sample"
                              : "fewer samples than the read algorithm allows";
            section.rows.push_back(Row{std::string(mode.name) + ", rate " + std::to_string(rate),
                                       {best.trackerFramesPerSecond, best.readsPerSecond, measured,
                                        ratio, double(failed), good ? cpu * 1000 / good : 0.0,
                                        100 * cpu / elapsed, std::string(met ? "met" : "MISSED")},
                                       note});
        }
    }
    return section;
}

// Reads nothing but the tally, so its figures cover whichever sections filled that tally before it
// is called.
Section allocationSection(const AllocationTally& tally) {
    Section section{"Allocations (operator new, calling thread)",
                    {"calls", "allocations", "per call", "goal"},
                    {0, 0, 3, 0},
                    {}};
    // Without counting, one placeholder row of zeros is reported instead.
    if (!CountAllocations::Available()) {
        section.rows.push_back(Row{"not counted",
                                   {0.0, 0.0, 0.0, std::string("-")},
                                   "a sanitizer build keeps the sanitizer's own operator new"});
        return section;
    }
    // Zero calls give 0 per call rather than a division by zero.
    auto perCall = [](long a, long c) { return c ? double(a) / c : 0.0; };
    // Met only when not a single read allocated.
    section.rows.push_back(Row{"ReadFromPort, every mode",
                               {double(tally.readCalls), double(tally.readAllocations),
                                perCall(tally.readAllocations, tally.readCalls),
                                std::string(tally.readAllocations == 0 ? "met" : "MISSED")},
                               {}});
    section.rows.push_back(
        Row{"OpenCom, AutoDetectComPort, Get_Version, HardReset",
            {double(tally.otherCalls), double(tally.otherAllocations),
             perCall(tally.otherAllocations, tally.otherCalls), std::string("-")},
            "no goal: not on the read path"});
    return section;
}

}  // namespace bench
