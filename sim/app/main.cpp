// korvisor-sim: a Korvisor tracker on a pseudo-terminal, for use without the device.
#include "CommandLine.h"
#include "Control.h"
#include "Runner.h"

#include <korvisor/Replay.h>
#include <korvisor/Simulator.h>

#include <vexlink/Capture.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace korvisor;
    CommandLine cl;
    try {
        cl = parseCommandLine(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "korvisor-sim: %s\nTry 'korvisor-sim --help'.\n", e.what());
        return 2;
    }
    if (cl.help) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (cl.version) {
        std::printf("korvisor-sim %s\n", KORVISOR_SIM_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // Running a program without a link of its own: a private link, so that a tracker that
    // comes back on a new device is still found at the path the program was given.
    std::string privateDir;
    if (cl.comPort && cl.options.linkPath.empty()) {
        char dir[] = "/tmp/korvisor-sim-XXXXXX";
        if (!mkdtemp(dir)) {
            std::perror("korvisor-sim: mkdtemp");
            return 1;
        }
        privateDir = dir;
        cl.options.linkPath = privateDir + "/COM" + std::to_string(cl.comPort);
    }
    if (!cl.replayPath.empty()) {
        // The whole capture is read before anything is played: a bad line refuses it.
        vexlink::Capture capture;
        std::string error;
        if (!vexlink::ReadCapture(cl.replayPath, capture, error)) {
            std::fprintf(stderr, "korvisor-sim: %s\n", error.c_str());
            if (!privateDir.empty()) rmdir(privateDir.c_str());
            return 2;
        }
        blockRunnerSignals();
        int status = 1;
        try {
            Replay replay(std::move(capture), cl.options.linkPath);
            replay.start();
            const auto stop = [&replay] { replay.stop(); };
            if (cl.comPort) {
                status = runProgram(replay.devicePath(), stop, cl.comPort, cl.program);
            } else {
                std::printf("%s\n", replay.devicePath().c_str());
                std::fflush(stdout);
                status = serveUntilSignal(stop);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvisor-sim: %s\n", e.what());
        }
        if (!privateDir.empty()) rmdir(privateDir.c_str());
        return status;
    }
    if (!cl.comPort) {
        cl.options.onDeviceAppeared = [](const std::string& path) {
            std::printf("%s\n", path.c_str());
            std::fflush(stdout);
        };
    }

    blockRunnerSignals();  // before the simulator's thread starts, so it inherits the mask
    int status = 1;
    try {
        Simulator sim(cl.options);
        sim.start();
        std::jthread control;
        if (!cl.controlPath.empty())
            control = std::jthread([&sim, path = cl.controlPath](std::stop_token stop) {
                followControl(path, sim, stop);
            });
        const auto stop = [&sim] { sim.stop(); };
        status = cl.comPort ? runProgram(sim.devicePath(), stop, cl.comPort, cl.program)
                            : serveUntilSignal(stop);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvisor-sim: %s\n", e.what());
        status = 1;
    }
    if (!privateDir.empty()) rmdir(privateDir.c_str());
    return status;
}
