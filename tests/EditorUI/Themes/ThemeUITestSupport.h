/*
 * Gives the theme tests a fixed light or dark state, a sample theme and a local replacement for
 * the network. A test sets routes on the server and hands the network manager to the code under
 * test; requests for other hosts are turned to the server, which looks up the path and records
 * host and path. The server works from socket signals on the test's own thread, so a test has to
 * process events before a request can be answered.
 */
#pragma once

#include "EditorEngine/Themes/ColorScheme.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace ThemeUITesting {

// Fixes the application's light or dark state for one test.
class FixedColorScheme {
public:
    explicit FixedColorScheme(EditorEngine::ColorScheme scheme) { set(scheme); }
    // The provider is application-wide, so two of these must not overlap: the first to go clears
    // it for both.
    ~FixedColorScheme() { EditorEngine::ApplicationColorScheme::setProvider(nullptr); }
    void set(EditorEngine::ColorScheme scheme)
    {
        EditorEngine::ApplicationColorScheme::setProvider([scheme] { return scheme; });
    }
};

inline const QByteArray themeJson = R"({"name": "Night Owl", "type": "dark",
    "colors": {"editor.background": "#011627", "editor.foreground": "#d6deeb"},
    "tokenColors": [{"scope": "keyword", "settings": {"foreground": "#c792ea"}}]})";

// A loopback HTTP server: each path answers with a fixed response; a path marked held waits until
// released. It records the paths asked for with their Host headers.
class LoopbackHttpServer {
public:
    // Tests fill this by position, as in { 200, body, {}, -1, true }, so the order of the fields
    // matters.
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QByteArray> headers;
        // Announce this length instead of the body's and keep the connection open.
        qint64 announcedLength = -1;
        bool held = false;
    };

    LoopbackHttpServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One newConnection signal can cover several waiting sockets, hence the loop.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }

    void route(const QByteArray& path, Response response) { routes_.insert(path, std::move(response)); }
    QUrl url(const QByteArray& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()) + QString::fromLatin1(path));
    }
    quint16 port() const { return server_.serverPort(); }
    const QList<QByteArray>& requests() const { return requests_; }
    bool hasHeldRequest() const { return !held_.isEmpty(); }
    void releaseHeld()
    {
        for (auto& [socket, response] : held_) {
            // The socket may have been destroyed while its request was held; the QPointer is then
            // null and the response is dropped.
            if (socket)
                respond(socket, response);
        }
        held_.clear();
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        // A request may arrive in pieces, so bytes gather per socket until the blank line that
        // ends the headers. A request body is not looked at.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QByteArray path = lines.value(0).split(' ').value(1);
        QByteArray host;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("host:"))
                host = line.mid(5).trimmed();
        }
        requests_.append(host + path);
        buffers_.remove(socket);
        // The path is matched whole, query included, so a route set without a query answers 404 to
        // a link that still has one.
        Response response = routes_.value(path, Response { 404, "missing" });
        if (response.held) {
            response.held = false;
            held_.append({ QPointer<QTcpSocket>(socket), response });
            return;
        }
        respond(socket, response);
    }

    static void respond(QTcpSocket* socket, const Response& response)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
        for (const QByteArray& header : response.headers)
            head += header + "\r\n";
        const qint64 length = response.announcedLength >= 0 ? response.announcedLength : response.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        // With an announced length the connection stays open and the client has to act on the
        // header alone; otherwise the socket closes once the bytes are written.
        if (response.announcedLength < 0)
            head += "Connection: close\r\n";
        socket->write(head + "\r\n" + response.body);
        if (response.announcedLength < 0)
            socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QByteArray, Response> routes_;
    QList<QByteArray> requests_;
    QList<std::pair<QPointer<QTcpSocket>, Response>> held_;
};

// Sends requests for the given hosts to the loopback server instead, over plain HTTP, keeping the
// Host header, so links on real hosts can be followed without the network.
class LoopbackNetworkAccessManager : public QNetworkAccessManager {
public:
    explicit LoopbackNetworkAccessManager(quint16 port) : port_(port) { }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkRequest local = request;
        QUrl url = request.url();
        // Addresses already on the loopback keep their own port, which lets a test aim at a port
        // other than the server's.
        if (url.host() != QLatin1String("127.0.0.1")) {
            // The host has to be saved before the URL is rewritten, as this header is the server's
            // only trace of where the request was meant to go.
            local.setRawHeader("Host", url.host().toUtf8());
            url.setScheme(QStringLiteral("http"));
            url.setHost(QStringLiteral("127.0.0.1"));
            url.setPort(port_);
            local.setUrl(url);
        }
        return QNetworkAccessManager::createRequest(operation, local, data);
    }

private:
    quint16 port_;
};

} // namespace ThemeUITesting
