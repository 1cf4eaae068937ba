// A tiny HTTP server on 127.0.0.1 for download tests: it answers each connection with the bytes the
// test's handler gives for the request, or holds the connection without a word when the handler gives
// nothing; a slow server sends its answer a byte at a time with a pause after each. It runs on a thread
// of its own until it is destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TLoopbackHttpServer {
  public:
    /// Given the request head (request line and headers), the whole response, or nothing to stay silent.
    using THandler = std::function<std::optional<std::string>(const std::string& Request)>;

    /// Serves with Handler; with a BytePause, each byte of an answer is sent on its own and followed by
    /// that pause.
    explicit TLoopbackHttpServer(THandler Handler, std::chrono::milliseconds BytePause = {})
        : m_handler(std::move(Handler)), m_bytePause(BytePause) {
        m_listener = BoundSocket(m_port);
        if (::listen(m_listener, 16) != 0) throw std::runtime_error("listen failed");
        m_thread = std::thread([this] { Serve(); });
    }
    ~TLoopbackHttpServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
        for (int Fd : m_held)
            ::close(Fd);
    }
    TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
    TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

    std::uint16_t Port() const { return m_port; }
    /// "http://127.0.0.1:<port>" followed by Path.
    std::string Url(const std::string& Path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + Path;
    }
    /// The request lines received so far ("GET /updates.ini HTTP/1.1").
    std::vector<std::string> RequestLines() const {
        std::lock_guard Lock(m_mutex);
        return m_requestLines;
    }
    /// The bytes of answers sent so far.
    std::size_t BytesSent() const { return m_bytesSent; }

    /// A response with the status line "HTTP/1.1 <Status>", the body and its length, closing the connection.
    static std::string Response(const std::string& Status, const std::string& Body,
                                const std::string& ExtraHeaders = "") {
        return "HTTP/1.1 " + Status + "\r\nContent-Length: " + std::to_string(Body.size()) +
               "\r\nConnection: close\r\n" + ExtraHeaders + "\r\n" + Body;
    }

    /// A socket bound to a free port of 127.0.0.1 and not listening: connecting to it is refused.
    static int BoundSocket(std::uint16_t& Port) {
        const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Size = sizeof Address;
        if (Fd < 0 || ::bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
            ::getsockname(Fd, reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
            throw std::runtime_error("cannot bind a socket on 127.0.0.1");
        Port = ntohs(Address.sin_port);
        return Fd;
    }

  private:
    // Waits up to 20 milliseconds for Fd to become readable.
    static bool Readable(int Fd) {
        pollfd P{Fd, POLLIN, 0};
        return ::poll(&P, 1, 20) > 0;
    }

    // The pause after a byte of a slow answer, cut short when the server stops.
    void Pause() const {
        const auto End = std::chrono::steady_clock::now() + m_bytePause;
        while (!m_stop && std::chrono::steady_clock::now() < End)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    void Serve() {
        while (!m_stop) {
            if (!Readable(m_listener)) continue;
            const int Fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (Fd < 0) continue;
            std::string Request;
            char Chunk[4096];
            while (!m_stop && Request.find("\r\n\r\n") == std::string::npos) {
                if (!Readable(Fd)) continue;
                const ssize_t N = ::recv(Fd, Chunk, sizeof Chunk, 0);
                if (N <= 0) break;
                Request.append(Chunk, static_cast<std::size_t>(N));
            }
            {
                std::lock_guard Lock(m_mutex);
                m_requestLines.push_back(Request.substr(0, Request.find("\r\n")));
            }
            const std::optional<std::string> Answer = m_handler(Request);
            if (!Answer) {
                m_held.push_back(Fd);
                continue;
            }
            const std::size_t Piece = m_bytePause.count() > 0 ? 1 : Answer->size();
            for (std::size_t Sent = 0; Sent < Answer->size() && !m_stop;) {
                const ssize_t N =
                    ::send(Fd, Answer->data() + Sent, std::min(Piece, Answer->size() - Sent), MSG_NOSIGNAL);
                if (N <= 0) break;
                Sent += static_cast<std::size_t>(N);
                m_bytesSent += static_cast<std::size_t>(N);
                Pause();
            }
            ::shutdown(Fd, SHUT_WR);
            ::close(Fd);
        }
    }

    THandler m_handler;
    const std::chrono::milliseconds m_bytePause;
    std::atomic<std::size_t> m_bytesSent{0};
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requestLines;
    std::vector<int> m_held; // connections kept open without an answer, closed at the end
};
