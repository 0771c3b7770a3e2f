// Pose latency: from the moment the simulator wrote a frame's last byte to the moment its pose
// datagram arrives on the loopback, for `vexlink stream` and for a plain pyserial loop doing the
// same job, side by side in one run; with each one's CPU time per sample and the samples it
// delivered against the frames the tracker sent. Pose age: from the frame's first byte (the line
// time included) to the pose, ours at its defaults beside pyserial at 9600. The filter: the
// poses against the simulated head's true motion before rounding, raw beside smooth, per axis
// at both line speeds.
#include <korvisor/Simulator.h>

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Benches.h"
#include "Measure.h"
#include "Stats.h"

extern char** environ;

namespace bench {

namespace {

constexpr double kMedianGoalMs = 0.2;
constexpr double kP99GoalMs = 1.0;
constexpr double kAgeGoalMs = 5.0;

struct Run {
    Summary latency;      // ms
    Summary age;          // ms, from the frame's first byte written to the datagram received
    double rmsError = 0;  // degrees, the poses against the head's true motion (all three axes)
    double lagMs = 0;     // how far the poses run behind the true motion
    std::array<double, 3> axisRms{};  // the same by axis: yaw, pitch, roll
    std::array<double, 3> axisLagMs{};
    double cpuUsPerSample = 0;
    double wakeupsPerSample = 0;  // the times the program went to sleep and was woken again
    long delivered = 0;
    long sent = 0;
    bool ok = false;
};

// What the process has cost so far, over all its threads: nanoseconds on a CPU (the scheduler's
// statistics: exact, unlike the tick-based rusage figures) and voluntary context switches (each
// a sleep the kernel woke it from: a wait that returned, or a poll woken by a byte that did
// not yet make it ready). ns is -1 once the process has gone.
struct TaskCost {
    double ns = -1;
    double sleeps = 0;
};

TaskCost taskCost(pid_t pid) {
    TaskCost cost;
    char dir[64];
    std::snprintf(dir, sizeof dir, "/proc/%d/task", static_cast<int>(pid));
    DIR* d = opendir(dir);
    if (!d) return cost;
    double ns = 0, sleeps = 0;
    bool any = false;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = std::string(dir) + "/" + e->d_name;
        if (FILE* f = std::fopen((task + "/schedstat").c_str(), "re")) {
            double v = 0;
            if (std::fscanf(f, "%lf", &v) == 1) ns += v, any = true;
            std::fclose(f);
        }
        if (FILE* f = std::fopen((task + "/status").c_str(), "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                long v = 0;
                if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &v) == 1) sleeps += double(v);
            }
            std::fclose(f);
        }
    }
    closedir(d);
    if (any) cost = {ns, sleeps};
    return cost;
}

int signedDegrees(int a) { return ((a + 180) % 360 + 360) % 360 - 180; }
double signedDegrees(double a) {
    const double m = std::fmod(a + 180.0, 360.0);
    return (m < 0 ? m + 360.0 : m) - 180.0;
}

// The pose a frame carries, as the datagram gives it: yaw, pitch, roll in -180..179.
std::array<int, 3> frameAngles(const std::vector<std::uint8_t>& f) {
    const int y = (f[2] << 8) | f[3], p = (f[4] << 8) | f[5], r = (f[6] << 8) | f[7];
    return {signedDegrees((y * 360) >> 15), signedDegrees(((p * 180) >> 15) - 90),
            signedDegrees(((r * 180) >> 15) - 90)};
}

Run runOne(const std::vector<std::string>& argv, korvisor::Simulator& sim, int sock,
           double seconds) {
    Run run;
    sim.clearSentFrames();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return run;

    std::vector<std::pair<Clock::time_point, std::array<double, 3>>> received;
    int status = 0;
    rusage usage{};
    // CPU time and wake-ups in the steady state, from the first datagram to the last, without
    // start-up.
    TaskCost costFirst, costLast;
    long cpuSamples = 0;
    for (;;) {
        pollfd p{sock, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            double d[6];
            const ssize_t n = recv(sock, d, sizeof d, 0);
            const auto at = Clock::now();
            if (n == sizeof d) {
                received.push_back({at, {d[3], d[4], d[5]}});
                const TaskCost cost = taskCost(pid);
                if (cost.ns >= 0) {
                    if (costFirst.ns < 0) costFirst = cost;
                    else costLast = cost, ++cpuSamples;
                }
            }
            continue;
        }
        if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
    }
    const auto frames = sim.sentFrames();
    std::vector<const korvisor::TxFrame*> stream;
    for (const auto& f : frames)
        if (f.stream && f.intact && f.bytes.size() == 9) stream.push_back(&f);
    // Each datagram belongs to the latest frame before it that carries its pose (whole degrees,
    // when the run sends them as they are).
    std::vector<double> latencies, ages;
    double squares = 0, along = 0, speedSquares = 0;
    std::array<double, 3> axisSquares{}, axisAlong{}, axisSpeedSquares{};
    long compared = 0;
    std::size_t j = 0;
    for (const auto& [at, pose] : received) {
        while (j + 1 < stream.size() && stream[j + 1]->lastByteAt <= at) ++j;
        const std::array<int, 3> angles = {int(std::lround(pose[0])), int(std::lround(pose[1])),
                                           int(std::lround(pose[2]))};
        for (std::size_t k = j + 1; k-- > 0 && k + 3 > j;) {
            if (stream[k]->lastByteAt <= at && frameAngles(stream[k]->bytes) == angles) {
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(at - stream[k]->lastByteAt).count());
                ages.push_back(
                    std::chrono::duration<double, std::milli>(at - stream[k]->firstByteAt).count());
                break;
            }
        }
        // Against the truth: the frame just before the datagram, and its motion since the one
        // before it. The lag is the time shift that best explains the error along the motion.
        if (j == 0 || j >= stream.size() || stream[j]->lastByteAt > at) continue;
        const korvisor::ExactPose& t = stream[j]->truth;
        const korvisor::ExactPose& u = stream[j - 1]->truth;
        const double dt =
            std::chrono::duration<double>(stream[j]->lastByteAt - stream[j - 1]->lastByteAt)
                .count();
        if (dt <= 0) continue;
        const double truth[3] = {t.yaw, t.pitch, t.roll};
        const double before[3] = {u.yaw, u.pitch, u.roll};
        for (int a = 0; a < 3; ++a) {
            const double e = signedDegrees(truth[a] - pose[a]);
            const double v = signedDegrees(truth[a] - before[a]) / dt;
            squares += e * e;
            along += e * v;
            speedSquares += v * v;
            axisSquares[a] += e * e;
            axisAlong[a] += e * v;
            axisSpeedSquares[a] += v * v;
        }
        ++compared;
    }
    if (compared > 0) run.rmsError = std::sqrt(squares / (3.0 * compared));
    if (speedSquares > 0) run.lagMs = 1000.0 * along / speedSquares;
    for (int a = 0; a < 3; ++a) {
        if (compared > 0) run.axisRms[a] = std::sqrt(axisSquares[a] / double(compared));
        if (axisSpeedSquares[a] > 0) run.axisLagMs[a] = 1000.0 * axisAlong[a] / axisSpeedSquares[a];
    }
    run.age = summarize(ages);
    // Frames sent while the program was sampling: from its first datagram's frame to its last.
    long sentDuring = 0;
    if (!received.empty())
        for (const auto* f : stream)
            if (f->lastByteAt >= received.front().first - std::chrono::milliseconds(20) &&
                f->lastByteAt <= received.back().first)
                ++sentDuring;
    run.latency = summarize(latencies);
    run.delivered = static_cast<long>(received.size());
    run.sent = sentDuring;
    if (cpuSamples > 0) {
        run.cpuUsPerSample = (costLast.ns - costFirst.ns) / 1000.0 / double(cpuSamples);
        run.wakeupsPerSample = (costLast.sleeps - costFirst.sleeps) / double(cpuSamples);
    }
    run.ok = WIFEXITED(status) && !latencies.empty();
    (void)seconds;
    return run;
}

// System calls of the same job, counted from strace's trace of a separate run (its stops slow
// the program, so the other figures come from the untraced runs): in the steady state, from
// half a second after its first datagram to its last; each datagram is one send.
struct SyscallRun {
    long frames = 0;
    long waits = 0;  // poll, select, sleeps: the calls that sleep until something happens
    long reads = 0;
    long ioctls = 0;
    long all = 0;    // the above, the sends and anything else
    bool ok = false;
};

constexpr const char* kStrace = "/usr/bin/strace";

SyscallRun traceOne(std::vector<std::string> argv, int sock) {
    SyscallRun run;
    char path[] = "/tmp/vexlink-bench-trace-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return run;
    close(fd);
    argv.insert(argv.begin(), {kStrace, "-f", "-qq", "-ttt", "-o", path});
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        unlink(path);
        return run;
    }
    int status = 0;
    for (;;) {  // the datagrams are only drained here: the trace counts them
        pollfd p{sock, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char d[64];
            (void)recv(sock, d, sizeof d, 0);
            continue;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    struct Call {
        double at;
        std::string name;
    };
    std::vector<Call> calls;
    double firstSend = -1, lastSend = -1;
    if (FILE* f = std::fopen(path, "re")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            int pidField = 0, used = 0;
            double at = 0;
            char name[64];
            if (std::sscanf(line, "%d %lf %63[a-z0-9_]%n", &pidField, &at, name, &used) != 3 ||
                line[used] != '(')
                continue;  // signals, exits, and the second halves of interrupted calls
            const std::string n = name;
            if (n == "sendto" || n == "sendmsg" || n == "send") {
                if (firstSend < 0) firstSend = at;
                lastSend = at;
            }
            calls.push_back({at, n});
        }
        std::fclose(f);
    }
    unlink(path);
    for (const Call& c : calls) {
        if (firstSend < 0 || c.at <= firstSend + 0.5 || c.at > lastSend) continue;
        const std::string& n = c.name;
        if (n == "sendto" || n == "sendmsg" || n == "send") ++run.frames;
        else if (n == "ppoll" || n == "poll" || n == "pselect6" || n == "select" ||
                 n == "epoll_wait" || n == "epoll_pwait" || n == "clock_nanosleep" ||
                 n == "nanosleep")
            ++run.waits;
        else if (n == "read") ++run.reads;
        else if (n == "ioctl") ++run.ioctls;
        ++run.all;
    }
    run.ok = WIFEXITED(status) && run.frames > 0;
    return run;
}

}  // namespace

namespace {

constexpr double kFrameMs = 1000.0 / 75.0;

// The filter's rows at one line speed: raw beside smooth on the same simulated tracker.
void filterRows(const Settings& settings, korvisor::Simulator& sim, int sock,
                const std::string& udpPort, int speed, double seconds, Section& filter) {
    const std::string path = sim.devicePath();
    auto args = [&](bool smooth) {
        std::vector<std::string> a = {settings.vexlink,
                                      "stream",
                                      "--port",
                                      path,
                                      "--no-center",
                                      "--udp",
                                      "127.0.0.1:" + udpPort,
                                      "--seconds",
                                      std::to_string(seconds)};
        if (smooth) a.insert(a.end(), {"--filter", "smooth"});
        if (speed == 9600) a.insert(a.end(), {"--speed", "9600"});
        return a;
    };
    const Run raw = runOne(args(false), sim, sock, seconds);
    const Run smooth = runOne(args(true), sim, sock, seconds);
    const std::string at = ", " + std::to_string(speed) + " bit/s";
    // Met: lower error than raw on every axis, and no axis more than one frame further behind.
    bool met = raw.ok && smooth.ok;
    double added = 0;
    for (std::size_t a = 0; a < 3; ++a) {
        met = met && smooth.axisRms[a] < raw.axisRms[a];
        added = std::max(added, smooth.axisLagMs[a] - raw.axisLagMs[a]);
    }
    met = met && added <= kFrameMs;
    filter.rows.push_back(
        Row{"--filter none" + at,
            {raw.axisRms[0], raw.axisRms[1], raw.axisRms[2], raw.rmsError, raw.axisLagMs[0],
             raw.axisLagMs[1], raw.axisLagMs[2], 0.0, double(raw.delivered), std::string("-")},
            "whole degrees: rounding alone"});
    filter.rows.push_back(
        Row{"--filter smooth" + at,
            {smooth.axisRms[0], smooth.axisRms[1], smooth.axisRms[2], smooth.rmsError,
             smooth.axisLagMs[0], smooth.axisLagMs[1], smooth.axisLagMs[2], added,
             double(smooth.delivered), std::string(met ? "met" : "MISSED")},
            "goal: RMS below raw on each axis, added lag <= one frame (13.3 ms)"});
}

}  // namespace

std::vector<Section> poseLatencySections(const Settings& settings, bool filterOnly) {
    Section section{
        "Pose latency: frame's last byte written -> datagram received (rate 75, binary + checksum)",
        {"median ms", "p99 ms", "max ms", "CPU us/sample", "wake-ups/frame", "delivered", "sent",
         "goal"},
        {3, 3, 3, 1, 2, 0, 0, 0},
        {}};
    Section calls{
        "System calls a frame: the same job under strace, steady state (rate 75, binary + "
        "checksum)",
        {"waits", "reads", "ioctls", "all", "frames"},
        {2, 2, 2, 2, 0},
        {}};
    Section age{
        "Pose age: frame's first byte written -> pose received (rate 75; ours at its defaults)",
        {"median ms", "p99 ms", "max ms", "samples", "goal"},
        {2, 2, 2, 0, 0},
        {}};
    Section filter{"Filter: poses against the simulated head's true motion (rate 75)",
                   {"RMS yaw", "RMS pitch", "RMS roll", "RMS all", "lag yaw ms", "lag pitch ms",
                    "lag roll ms", "added lag ms", "poses", "goal"},
                   {3, 3, 3, 3, 1, 1, 1, 1, 0, 0},
                   {}};
    std::vector<Section> out;
    if (!filterOnly) out = {section, calls, age};
    if (settings.vexlink.empty() || settings.pyserialScript.empty()) {
        out.push_back(filter);
        return out;
    }
    const bool traced = !filterOnly && access(kStrace, X_OK) == 0;
    const double seconds = std::max(settings.streamSeconds, 3.0);

    const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string udpPort = std::to_string(ntohs(addr.sin_port));

    Run refAt9600;
    // The last run hands bytes on in packets 1 ms apart, as a USB adapter in low-latency mode
    // does: a frame comes in a few chunks instead of byte by byte.
    const struct {
        int speed;
        int packetMs;
    } lines[] = {{9600, 0}, {19200, 0}, {19200, 1}};
    for (const auto& line : lines) {
        const int speed = line.speed;
        const std::string name =
            std::to_string(speed) + " bit/s" + (line.packetMs ? ", 1 ms packets" : "");
        korvisor::Options options;
        options.adapterLatencyMs = line.packetMs;
        korvisor::Simulator sim(options);
        sim.start();
        const std::string path = sim.devicePath();
        const std::string secs = std::to_string(seconds);
        if (!filterOnly) {
            // Run the reference first, then ours, each against the same simulated tracker.
            Run ref = runOne({"/usr/bin/python3", settings.pyserialScript, path,
                              std::to_string(speed), udpPort, secs},
                             sim, sock, seconds);
            // Ours at 19200 is its default (the tracker takes the switch); at 9600 it is told so.
            std::vector<std::string> args = {
                settings.vexlink,       "stream",    "--port", path, "--no-center", "--udp",
                "127.0.0.1:" + udpPort, "--seconds", secs};
            if (speed == 9600) args.insert(args.end(), {"--speed", "9600"});
            Run ours = runOne(args, sim, sock, seconds);
            if (traced) {
                const auto addCalls = [&](const std::string& who, const SyscallRun& t) {
                    const double n = t.frames > 0 ? double(t.frames) : 1.0;
                    calls.rows.push_back(Row{who + ", " + name,
                                             {t.waits / n, t.reads / n, t.ioctls / n, t.all / n,
                                              double(t.frames)},
                                             t.ok ? "" : "did not run under strace"});
                };
                addCalls("vexlink stream", traceOne(args, sock));
                addCalls("pyserial loop",
                         traceOne({"/usr/bin/python3", settings.pyserialScript, path,
                                   std::to_string(speed), udpPort, secs},
                                  sock));
            }
            if (speed == 9600) refAt9600 = ref;
            if (speed == 19200 && line.packetMs == 0) {
                const bool met = ours.ok && ours.age.median <= kAgeGoalMs;
                age.rows.push_back(
                    Row{"vexlink stream, defaults (19200 bit/s)",
                        {ours.age.median, ours.age.p99, ours.age.max, double(ours.age.count),
                         std::string(met ? "met" : "MISSED")},
                        "goal: median <= 5 ms"});
                age.rows.push_back(Row{"pyserial loop, 9600 bit/s",
                                       {refAt9600.age.median, refAt9600.age.p99, refAt9600.age.max,
                                        double(refAt9600.age.count), std::string("-")},
                                       "reference (Debian's python3-serial)"});
            }
            const bool met =
                ours.ok && ours.latency.median <= kMedianGoalMs && ours.latency.p99 <= kP99GoalMs &&
                ours.latency.median <= ref.latency.median && ours.latency.p99 <= ref.latency.p99 &&
                ours.cpuUsPerSample * 10 <= ref.cpuUsPerSample && ours.delivered >= ours.sent;
            std::string note =
                "goal: median <= 0.2 ms, p99 <= 1 ms, no worse than pyserial; CPU <= 1/10 of "
                "pyserial's; no frame lost";
            section.rows.push_back(Row{
                "vexlink stream, " + name,
                {ours.latency.median, ours.latency.p99, ours.latency.max, ours.cpuUsPerSample,
                 ours.wakeupsPerSample, double(ours.delivered), double(ours.sent),
                 std::string(met ? "met" : "MISSED")},
                note});
            section.rows.push_back(
                Row{"pyserial loop, " + name,
                    {ref.latency.median, ref.latency.p99, ref.latency.max, ref.cpuUsPerSample,
                     ref.wakeupsPerSample, double(ref.delivered), double(ref.sent),
                     std::string("-")},
                    ref.ok ? "reference (Debian's python3-serial)" : "reference did not run"});
        }
        if (line.packetMs == 0) filterRows(settings, sim, sock, udpPort, speed, seconds, filter);
    }
    close(sock);
    if (!filterOnly) {
        if (!traced) calls.rows.push_back(Row{"(strace is not installed)", {}, ""});
        out = {section, calls, age};
    }
    out.push_back(filter);
    return out;
}

}  // namespace bench
