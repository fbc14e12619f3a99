/*
 * Implements a small HTTP/1.0 client on non-blocking loopback sockets. Each public call makes its
 * own Deadline from its millisecond budget, and every wait goes through select with what is left
 * of it, so no call waits past its deadline. NewSocket makes the socket and ConnectTo sorts a
 * connect attempt into accepted, refused or no answer. LoopbackGet chains ConnectLoopback, SendAll
 * and ReceiveUntil, giving each what remains of one shared deadline, then splits the status and
 * body out of the answer. Winsock must have been started, as a WinsockUser does, before any of
 * these calls.
 */
#include "harness/loopback_http.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <utility>

#include "harness/deadline.h"

namespace kv::test {
namespace {

// Waits until the socket can be read (or written) or the deadline passes.
bool WaitReady(SOCKET s, bool forWrite, const Deadline& deadline) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    fd_set errors;
    FD_ZERO(&errors);
    FD_SET(s, &errors);
    const DWORD ms = deadline.RemainingMs();
    // The remaining milliseconds are split into seconds and microseconds, so 2500 ms gives {2,
    // 500000}.
    timeval tv{LONG(ms / 1000), LONG((ms % 1000) * 1000)};
    // Winsock ignores select's first argument. A timeout (n == 0) gives false, and so does a
    // socket that shows only in the error set.
    const int n = select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, &errors, &tv);
    return n > 0 && FD_ISSET(s, &set);
}

enum class ConnectResult { Accepted, Refused, NoAnswer };

// Connects the non-blocking socket s to 127.0.0.1:port by the deadline.
ConnectResult ConnectTo(SOCKET s, unsigned short port, const Deadline& deadline) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A non-blocking connect normally returns at once with WSAEWOULDBLOCK, and then the select
    // below decides; an immediate success or refusal is final.
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return ConnectResult::Accepted;
    const int started = WSAGetLastError();
    if (started == WSAECONNREFUSED) return ConnectResult::Refused;
    if (started != WSAEWOULDBLOCK) return ConnectResult::NoAnswer;
    // A connection that was made shows as writable, one that failed as an
    // exception.
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(s, &failed);
    const DWORD ms = deadline.RemainingMs();
    timeval tv{LONG(ms / 1000), LONG((ms % 1000) * 1000)};
    if (select(0, nullptr, &writable, &failed, &tv) <= 0) return ConnectResult::NoAnswer;
    int error = 0;
    int size = sizeof error;
    // SO_ERROR holds the outcome of the pending connect. LoopbackRefuses relies on WSAECONNREFUSED
    // showing here to tell a closed port from a slow listener.
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) return ConnectResult::NoAnswer;
    if (error == 0 && FD_ISSET(s, &writable)) return ConnectResult::Accepted;
    return error == WSAECONNREFUSED ? ConnectResult::Refused : ConnectResult::NoAnswer;
}

// A socket for ConnectTo: non-blocking, not inherited by child processes.
Socket NewSocket() {
    Socket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s) return s;
    // Child processes the tests start get no copy of this socket.
    SetHandleInformation(reinterpret_cast<HANDLE>(s.get()), HANDLE_FLAG_INHERIT, 0);
    u_long nonBlocking = 1;
    // In blocking mode connect, send and recv could wait without bound and ignore the deadline.
    if (ioctlsocket(s.get(), FIONBIO, &nonBlocking) != 0) return Socket();
    return s;
}

}  // namespace

WinsockUser::WinsockUser() {
    WSADATA data;
    // The destructor calls WSACleanup only when this start succeeded.
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockUser::~WinsockUser() {
    if (started_) WSACleanup();
}

Socket::Socket(Socket&& o) noexcept : s_(std::exchange(o.s_, INVALID_SOCKET)) {}

Socket& Socket::operator=(Socket&& o) noexcept {
    if (this != &o) {
        close();
        // The source is left invalid, so its destructor closes nothing.
        s_ = std::exchange(o.s_, INVALID_SOCKET);
    }
    return *this;
}

bool Socket::close() {
    // An empty socket counts as closed. The handle is cleared whether or not closesocket
    // succeeded, so it is never closed twice.
    const bool ok = s_ == INVALID_SOCKET || closesocket(s_) == 0;
    s_ = INVALID_SOCKET;
    return ok;
}

Socket ConnectLoopback(unsigned short port, unsigned deadline_ms) {
    const Deadline deadline(deadline_ms);
    Socket s = NewSocket();
    // A failed or late connection gives an empty Socket; the one from NewSocket is closed as it
    // goes out of scope.
    if (!s || ConnectTo(s.get(), port, deadline) != ConnectResult::Accepted) return Socket();
    return s;
}

bool LoopbackRefuses(unsigned short port, unsigned deadline_ms) {
    const Deadline deadline(deadline_ms);
    const Socket s = NewSocket();
    // NoAnswer, a timeout included, gives false, so a port counts as free only after an explicit
    // refusal.
    return s && ConnectTo(s.get(), port, deadline) == ConnectResult::Refused;
}

bool SendAll(const Socket& s, const std::string& bytes, unsigned deadline_ms) {
    const Deadline deadline(deadline_ms);
    size_t done = 0;
    while (done < bytes.size()) {
        if (!WaitReady(s.get(), true, deadline)) return false;
        // send may take only part of the rest. done grows by what it took, and the loop waits for
        // room again.
        const int n = send(s.get(), bytes.data() + done, int(bytes.size() - done), 0);
        if (n == SOCKET_ERROR) {
            // WSAEWOULDBLOCK just loops back to WaitReady, which still keeps to the deadline.
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool ReceiveUntil(const Socket& s, const std::string& until, unsigned deadline_ms, std::string& received) {
    const Deadline deadline(deadline_ms);
    char buf[4096];
    for (;;) {
        // This is checked before each wait, so text already in received, for example from an
        // earlier call, can satisfy until without reading more.
        if (!until.empty() && received.find(until) != std::string::npos) return true;
        if (!WaitReady(s.get(), false, deadline)) return false;
        const int n = recv(s.get(), buf, sizeof buf, 0);
        // n == 0 is an orderly close by the peer. That is success only when reading until the
        // close was asked for.
        if (n == 0) return until.empty();
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return false;
        }
        received.append(buf, size_t(n));
    }
}

bool LoopbackGet(unsigned short port, const std::string& target, unsigned deadline_ms, int& status,
                 std::string& body) {
    const Deadline deadline(deadline_ms);
    // All three steps share this one deadline, and each gets what is left of it.
    const Socket s = ConnectLoopback(port, deadline.RemainingMs());
    std::string answer;
    // HTTP/1.0 without keep-alive lets the server close after its answer, and that close is what
    // ReceiveUntil waits for when until is empty.
    if (!s || !SendAll(s, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", deadline.RemainingMs()) ||
        !ReceiveUntil(s, std::string(), deadline.RemainingMs(), answer)) {
        return false;
    }
    // "HTTP/1.x NNN reason" CR LF headers CR LF CR LF body
    const size_t headEnd = answer.find("\r\n\r\n");
    if (answer.compare(0, 5, "HTTP/") != 0 || headEnd == std::string::npos) return false;
    const size_t space = answer.find(' ');
    if (space == std::string::npos || space > headEnd) return false;
    // The status code follows the first space. For "HTTP/1.0 404 Not Found", atoi reads 404 and
    // stops at the next space; a code that is not a number gives 0 and a false result.
    status = std::atoi(answer.c_str() + space + 1);
    // The body is everything after the blank line that ends the headers: "HTTP/1.0 200
    // OK\r\n\r\nhi" gives the body "hi".
    body = answer.substr(headEnd + 4);
    return status > 0;
}

std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            // Each byte becomes its high and low nibble as two uppercase hex digits, so a space
            // (0x20) becomes "%20".
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

}  // namespace kv::test
