#include "ControlSocket.h"
#include "ControlRequest.h"

#include <vexlink/Ports.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vexlink_cli {

namespace {

using vexlink::escapeText;

constexpr auto kAnswerWait = std::chrono::milliseconds(500);
// Messages taken per call at most, so that a flood of them cannot hold up the stream's loop;
// what is left waits for the next call.
constexpr int kMessagesPerTake = 64;

// $XDG_RUNTIME_DIR/vexlink, made (mode 0700) when asked; empty with a reason when unset, or
// when the folder is not a private folder of this user (no one else may place sockets there).
std::string runtimeFolder(bool make, std::string& error) {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (base == nullptr || base[0] != '/') {
        error = "XDG_RUNTIME_DIR is not set, so streams have no control socket";
        return {};
    }
    std::string folder = std::string(base) + "/vexlink";
    if (make && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + escapeText(folder) + ": " + std::strerror(errno);
        return {};
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0 &&
        (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)) {
        error = escapeText(folder) + " is not a folder of yours alone (mode 0700): not used";
        return {};
    }
    return folder;
}

// Senders' credentials come with every message received on fd.
bool passCredentials(int fd) {
    const int on = 1;
    return setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
}

// One message from a process of this user: its length, or -1 when nothing more is queued.
// Messages of other users, without credentials or longer than `size` are dropped (-2).
ssize_t receiveOwn(int fd, char* buffer, std::size_t size, sockaddr_un& from,
                   socklen_t& fromLength) {
    iovec data{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    fromLength = message.msg_namelen;
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return -2;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
        ucred sender{};
        std::memcpy(&sender, CMSG_DATA(c), sizeof sender);
        return sender.uid == getuid() ? n : -2;
    }
    return -2;
}

// The socket's name for a port: FNV-1a of the name, so that any device path fits.
std::string socketName(const std::string& port) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : port) hash = (hash ^ c) * 1099511628211ull;
    char text[40];
    std::snprintf(text, sizeof text, "stream-%016llx.sock", static_cast<unsigned long long>(hash));
    return text;
}

bool toAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::unique_ptr<ControlSocket> ControlSocket::open(const std::string& port, std::string& error) {
    const std::string folder = runtimeFolder(true, error);
    if (folder.empty()) return nullptr;
    const std::string path = folder + "/" + socketName(port);
    sockaddr_un address;
    if (!toAddress(path, address)) {
        error = "the control socket's path is too long: " + escapeText(path);
        return nullptr;
    }
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || !passCredentials(fd)) {
        error = std::string("cannot make the control socket: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    unlink(path.c_str());  // left by a stream on this port that ended without removing it
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0) {
        error = "cannot bind " + escapeText(path) + ": " + std::strerror(errno);
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }
    std::unique_ptr<ControlSocket> control(new ControlSocket());
    control->fd_ = fd;
    control->path_ = path;
    control->port_ = port;
    return control;
}

ControlSocket::~ControlSocket() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(path_.c_str());
    }
}

bool ControlSocket::takeRecenterRequest() {
    bool requested = false;
    for (int taken = 0; taken < kMessagesPerTake; ++taken) {
        // One byte beyond the longest request, so that a longer message comes truncated.
        char buffer[kControlRequestMax + 1];
        sockaddr_un from{};
        socklen_t fromLength = 0;
        const ssize_t n = receiveOwn(fd_, buffer, sizeof buffer, from, fromLength);
        if (n == -1) break;  // nothing more queued
        if (n < 0) continue;
        std::string answer = port_;
        switch (parseControlRequest({buffer, static_cast<std::size_t>(n)})) {
        case ControlRequest::Center: requested = true; break;
        case ControlRequest::Pause:
            if (!pause_) continue;
            answer += "\n" + pause_();
            break;
        case ControlRequest::None: continue;
        }
        if (fromLength > sizeof(sa_family_t)) {
            sendto(fd_, answer.data(), answer.size(), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr*>(&from), fromLength);
        }
    }
    return requested;
}

namespace {

bool request(std::string_view what, const std::optional<std::string>& port,
             std::vector<std::string>& answered, std::string& error) {
    const std::string folder = runtimeFolder(false, error);
    if (folder.empty()) return false;
    std::vector<std::string> sockets;
    if (port) {
        sockets.push_back(folder + "/" + socketName(*port));
    } else if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind("stream-", 0) == 0 && name.size() > 5 &&
                name.compare(name.size() - 5, 5, ".sock") == 0)
                sockets.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !passCredentials(fd)) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // An address of our own (autobind, abstract), so that the streams can answer.
    sockaddr_un self{};
    self.sun_family = AF_UNIX;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&self), sizeof(sa_family_t)) != 0) {
        error = std::string("cannot bind a socket: ") + std::strerror(errno);
        close(fd);
        return false;
    }
    int asked = 0;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    for (const std::string& path : sockets) {
        sockaddr_un address;
        if (!toAddress(path, address)) continue;
        // Never blocks: a stream whose queue another client has filled is tried again until
        // the answer's time is up.
        ssize_t sent;
        while ((sent = sendto(fd, what.data(), what.size(), MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr*>(&address), sizeof address)) < 0 &&
               (errno == EAGAIN || errno == EINTR) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (sent < 0) {
            if (errno == ECONNREFUSED) unlink(path.c_str());  // its stream has ended
            continue;
        }
        ++asked;
    }
    while (static_cast<int>(answered.size()) < asked) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        sockaddr_un from{};
        socklen_t fromLength = 0;
        const ssize_t n = receiveOwn(fd, buffer, sizeof buffer, from, fromLength);
        // As sent: the callers escape what they print (a pause answer is split at its newline).
        if (n > 0) answered.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

}  // namespace

bool requestRecenter(const std::optional<std::string>& port, std::vector<std::string>& answered,
                     std::string& error) {
    return request(kCenterRequest, port, answered, error);
}

bool requestPause(const std::optional<std::string>& port, std::vector<std::string>& answered,
                  std::string& error) {
    return request(kPauseRequest, port, answered, error);
}

}  // namespace vexlink_cli
