#pragma once
// A minimal HTTP/1.0 client over Winsock for talking to the test server's
// control port on 127.0.0.1 (see http_server.h). Not WinINet: the test
// programs must be free to load and unload that library themselves.
#include <winsock2.h>

#include <string>

namespace kv::test {

// Winsock started for the owner's lifetime (WSAStartup/WSACleanup).
class WinsockUser {
public:
    WinsockUser();
    ~WinsockUser();
    WinsockUser(const WinsockUser&) = delete;
    WinsockUser& operator=(const WinsockUser&) = delete;
    bool Started() const { return started_; }

private:
    bool started_ = false;
};

// A socket, closed on destruction; not inherited by child processes.
class Socket {
public:
    Socket() = default;
    explicit Socket(SOCKET s) : s_(s) {}
    ~Socket() { close(); }
    Socket(Socket&& o) noexcept;
    Socket& operator=(Socket&& o) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    SOCKET get() const { return s_; }
    explicit operator bool() const { return s_ != INVALID_SOCKET; }
    bool close();

private:
    SOCKET s_ = INVALID_SOCKET;
};

// A TCP connection to 127.0.0.1:port made by the deadline; an empty
// socket when refused or late.
Socket ConnectLoopback(unsigned short port, unsigned deadline_ms);

// True when nothing listens on 127.0.0.1:port any more: the connection is
// refused by the deadline. A listener too busy to accept in time still
// counts as there.
bool LoopbackRefuses(unsigned short port, unsigned deadline_ms);

// Sends all bytes, or false by the deadline.
bool SendAll(const Socket& s, const std::string& bytes, unsigned deadline_ms);

// Receives until `until` has arrived (or, with an empty `until`, until
// the peer closes); false when the deadline passes first or the
// connection fails before that.
bool ReceiveUntil(const Socket& s, const std::string& until, unsigned deadline_ms, std::string& received);

// "GET target HTTP/1.0" to 127.0.0.1:port and the whole answer: true with
// the status code and body when one arrived by the deadline.
bool LoopbackGet(unsigned short port, const std::string& target, unsigned deadline_ms, int& status,
                 std::string& body);

// Percent-encodes every byte but letters, digits and "-._~" (a query
// value).
std::string UrlEncode(const std::string& text);

}  // namespace kv::test
