// Recentering a running stream from outside: each stream listens on a datagram socket of its
// own, $XDG_RUNTIME_DIR/vexlink/stream-HASH.sock (HASH names the port as stream was given it),
// and `vexlink center` sends it "center"; the stream answers with its port. One implementation
// per system: ControlSocketPosix.cpp (Unix-domain sockets), ControlSocketWindows.cpp (a named
// pipe private to the user, served by a thread of the stream: see there).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexlink_cli {

class ControlSocket {
public:
    // Binds the stream's socket, replacing one a stream that ended left behind. Null with a
    // reason when there is no runtime folder or the socket cannot be made.
    static std::unique_ptr<ControlSocket> open(const std::string& port, std::string& error);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    // True when a recenter request came since the last call (it is answered at once). Never
    // waits.
    bool takeRecenterRequest();
    // A "pause" request, taken by takeRecenterRequest as it comes: toggle() is called and returns
    // the state it left the stream in ("tracking" or "held"), which the answer carries after the
    // port and a newline. Without one, pause requests go unanswered.
    void onPause(std::function<std::string()> toggle) { pause_ = std::move(toggle); }

private:
    ControlSocket() = default;
    int fd_ = -1;
    std::string path_;
    std::string port_;
    struct Server;  // the Windows pipe and its thread (ControlSocketWindows.cpp)
    std::shared_ptr<Server> server_;
    std::function<std::string()> pause_;
};

// Asks the streams of this user (only the one on port, when given) to recenter; the ports of
// those that answered. Sockets of streams that ended are removed. False with a reason when the
// request could not be made at all.
bool requestRecenter(const std::optional<std::string>& port, std::vector<std::string>& answered,
                     std::string& error);
// The same with "pause": each answer is "PORT\nSTATE".
bool requestPause(const std::optional<std::string>& port, std::vector<std::string>& answered,
                  std::string& error);

}  // namespace vexlink_cli
