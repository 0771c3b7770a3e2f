#include "StopSignal.h"

#include <csignal>

namespace vexlink_cli {

namespace {

volatile std::sig_atomic_t gStop = 0;

volatile std::sig_atomic_t gRecenter = 0;
volatile std::sig_atomic_t gPause = 0;

extern "C" void onStopSignal(int) { gStop = 1; }

extern "C" void onRecenterSignal(int sig) {
    if (sig == SIGUSR2) {
        gPause = 1;
    } else {
        gRecenter = 1;
    }
}

}  // namespace

void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a pause or read in progress may end early
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the terminal closed or the SSH session dropped

    struct sigaction recenter {};
    recenter.sa_handler = onRecenterSignal;
    sigemptyset(&recenter.sa_mask);
    recenter.sa_flags = SA_RESTART;  // a recenter does not cut a wait short
    sigaction(SIGUSR1, &recenter, nullptr);
    sigaction(SIGUSR2, &recenter, nullptr);  // pause: as harmless to a wait as a recenter

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool stopRequested() { return gStop != 0; }

bool takeRecenterSignal() {
    if (gRecenter == 0) return false;
    gRecenter = 0;
    return true;
}

bool takePauseSignal() {
    if (gPause == 0) return false;
    gPause = 0;
    return true;
}

}  // namespace vexlink_cli
