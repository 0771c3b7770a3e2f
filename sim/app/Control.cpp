/*
 * Turns text arriving on the control FIFO into calls on the Simulator. followControl polls the
 * FIFO, cuts what it reads into newline-ended lines and hands each line to applyControlLine. That
 * function parses the line and calls vanish, comeBack or setFaults. A line it cannot parse is
 * reported on standard error, and reading goes on.
 */
#include "Control.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace korvisor {

namespace {

// The whole word must be a number of at least 1, so "0", "-2" and "3x" are refused.
bool toCount(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= 1;
}

}  // namespace

bool applyControlLine(Simulator& sim, const std::string& line, std::string& why) {
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) return true;  // an empty line asks for nothing
    if (verb == "vanish" || verb == "come-back") {
        std::string extra;
        if (words >> extra) {
            why = verb + " takes no argument";
            return false;
        }
        if (verb == "vanish") sim.vanish();
        else sim.comeBack();
        return true;
    }
    if (verb != "faults") {
        why = "unknown request: " + verb;
        return false;
    }
    // A fresh Faults, so each faults line replaces the whole set: after "faults drop 3", the line
    // "faults garbage" leaves no drop. setFaults is reached only once every word has parsed, so a
    // line with any bad word changes nothing. A repeated word keeps its last count.
    Faults faults;
    for (std::string word; words >> word;) {
        if (word == "garbage") faults.garbageBetweenFrames = true;
        else if (word == "silent") faults.silent = true;
        else if (word == "drop" || word == "bad-checksum") {
            std::string n;
            int count = 0;
            if (!(words >> n) || !toCount(n, count)) {
                why = word + " needs a count of 1 or more";
                return false;
            }
            (word == "drop" ? faults.dropByteEvery : faults.badChecksumEvery) = count;
        } else {
            why = "unknown fault: " + word;
            return false;
        }
    }
    sim.setFaults(faults);
    return true;
}

void followControl(const std::string& path, Simulator& sim, std::stop_token stop) {
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "korvisor-sim: cannot open %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return;
    }
    // Holds the bytes of a line not yet ended by '\n', since one write can arrive split over
    // several reads.
    std::string pending;
    while (!stop.stop_requested()) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;  // wakes now and then to see the stop
        char chunk[256];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) continue;
        pending.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::string why;
            if (!applyControlLine(sim, line, why))
                std::fprintf(stderr, "korvisor-sim: control: %s\n", why.c_str());
        }
        if (pending.size() > 4096) pending.clear();  // no line is that long
    }
    close(fd);
}

}  // namespace korvisor
