// The telemetry client against a loopback receiver: silent until the user opts in with an
// endpoint, then batches of events with their name, properties and time and nothing that names
// the user or the machine; opting out stops it and drops what was pending.
#include "../../EventLoopTestSupport.h"
#include "Kavrello/App/KavrelloTelemetryClient.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

namespace Keys = Settings::SettingsKeys;

// Takes one HTTP request at a time and keeps its body.
struct Receiver {
    QTcpServer server;
    QList<QByteArray> bodies;
    // What has arrived of the current request. It is shared by all connections and emptied once a
    // request is complete, which relies on requests coming one after another.
    QByteArray buffer;

    Receiver()
    {
        // No port is named, so the system picks a free one and address() reads it back; two
        // receivers can then run side by side.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                buffer += socket->readAll();
                // A request may arrive in several pieces. Until the blank line after the headers
                // is there, the handler returns and the next readyRead adds to the buffer.
                const qsizetype end = buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Header names may come in any case, so the head is lowered before the search; the
                // body is cut from the untouched buffer.
                const QByteArray head = buffer.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                // 15 is the length of "content-length:". From "content-length: 42" the rest of the
                // line is " 42", which trims to 42.
                const int length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a length
                // of 42, the body is whole at 146 bytes.
                if (buffer.size() < end + 4 + length)
                    return;
                bodies.append(buffer.mid(end + 4, length));
                buffer.clear();
                // Closing after each answer makes the next batch open a connection of its own.
                // disconnectFromHost() still writes out the pending answer first.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/batch").arg(server.serverPort()); }
};

// The order of the fields matters: the settings file lies in folder and client holds a pointer to
// settings, so each is made before its user and destroyed after it.
struct Client {
    QTemporaryDir folder;
    Settings::SettingsStore settings { folder.filePath(QStringLiteral("settings.json")) };
    // The clock stands still at a time with milliseconds, so the exact time text of an event can
    // be expected.
    KavrelloTelemetryClient client { { &settings, std::chrono::milliseconds(60000),
        [] { return QDateTime(QDate(2026, 12, 15), QTime(12, 0, 1, 250), Qt::UTC); } } };

    // Goes through the settings' own capture function, as the program's code would, and never
    // calls the client directly; the client's pending count shows whether the event reached it.
    void capture(const char* event, QVariantMap properties = {}) { Settings::captureTelemetryEvent(QString::fromLatin1(event), properties, settings); }
};

TEST(KavrelloTelemetryClient, SendsNothingUntilTheUserOptsInWithAnAcceptableEndpoint)
{
    Client c;
    EXPECT_FALSE(c.client.isSending()) << "opted out when nothing is stored";
    (void)c.settings.setString(Keys::telemetryEndpoint.key(), QStringLiteral("https://events.example.org/batch"));
    EXPECT_FALSE(c.client.isSending());
    // The endpoint is already stored, so this one change turns sending on. isSending() tells that
    // events would be accepted, not that a request is under way: nothing has been captured here.
    Settings::setTelemetryOptOut(false, c.settings);
    EXPECT_TRUE(c.client.isSending());
    // Plain http to another host, no endpoint at all, and a scheme other than http even on this
    // machine. Each is checked right after it is stored, so the client has to follow settings
    // while it runs.
    for (const char* endpoint : { "http://events.example.org/batch", "", "ftp://127.0.0.1/" }) {
        (void)c.settings.setString(Keys::telemetryEndpoint.key(), QString::fromLatin1(endpoint));
        EXPECT_FALSE(c.client.isSending()) << endpoint;
    }
    (void)c.settings.setString(Keys::telemetryEndpoint.key(), QStringLiteral("http://localhost:9/batch"));
    EXPECT_TRUE(c.client.isSending()) << "plain http to this machine only";
}

TEST(KavrelloTelemetryClient, PostsBatchesOfNamedEventsWithoutIdentifiersAndDropsThemOnOptOut)
{
    Receiver receiver;
    Client c;
    (void)c.settings.setString(Keys::telemetryEndpoint.key(), receiver.address());
    (void)c.settings.setString(Keys::telemetryToken.key(), QStringLiteral("project-token"));
    c.capture("app_launched");
    EXPECT_EQ(c.client.pendingCount(), 0) << "opted out: nothing even queued";

    Settings::setTelemetryOptOut(false, c.settings);
    c.capture("pane_created", { { QStringLiteral("axis"), QStringLiteral("vertical") } });
    c.capture("workspace_opened", { { QStringLiteral("has_root"), true } });
    // Two events are fewer than a batch, so they wait until flush() is called.
    EXPECT_EQ(c.client.pendingCount(), 2);
    c.client.flush();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return receiver.bodies.size() == 1; }));
    const QJsonObject body = QJsonDocument::fromJson(receiver.bodies[0]).object();
    // keys() is sorted, and the whole list is compared: any further top-level field, such as an id
    // of the user, would fail here.
    EXPECT_EQ(body.keys(), (QStringList { "batch", "token" }));
    EXPECT_EQ(body.value("token"), QStringLiteral("project-token"));
    const QJsonArray batch = body.value("batch").toArray();
    ASSERT_EQ(batch.size(), 2);
    // The whole event is compared for the same reason. The client adds "app" to the properties the
    // caller gave.
    EXPECT_EQ(batch[0].toObject(), (QJsonObject { { "event", "pane_created" }, { "time", "2026-12-15T12:00:01.250Z" },
                                       { "properties", QJsonObject { { "axis", "vertical" }, { "app", "tolva" } } } }));
    EXPECT_EQ(batch[1].toObject().value("event"), QStringLiteral("workspace_opened"));

    // A full batch goes at once.
    for (int i = 0; i < KavrelloTelemetryClient::batchSize; ++i)
        c.capture("terminal_find_used");
    // No flush() this time: reaching batchSize sends by itself. The two earlier events are already
    // gone, so the count began at zero.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return receiver.bodies.size() == 2; }));
    EXPECT_EQ(QJsonDocument::fromJson(receiver.bodies[1]).object().value("batch").toArray().size(), KavrelloTelemetryClient::batchSize);

    c.capture("command_palette_opened");
    Settings::setTelemetryOptOut(true, c.settings);
    EXPECT_EQ(c.client.pendingCount(), 0) << "what the user opted out of is never sent";
    // Neither a flush after opting out nor a new capture may bring anything back; the count of
    // bodies stays at 2 once the posted events have run.
    c.client.flush();
    c.capture("command_palette_opened");
    Testing::drainPostedEvents();
    EXPECT_EQ(receiver.bodies.size(), 2);
}

TEST(KavrelloTelemetryClient, EventsCapturedForOneEndpointNeverGoToAnother)
{
    Receiver first;
    Receiver second;
    Client c;
    (void)c.settings.setString(Keys::telemetryEndpoint.key(), first.address());
    (void)c.settings.setString(Keys::telemetryToken.key(), QStringLiteral("first-token"));
    Settings::setTelemetryOptOut(false, c.settings);
    c.capture("workspace_opened", { { QStringLiteral("has_root"), false } });
    // Makes sure an event really is waiting for the first endpoint; without it the zero below
    // would prove nothing.
    ASSERT_EQ(c.client.pendingCount(), 1);

    (void)c.settings.setString(Keys::telemetryEndpoint.key(), second.address());
    EXPECT_TRUE(c.client.isSending());
    // Sending stays on, yet the queue is emptied: the change of endpoint drops the event, not a
    // stop.
    EXPECT_EQ(c.client.pendingCount(), 0);
    c.capture("pane_created", { { QStringLiteral("axis"), QStringLiteral("horizontal") } });
    // A new token is another project of the service: what was captured before it stays unsent too.
    (void)c.settings.setString(Keys::telemetryToken.key(), QStringLiteral("second-token"));
    EXPECT_EQ(c.client.pendingCount(), 0);
    // The only event captured under the final endpoint and token, so the only one that may arrive.
    c.capture("command_palette_opened");
    c.client.flush();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return second.bodies.size() == 1; }));
    const QJsonObject body = QJsonDocument::fromJson(second.bodies[0]).object();
    EXPECT_EQ(body.value("token"), QStringLiteral("second-token"));
    const QJsonArray batch = body.value("batch").toArray();
    // One event out of three captured: the other two were dropped, not held back and sent under
    // the new token.
    ASSERT_EQ(batch.size(), 1);
    EXPECT_EQ(batch[0].toObject().value("event"), QStringLiteral("command_palette_opened"));
    Testing::drainPostedEvents();
    EXPECT_TRUE(first.bodies.isEmpty());
}

} // namespace
} // namespace Kavrello
