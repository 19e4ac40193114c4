// A small HTTP server on 127.0.0.1 for the download tests. It runs on the test's own thread and
// answers while the client under test processes messages.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <string>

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

}  // namespace vesk::test
