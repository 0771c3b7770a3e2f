// The stream's control socket under abuse: a silent client, garbage by the megabyte, requests
// longer than any real one and (as root) another user's credentials are dropped while the
// stream keeps its rate, and `vexlink center` still works for the next client.
#include "CliProcess.h"
#include "SimulatedTracker.h"
#include "UdpListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace cli_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test process, given to the stream as XDG_RUNTIME_DIR so that its
// control socket lands where the test can look for it. Anything left there by an earlier run with
// the same pid is removed first, and the whole tree is removed at the end.
struct RuntimeFolder {
    fs::path path = fs::temp_directory_path() / ("vexlink-cs-" + std::to_string(getpid()));
    RuntimeFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_all);
    }
    ~RuntimeFolder() { fs::remove_all(path); }
};

std::string to(const UdpListener& l) { return "127.0.0.1:" + std::to_string(l.port()); }

// Poses that come within `span`.
int posesWithin(UdpListener& listener, std::chrono::milliseconds span) {
    int count = 0;
    const auto until = std::chrono::steady_clock::now() + span;
    // The time left is worked out again on every pass and used as the receive timeout, so the loop
    // ends at the deadline even when no datagrams arrive. Every datagram received counts as one
    // pose.
    for (auto now = std::chrono::steady_clock::now(); now < until;
         now = std::chrono::steady_clock::now()) {
        if (listener.receive(std::chrono::duration_cast<std::chrono::milliseconds>(until - now)))
            ++count;
    }
    return count;
}

// The yaw of the last pose within 300 ms.
double latestYaw(UdpListener& listener) {
    // Waits up to 2 s for a first datagram, then keeps the newest one that arrives in 20 ms slices
    // over 300 ms, so an older pose still queued is not read as the current one. With nothing at
    // all it returns 999, which no assertion expects.
    std::optional<std::vector<std::uint8_t>> last = listener.receive(2s);
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until)
        if (auto d = listener.receive(20ms)) last = d;
    return last ? decodePose(*last)[3] : 999;
}

sockaddr_un addressOf(const fs::path& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The a{} zero-fill leaves the last byte of sun_path zero even when a path is too long to fit,
    // so the address is always terminated and a longer path is cut short.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

bool sendTo(int fd, const fs::path& path, const std::string& message) {
    const sockaddr_un a = addressOf(path);
    // MSG_DONTWAIT makes a send into a full queue fail at once instead of blocking. Only a send of
    // the whole message counts as success; the flood thread relies on this to back off.
    return sendto(fd, message.data(), message.size(), MSG_DONTWAIT,
                  reinterpret_cast<const sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(message.size());
}

// "center" sent with the credentials of another user: only root may claim them.
bool sendAsOtherUser(int fd, const fs::path& path) {
    sockaddr_un a = addressOf(path);
    char word[] = "center";
    // 6 is the length of "center" without its terminating zero.
    iovec data{word, 6};
    // The control buffer has room and alignment for exactly one SCM_CREDENTIALS header. It carries
    // the sender's real pid with uid and gid 65534.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
    msghdr m{};
    m.msg_name = &a;
    m.msg_namelen = sizeof a;
    m.msg_iov = &data;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_CREDENTIALS;
    c->cmsg_len = CMSG_LEN(sizeof(ucred));
    const ucred other{getpid(), 65534, 65534};
    std::memcpy(CMSG_DATA(c), &other, sizeof other);
    return sendmsg(fd, &m, 0) == 6;
}

}  // namespace

TEST(ControlSocket, AbuseIsDroppedWhileTheStreamKeepsItsRateAndCenterStillWorks) {
    RuntimeFolder runtime;
    const EnvOverrides env = {{"XDG_RUNTIME_DIR", runtime.path.string()}};
    korvisor::Options options = trackerOptions();
    options.fixedPose = korvisor::Pose{0, 350, 0};
    SimulatedTracker tracker(options);
    UdpListener listener;
    CliProcess stream({"stream", "--port", tracker.path(), "--udp", to(listener)}, env);
    // The tracker reports yaw 350 here, so a yaw of 0 on the first pose shows that the stream
    // centred on its first pose.
    ASSERT_EQ(latestYaw(listener), 0) << "centred at start";
    // The test expects the stream's socket to be the only entry in RUNTIME/vexlink, and takes the
    // last entry the loop sees.
    fs::path socketPath;
    for (const auto& entry : fs::directory_iterator(runtime.path / "vexlink"))
        socketPath = entry.path();
    ASSERT_FALSE(socketPath.empty());
    // Neither group nor others may hold any permission bit on the socket.
    EXPECT_EQ(fs::status(socketPath).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    tracker.sim().setPose({0, 30, 0});  // 40 degrees right of the centre
    ASSERT_EQ(latestYaw(listener), 40);
    // The number of poses in one second is the baseline rate. It must be above 20 so that the 70 %
    // check later means something.
    const int before = posesWithin(listener, 1s);
    ASSERT_GT(before, 20);

    // A client that connects and never sends, kept open throughout.
    const int silent = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = addressOf(socketPath);
    // On a datagram socket, connect only fixes the peer. This socket stays open and unused until
    // the end, to show that an idle client holds nothing up.
    ASSERT_EQ(connect(silent, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);

    // Near misses: none of them is a request.
    const int client = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Each message looks close to the word: it is padded, misspelt, empty, followed by newlines,
    // or carries a NUL. If any of them were taken as a request, the stream would recentre and the
    // yaw check after the flood would read 0 instead of 40.
    for (const std::string& message :
         {std::string("center") + std::string(40, 'x'), "center" + std::string(4000, ' '),
          std::string("centre"), std::string(), std::string("center\n\n"),
          std::string("center\0", 7)})
        EXPECT_TRUE(sendTo(client, socketPath, message)) << message.size();
    // The kernel accepts credentials other than the sender's own only from a privileged process,
    // so this message is sent only when running as root.
    if (getuid() == 0) {
        EXPECT_TRUE(sendAsOtherUser(client, socketPath));
    }

    // Garbage by the megabyte from another client while the rate is measured.
    std::atomic<bool> flooding{true};
    std::atomic<long> flooded{0};
    std::thread flood([&] {
        const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        std::string junk(4096, '\0');
        // Every datagram is the same 4096 bytes, i*37+11 wrapped to a char.
        for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 37 + 11);
        for (int i = 0; flooding; ++i) {
            // When the queue is full the send fails at once and the thread sleeps 1 ms instead of
            // spinning, and only bytes actually sent are counted. Yielding every 16 sends gives
            // the listener on the main thread time to run.
            if (sendTo(fd, socketPath, junk))
                flooded += static_cast<long>(junk.size());
            else
                std::this_thread::sleep_for(1ms);
            if (i % 16 == 0) std::this_thread::yield();
        }
        close(fd);
    });
    // Poses over 1.5 s, times 2/3, gives a per-second figure to compare with the baseline: 90
    // poses in 1.5 s become 60.
    const int during = posesWithin(listener, 1500ms) * 2 / 3;
    flooding = false;
    flood.join();
    EXPECT_GT(flooded.load(), 1'000'000L);
    // The rate may fall to 70 % of the baseline: with 50 before, at least 35 are needed during the
    // flood.
    EXPECT_GE(during, before * 7 / 10) << "before " << before << "/s, during " << during << "/s";
    EXPECT_EQ(latestYaw(listener), 40) << "recentered by a message that is no request";

    // center finds the running stream through the same XDG_RUNTIME_DIR override.
    const CliResult center = runCli({"center", "--port", tracker.path()}, env);
    EXPECT_EQ(center.exitCode, 0) << center.err;
    EXPECT_EQ(center.out, "recentered the stream on " + tracker.path() + "\n");
    EXPECT_EQ(latestYaw(listener), 0) << "vexlink center after the abuse";

    close(silent);
    close(client);
    stream.sendSignal(SIGINT);
    EXPECT_EQ(stream.finish(5s).exitCode, 0);
}
