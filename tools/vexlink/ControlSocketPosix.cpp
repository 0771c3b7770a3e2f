#include "ControlSocket.h"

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
#include <unistd.h>

namespace vexlink_cli {

namespace {

constexpr char kRequest[] = "center";
constexpr char kPauseRequest[] = "pause";
constexpr auto kAnswerWait = std::chrono::milliseconds(500);

// $XDG_RUNTIME_DIR/vexlink, made (mode 0700) when asked; empty with a reason when unset.
std::string runtimeFolder(bool make, std::string& error) {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (base == nullptr || base[0] != '/') {
        error = "XDG_RUNTIME_DIR is not set, so streams have no control socket";
        return {};
    }
    std::string folder = std::string(base) + "/vexlink";
    if (make && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return {};
    }
    return folder;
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
        error = "the control socket's path is too long: " + path;
        return nullptr;
    }
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot make the control socket: ") + std::strerror(errno);
        return nullptr;
    }
    unlink(path.c_str());  // left by a stream on this port that ended without removing it
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot bind " + path + ": " + std::strerror(errno);
        close(fd);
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
    for (;;) {
        char buffer[32];
        sockaddr_un from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR) continue;
            return requested;  // EAGAIN: nothing more queued
        }
        const std::string request(buffer, static_cast<std::size_t>(n));
        std::string answer = port_;
        if (request == kPauseRequest && pause_) {
            answer += "\n" + pause_();
        } else if (request == kRequest) {
            requested = true;
        } else {
            continue;
        }
        if (fromLength > sizeof(sa_family_t)) {
            sendto(fd_, answer.data(), answer.size(), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr*>(&from), fromLength);
        }
    }
}

namespace {

bool request(const char* what, const std::optional<std::string>& port,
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
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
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
    for (const std::string& path : sockets) {
        sockaddr_un address;
        if (!toAddress(path, address)) continue;
        if (sendto(fd, what, std::strlen(what), 0,
                   reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
            if (errno == ECONNREFUSED) unlink(path.c_str());  // its stream has ended
            continue;
        }
        ++asked;
    }
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    while (static_cast<int>(answered.size()) < asked) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) answered.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

}  // namespace

bool requestRecenter(const std::optional<std::string>& port, std::vector<std::string>& answered,
                     std::string& error) {
    return request(kRequest, port, answered, error);
}

bool requestPause(const std::optional<std::string>& port, std::vector<std::string>& answered,
                  std::string& error) {
    return request(kPauseRequest, port, answered, error);
}

}  // namespace vexlink_cli
