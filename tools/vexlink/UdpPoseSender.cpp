/*
 * Sends pose datagrams over UDP to one resolved endpoint without waiting. Small helpers in the
 * unnamed namespace hide the Winsock and POSIX differences (socket type, opening, closing, error
 * text), so open, the destructor and send share one path. open resolves the host, tries IPv4
 * entries before the rest, keeps the first socket that opens and copies its address into the fixed
 * buffer. send passes that stored address to sendto on every call and keeps the reason when a
 * datagram is not sent whole.
 */
#include "UdpPoseSender.h"

#include <cerrno>
#include <cstring>
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>  // SIO_UDP_CONNRESET
#else
#include <sys/socket.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vexlink_cli {

namespace {

#if defined(_WIN32)
// Winsock: started once for the process, before the first socket; sockets are SOCKET values,
// made non-blocking with ioctlsocket, closed with closesocket.
bool startSockets() {
    // The static local runs WSAStartup at most once per process; a failed start is remembered too,
    // so every later open fails the same way.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
using Socket = SOCKET;
// address_ is a 128-byte buffer and fd_ an intptr_t, so the address and the SOCKET must both fit
// them.
static_assert(sizeof(sockaddr_storage) <= 128 && sizeof(SOCKET) <= sizeof(std::intptr_t));
Socket toSocket(std::intptr_t fd) { return static_cast<SOCKET>(fd); }
bool isOpen(std::intptr_t fd) { return toSocket(fd) != INVALID_SOCKET; }
int lastSocketError() { return WSAGetLastError(); }
std::string socketErrorText(int error) {
    char text[256] = "";
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    // FormatMessageA returns 0 when it finds no text; the empty reason then becomes "socket error
    // N".
    std::string reason(text, n);
    // Trailing CR, LF and periods are dropped so that the text reads well inside a longer message:
    // "...refused.\r\n" becomes "...refused".
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "socket error " + std::to_string(error) : reason;
}
SOCKET openSocket(const addrinfo* ai) {
    SOCKET s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
    u_long nonBlocking = 1;
    // A socket that cannot be made non-blocking is closed and counted as a failed open, so
    // lastSocketError then reports the ioctlsocket error.
    if (s != INVALID_SOCKET && ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    // Windows reports a port unreachable answer to an earlier datagram as a failure of a later
    // send; with no listener (yet, or any more) that is no failure here.
    BOOL reportUnreachable = FALSE;
    DWORD unused = 0;
    // The result is not checked: a socket on which this call fails is still used.
    WSAIoctl(s, SIO_UDP_CONNRESET, &reportUnreachable, sizeof reportUnreachable, nullptr, 0,
             &unused, nullptr, nullptr);
    return s;
}
void closeSocket(std::intptr_t fd) { closesocket(toSocket(fd)); }
#else
bool startSockets() { return true; }
using Socket = int;
static_assert(sizeof(sockaddr_storage) <= 128);
Socket toSocket(std::intptr_t fd) { return static_cast<int>(fd); }
bool isOpen(std::intptr_t fd) { return fd >= 0; }
int lastSocketError() { return errno; }
std::string socketErrorText(int error) { return std::strerror(error); }
int openSocket(const addrinfo* ai) {
    // Non-blocking and close-on-exec are set at creation; -1 with errno on failure.
    return socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
}
void closeSocket(std::intptr_t fd) { close(toSocket(fd)); }
#endif

}  // namespace

std::unique_ptr<UdpPoseSender> UdpPoseSender::open(const Endpoint& endpoint, std::string& error) {
    if (!startSockets()) {
        error = "cannot start the system's sockets";
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // The port is passed as digits, so no service-name lookup happens.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(endpoint.port);
    if (int rc = getaddrinfo(endpoint.host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = "cannot resolve '" + quotedHost(endpoint.host) + "': " + gai_strerror(rc);
        return nullptr;
    }
    std::unique_ptr<UdpPoseSender> sender(new UdpPoseSender());
    // A name with both kinds of address goes to IPv4 first: receivers commonly listen there.
    int lastErrno = 0;  // the system's error code of the last failed socket()
    for (bool ipv4Pass : {true, false}) {
        for (addrinfo* ai = found; ai != nullptr && !isOpen(sender->fd_); ai = ai->ai_next) {
            // Entries whose address would not fit address_ are skipped.
            if ((ai->ai_family == AF_INET) != ipv4Pass || ai->ai_addrlen > sizeof sender->address_)
                continue;
            const auto fd = openSocket(ai);
            if (!isOpen(fd)) {
                // Only the last failure's code is kept; when every entry was skipped, lastErrno
                // stays 0 and the message says "no usable address".
                lastErrno = lastSocketError();
                continue;
            }
            sender->fd_ = static_cast<std::intptr_t>(fd);
            std::memcpy(&sender->address_, ai->ai_addr, ai->ai_addrlen);
            sender->addressLength_ = static_cast<int>(ai->ai_addrlen);
        }
    }
    freeaddrinfo(found);
    if (!isOpen(sender->fd_)) {
        error = "cannot open a UDP socket for '" + quotedHost(endpoint.host) +
                "': " + (lastErrno ? socketErrorText(lastErrno) : "no usable address");
        return nullptr;
    }
    // An IPv6 address is written in brackets, as it is given: [::1]:4242.
    const bool ipv6 = endpoint.host.find(':') != std::string::npos;
    sender->destination_ = (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + service;
    return sender;
}

UdpPoseSender::~UdpPoseSender() {
    if (isOpen(fd_)) closeSocket(fd_);
}

bool UdpPoseSender::send(const std::uint8_t* bytes, std::size_t size) {
#if defined(_WIN32)
    // The socket is non-blocking; Windows has no SIGPIPE to suppress.
    const int sent = sendto(toSocket(fd_), reinterpret_cast<const char*>(bytes),
                            static_cast<int>(size), 0,
                            reinterpret_cast<const sockaddr*>(address_), addressLength_);
    const bool whole = sent == static_cast<int>(size);
#else
    ssize_t sent;
    // Retried when a signal interrupts the call; MSG_NOSIGNAL keeps a failed send from raising
    // SIGPIPE.
    do {
        sent = sendto(toSocket(fd_), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr*>(address_),
                      static_cast<socklen_t>(addressLength_));
    } while (sent < 0 && errno == EINTR);
    const bool whole = sent == static_cast<ssize_t>(size);
#endif
    // A negative result gives the system's error text, a short count "sent in part"; a later
    // successful send leaves lastError_ as it was.
    if (!whole) lastError_ = sent < 0 ? socketErrorText(lastSocketError()) : "sent in part";
    return whole;
}

}  // namespace vexlink_cli
