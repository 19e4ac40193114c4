// A small HTTP server on 127.0.0.1 for the download tests. It runs on the test's own thread and
// answers while the client under test processes messages.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vesk::test {

class ScenarioHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string extraHeaders;  // each line with its CR LF
        bool never = false;        // read the request and never answer
    };

    ScenarioHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
    }

    void Set(const std::string& path, Reply reply) { replies_[path] = std::move(reply); }
    // Runs once, while the first request to path is being answered (inside the client's wait).
    void OnRequest(std::function<void()> hook) { hook_ = std::move(hook); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    int Requests() const { return requests_; }

private:
    void Accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Serve(QTcpSocket* socket) {
        std::string& request = pending_[socket];
        request += socket->readAll().toStdString();
        size_t end = request.find("\r\n\r\n");
        if (end == std::string::npos) return;
        size_t sp1 = request.find(' ');
        size_t sp2 = request.find(' ', sp1 + 1);
        std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
        pending_.erase(socket);
        ++requests_;
        if (hook_) {
            auto hook = std::move(hook_);
            hook_ = nullptr;
            hook();
        }
        auto it = replies_.find(path);
        Reply reply = it == replies_.end() ? Reply{404, "not found", "", false} : it->second;
        if (reply.never) return;
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                           " X\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" +
                           reply.extraHeaders + "\r\n";
        socket->write(QByteArray::fromStdString(head + reply.body));
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<std::string, Reply> replies_;
    std::map<QTcpSocket*, std::string> pending_;
    std::function<void()> hook_;
    int requests_ = 0;
};

// A server on a thread of its own for replies that the test thread could not feed while the
// client under test holds it: bodies sent as fast as the client takes them, or at a pace of the
// server's own. Sends block, so the server itself holds no more than one piece. Each connection
// gets the same reply: the head as given, then whatever the body writer sends.
class StreamingHttpServer {
public:
    // Sends bytes to the client; false once the client is gone or the server stops.
    using Send = std::function<bool(std::string_view)>;
    // Waits ms milliseconds of the server's pace; false when the server stops meanwhile.
    using Pause = std::function<bool(int ms)>;
    using BodyWriter = std::function<void(const Send&, const Pause&)>;

    StreamingHttpServer(std::string head, BodyWriter body) : head_(std::move(head)), body_(std::move(body)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~StreamingHttpServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    StreamingHttpServer(const StreamingHttpServer&) = delete;
    StreamingHttpServer& operator=(const StreamingHttpServer&) = delete;

    bool Listening() const { return port_ != 0; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Bytes after the head (chunk framing included) that the client has taken, over all connections.
    size_t BodyBytesSent() const { return sent_; }

    // The head of a reply with no announced length, its body in chunks.
    static std::string ChunkedHead() {
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    }
    // The head of a reply whose body ends where the server closes the connection.
    static std::string CloseDelimitedHead() { return "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n"; }
    static std::string LengthHead(size_t length) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    }
    static std::string Chunk(std::string_view bytes) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
        return size + std::string(bytes) + "\r\n";
    }

private:
    bool Stopping() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
    }

    void Run() {
        while (!Stopping()) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            Serve(client);
            close(client);
        }
    }

    void Serve(int client) {
        // A send that cannot go on for a moment looks at the stop flag again.
        timeval tick{0, 50000};
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &tick, sizeof tick);
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n == 0 || Stopping()) return;
            if (n > 0) request.append(buf, static_cast<size_t>(n));
        }
        bool inBody = false;
        const Send send = [&](std::string_view bytes) {
            size_t done = 0;
            while (done < bytes.size()) {
                if (Stopping()) return false;
                const ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
                if (inBody) sent_ += static_cast<size_t>(n);
            }
            return true;
        };
        const Pause pause = [this](int ms) {
            std::unique_lock<std::mutex> lock(mutex_);
            return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
        };
        if (!send(head_)) return;
        inBody = true;
        body_(send, pause);
        shutdown(client, SHUT_WR);
    }

    std::string head_;
    BodyWriter body_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<size_t> sent_{0};
};

}  // namespace vesk::test
