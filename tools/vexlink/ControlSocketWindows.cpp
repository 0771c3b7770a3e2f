// Windows: each stream serves a named pipe of its own, \\.\pipe\vexlink-stream-SID-PORT (SID
// the user's, PORT the port's device name, COM3 whether the stream was given "COM3", "com3" or
// "\\.\COM3"). Only the user's own SID may open it, and no other computer. A client writes
// request lines and reads one answer line for each; `vexlink center` writes "center" and reads
// back the port as the stream was given it. A thread of the stream serves the pipe, so that
// requests are answered at once whatever the stream is waiting for.
#include "ControlSocket.h"

#include <windows.h>

#include <sddl.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vexlink_cli {

std::string pipePortName(const std::string& port);  // ControlPipeName.cpp

namespace {

constexpr char kPipeFolder[] = "\\\\.\\pipe\\";
constexpr DWORD kAnswerWaitMs = 500;  // what a client waits for each answer
constexpr DWORD kClientIdleMs = 2000;  // a client that says nothing for this long is let go
constexpr std::size_t kLongestRequest = 256;

// Closes a Win32 handle at the end of its scope.
struct Handle {
    HANDLE h = nullptr;
    explicit Handle(HANDLE handle = nullptr) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() {
        if (h) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

std::string systemMessage(DWORD code) { return "system error " + std::to_string(code); }

// The user this process runs as: the token's SID, and its text form ("S-1-5-21-...").
struct User {
    std::vector<unsigned char> sid;
    std::string text;
};

bool currentUser(User& user, std::string& error) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        error = "cannot read this program's user: " + systemMessage(GetLastError());
        return false;
    }
    Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        error = "cannot read this program's user: " + systemMessage(GetLastError());
        return false;
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) {
        error = "cannot read this program's user: " + systemMessage(GetLastError());
        return false;
    }
    user.text = text;
    LocalFree(text);
    const auto* bytes = static_cast<const unsigned char*>(sid);
    user.sid.assign(bytes, bytes + GetLengthSid(sid));
    return true;
}

std::string pipePrefix(const User& user) { return "vexlink-stream-" + user.text + "-"; }

std::string pipeName(const User& user, const std::string& port) {
    return pipePrefix(user) + pipePortName(port);
}

// Waits for overlapped I/O on handle: true with its byte count once it is done, false when it
// failed, when timeoutMs passed (INFINITE for none) or when stop was set; then the I/O is
// cancelled.
bool finish(HANDLE handle, OVERLAPPED& io, HANDLE stop, DWORD timeoutMs, DWORD& bytes) {
    const HANDLE events[] = {io.hEvent, stop};
    const DWORD woke = WaitForMultipleObjects(stop ? 2 : 1, events, FALSE, timeoutMs);
    if (woke != WAIT_OBJECT_0) CancelIo(handle);
    return GetOverlappedResult(handle, &io, &bytes, TRUE) && woke == WAIT_OBJECT_0;
}

// ReadFile and WriteFile on an overlapped handle, waited for as finish() does.
bool readSome(HANDLE h, char* buffer, DWORD n, HANDLE stop, DWORD timeoutMs, DWORD& got) {
    Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED io{};
    io.hEvent = event.h;
    got = 0;
    if (!event.h) return false;
    if (!ReadFile(h, buffer, n, nullptr, &io) && GetLastError() != ERROR_IO_PENDING) return false;
    return finish(h, io, stop, timeoutMs, got) && got > 0;
}

bool writeAll(HANDLE h, const std::string& text, HANDLE stop, DWORD timeoutMs) {
    Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED io{};
    io.hEvent = event.h;
    DWORD written = 0;
    if (!event.h) return false;
    if (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), nullptr, &io) &&
        GetLastError() != ERROR_IO_PENDING)
        return false;
    return finish(h, io, stop, timeoutMs, written) && written == text.size();
}

}  // namespace

// The pipe, the thread that serves it and what its requests have asked of the stream.
struct ControlSocket::Server {
    std::string port;  // as the stream was given it: the answer to "center"
    Handle pipe;
    Handle stop{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> recenter{false};
    std::thread thread;

    // The requests a stream takes, each with its answer line.
    struct Request {
        const char* text;
        std::string (*answer)(Server&);
    };
    static const Request kRequests[];

    std::string answer(const std::string& request);

    // One client after another: lines in, an answer line for each, until the client closes
    // the pipe, stays idle too long or sends a line too long for any request.
    void serve() {
        Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        if (!event.h) return;
        for (;;) {
            OVERLAPPED io{};
            io.hEvent = event.h;
            ResetEvent(event.h);
            DWORD unused = 0;
            if (!ConnectNamedPipe(pipe.h, &io)) {
                const DWORD code = GetLastError();
                if (code == ERROR_IO_PENDING) {
                    if (!finish(pipe.h, io, stop.h, INFINITE, unused)) {
                        if (WaitForSingleObject(stop.h, 0) == WAIT_OBJECT_0) return;
                        DisconnectNamedPipe(pipe.h);
                        continue;
                    }
                } else if (code != ERROR_PIPE_CONNECTED) {
                    // The pipe itself failed: look again a little later, unless stopped.
                    if (WaitForSingleObject(stop.h, 100) == WAIT_OBJECT_0) return;
                    DisconnectNamedPipe(pipe.h);
                    continue;
                }
            }
            serveClient();
            DisconnectNamedPipe(pipe.h);
            if (WaitForSingleObject(stop.h, 0) == WAIT_OBJECT_0) return;
        }
    }

    void serveClient() {
        std::string line;
        char buffer[128];
        DWORD got = 0;
        while (readSome(pipe.h, buffer, sizeof buffer, stop.h, kClientIdleMs, got)) {
            for (DWORD i = 0; i < got; ++i) {
                if (buffer[i] == '\r') continue;
                if (buffer[i] != '\n') {
                    line += buffer[i];
                    if (line.size() > kLongestRequest) {
                        writeAll(pipe.h, "request too long\n", stop.h, kAnswerWaitMs);
                        return;
                    }
                    continue;
                }
                if (!writeAll(pipe.h, answer(line) + "\n", stop.h, kAnswerWaitMs)) return;
                line.clear();
            }
        }
    }
};

// A new request is one more line here (and one more word for the stream to act on).
const ControlSocket::Server::Request ControlSocket::Server::kRequests[] = {
    {"center", [](Server& s) { s.recenter = true; return s.port; }},
};

std::string ControlSocket::Server::answer(const std::string& request) {
    for (const Request& r : kRequests)
        if (request == r.text) return r.answer(*this);
    return "unknown request: " + request;
}

std::unique_ptr<ControlSocket> ControlSocket::open(const std::string& port, std::string& error) {
    User user;
    if (!currentUser(user, error)) return nullptr;
    // A security descriptor whose list admits the user alone, with every right on the pipe.
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + static_cast<DWORD>(user.sid.size());
    std::vector<unsigned char> aclBuffer(aclSize);
    auto* acl = reinterpret_cast<PACL>(aclBuffer.data());
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, user.sid.data()) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
        error = "cannot make the control pipe's access list: " + systemMessage(GetLastError());
        return nullptr;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    const std::string name = kPipeFolder + pipeName(user, port);
    // FILE_FLAG_FIRST_PIPE_INSTANCE: a pipe of that name made by anyone else first is refused,
    // not joined.
    const HANDLE pipe = CreateNamedPipeA(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 512, 512,
        0, &attributes);
    if (pipe == INVALID_HANDLE_VALUE) {
        error = "cannot make the control pipe " + name + ": " + systemMessage(GetLastError());
        return nullptr;
    }
    auto server = std::make_shared<Server>();
    server->port = port;
    server->pipe.h = pipe;
    if (!server->stop.h) {
        error = "cannot make the control pipe's event: " + systemMessage(GetLastError());
        return nullptr;
    }
    server->thread = std::thread([s = server.get()] { s->serve(); });
    std::unique_ptr<ControlSocket> control(new ControlSocket());
    control->port_ = port;
    control->path_ = name;
    control->server_ = std::move(server);
    return control;
}

ControlSocket::~ControlSocket() {
    if (server_) {
        SetEvent(server_->stop.h);
        if (server_->thread.joinable()) server_->thread.join();
    }
}

bool ControlSocket::takeRecenterRequest() { return server_ && server_->recenter.exchange(false); }

namespace {

// Sends request to the stream behind the pipe; its answer line, or false when no stream answers
// there in time.
bool ask(const std::string& pipe, const std::string& request, std::string& answer) {
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 2; ++attempt) {
        h = CreateFileA(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_OVERLAPPED, nullptr);
        // Another client is being served: wait for the pipe, once.
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY ||
            !WaitNamedPipeA(pipe.c_str(), kAnswerWaitMs))
            break;
    }
    if (h == INVALID_HANDLE_VALUE) return false;
    Handle owned(h);
    if (!writeAll(h, request + "\n", nullptr, kAnswerWaitMs)) return false;
    answer.clear();
    char buffer[512];
    DWORD got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            !readSome(h, buffer, sizeof buffer, nullptr, static_cast<DWORD>(left.count()), got))
            return false;
        answer.append(buffer, got);
        if (const auto end = answer.find('\n'); end != std::string::npos) {
            answer.resize(end);
            return true;
        }
        if (answer.size() > 4096) return false;
    }
}

// The names of this user's streams' pipes, from the system's list of pipes. Where there is no
// such list (Wine keeps none), the names of pipes of streams on COM1 to COM255; a stream on a port of
// another name is then reached by its port only.
std::vector<std::string> streamPipes(const User& user) {
    std::vector<std::string> pipes;
    const std::string prefix = pipePrefix(user);
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((std::string(kPipeFolder) + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name.rfind(prefix, 0) == 0) pipes.push_back(kPipeFolder + name);
        } while (FindNextFileA(find, &entry));
        FindClose(find);
        return pipes;
    }
    for (int n = 1; n <= 255; ++n)  // a name no stream serves fails to open at once
        pipes.push_back(kPipeFolder + pipeName(user, "COM" + std::to_string(n)));
    return pipes;
}

}  // namespace

bool requestRecenter(const std::optional<std::string>& port, std::vector<std::string>& answered,
                     std::string& error) {
    User user;
    if (!currentUser(user, error)) return false;
    const std::vector<std::string> pipes =
        port ? std::vector<std::string>{kPipeFolder + pipeName(user, *port)} : streamPipes(user);
    for (const std::string& pipe : pipes) {
        std::string answer;
        if (ask(pipe, "center", answer)) answered.push_back(answer);
    }
    return true;
}

bool requestPause(const std::optional<std::string>&, std::vector<std::string>&,
                  std::string& error) {
    error = "pausing from another program is not available on Windows";
    return false;
}

}  // namespace vexlink_cli
