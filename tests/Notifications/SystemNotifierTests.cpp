/*
 * Tests the desktop notifier over real D-Bus traffic on a private session bus, with a fake
 * notification service at the other end. The fake and the notifier use separate connections but
 * live in one thread, so a call or a reply moves on when the test runs the event loop. That is why
 * the tests post first, then process events until the fake has recorded the call or a fallback has
 * run. The later tests take the service, and then the bus itself, away and expect each post to run
 * its fallback.
 */
#include "Notifications/KavrelloSystemNotifier.h"

#include "../EventLoopTestSupport.h"
#include "../PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

using Notifications::KavrelloSystemNotifier;

namespace {

// The desktop's notification service, as far as the notifier uses it: Notify answers a new id,
// or the id it is asked to replace; its capabilities say whether bodies are read as markup.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as it arrived, with the id that was answered; a test uses that id to follow
    // replacements and to fake clicks.
    struct Posted {
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id;
    };
    std::vector<Posted> posted;
    // Starts at 1 because 0 in replacesId means that nothing is replaced.
    uint nextId = 1;
    // Open to change, but a test has to do so before the notifier asks.
    QStringList capabilities { QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup") };

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // The slot's name and parameter types make up the D-Bus method that callers look for, so the
    // unnamed parameters have to stay.
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary, const QString& body,
        const QStringList& actions, const QVariantMap& hints, int)
    {
        const uint id = replacesId ? replacesId : nextId++;
        posted.push_back({ replacesId, summary, body, actions, hints, id });
        return id;
    }
};

// A session bus of the test's own, so nothing reaches the user's desktop.
struct PrivateBus : ::testing::Test {
    std::unique_ptr<Testing::PrivateSessionBus> bus;

    void SetUp() override
    {
        bus = std::make_unique<Testing::PrivateSessionBus>();
        // An empty address means that no daemon is running. Skipping in SetUp also keeps the
        // test's body from running.
        if (bus->address().isEmpty())
            GTEST_SKIP() << "needs dbus-daemon (Debian package dbus)";
    }

    // A connection is known by its name, so the two ends of a test need different names.
    QDBusConnection connect(const QString& name) const { return bus->connect(name); }
};

TEST_F(PrivateBus, PostsReplacePerPaneAndAClickRevealsThePane)
{
    QDBusConnection serviceBus = connect("service");
    ASSERT_TRUE(serviceBus.isConnected());
    FakeNotificationService service;
    // The object goes up before the name is claimed, so whoever finds the name finds the object as
    // well.
    ASSERT_TRUE(serviceBus.registerObject(KavrelloSystemNotifier::path, &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService(KavrelloSystemNotifier::service));

    KavrelloSystemNotifier notifier(connect("client"));
    QStringList revealed;
    int fronts = 0;
    notifier.onRevealPane = [&](const QString& pane) { revealed << pane; };
    notifier.bringWindowToFront = [&] { ++fronts; };

    int undelivered = 0;
    // The last argument is the fallback for a notification that could not be shown; here it must
    // stay uncalled.
    notifier.post("Agent finished", "fix the bug", "pane-a", [&] { ++undelivered; });
    EXPECT_TRUE(service.posted.empty()) << "post returns before the desktop answers";
    ASSERT_TRUE(Testing::processEventsUntil([&] { return service.posted.size() == 1; }));
    const auto first = service.posted[0];
    EXPECT_EQ(first.summary, QStringLiteral("Agent finished"));
    EXPECT_EQ(first.body, QStringLiteral("fix the bug"));
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.hints.value("x-tolva-pane-id").toString(), QStringLiteral("pane-a"));
    EXPECT_EQ(first.hints.value("x-tolva-request").toString(), QStringLiteral("tolva.agent.pane-a"));
    EXPECT_EQ(first.hints.value("x-tolva-thread").toString(), QStringLiteral("tolva.agents"));
    EXPECT_TRUE(first.actions.contains("default"));

    // Let the reply land, then post again for the same pane and once for another.
    Testing::processEventsUntil([] { return false; }, 200);
    // Replacing needs the id from the first reply. Posted before that reply, this call would have
    // no id to name.
    notifier.post("Command finished", "make", "pane-a");
    notifier.post("Agent needs input", "allow?", "pane-b");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return service.posted.size() == 3; }));
    EXPECT_EQ(service.posted[1].replacesId, first.id) << "a pane's newer notification replaces its older one";
    // Another pane has no earlier notification, so nothing is replaced.
    EXPECT_EQ(service.posted[2].replacesId, 0u);
    Testing::processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(undelivered, 0) << "shown: no fallback";

    // The desktop reports a click on pane-b's notification.
    QDBusMessage click = QDBusMessage::createSignal(KavrelloSystemNotifier::path, KavrelloSystemNotifier::service,
        "ActionInvoked");
    // The signal carries the notification's id and the key of the action; "default" is the one for
    // a click on the notification itself. The notifier has to find the pane from the id.
    click << service.posted[2].id << QStringLiteral("default");
    ASSERT_TRUE(serviceBus.send(click));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !revealed.isEmpty(); }));
    EXPECT_EQ(revealed, QStringList { "pane-b" });
    EXPECT_EQ(fronts, 1);

    // A click on a notification the notifier did not post reveals nothing.
    QDBusMessage foreign = QDBusMessage::createSignal(KavrelloSystemNotifier::path, KavrelloSystemNotifier::service,
        "ActionInvoked");
    // The fake has given out ids 1 and 2 so far, so 999 belongs to nobody.
    foreign << 999u << QStringLiteral("default");
    serviceBus.send(foreign);
    // There is no condition to wait for when nothing should happen, so the loop simply runs for
    // 200 ms.
    Testing::processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(revealed.size(), 1);
    serviceBus.unregisterService(KavrelloSystemNotifier::service);
}

TEST_F(PrivateBus, AProgramsTextIsShownAsWrittenWhateverTheDesktopReadsAsMarkup)
{
    struct Case {
        bool readsMarkup;
        QString body;
    };
    // Holds angle brackets, an ampersand and quotes, the characters that markup gives a meaning
    // to.
    const QString written = QStringLiteral("<b>done</b> & <a href=\"x\">more</a>");
    for (const Case& each : { Case { true, QStringLiteral("&lt;b&gt;done&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;more&lt;/a&gt;") },
             Case { false, written } }) {
        // Qt keeps connections by name, so each round uses names of its own.
        QDBusConnection serviceBus = connect(each.readsMarkup ? "markup-service" : "plain-service");
        FakeNotificationService service;
        // Without this entry the desktop shows bodies as they are, and escaping them would put
        // "&lt;" on the screen.
        if (!each.readsMarkup)
            service.capabilities.removeAll(QStringLiteral("body-markup"));
        ASSERT_TRUE(serviceBus.registerObject(KavrelloSystemNotifier::path, &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus.registerService(KavrelloSystemNotifier::service));

        KavrelloSystemNotifier notifier(connect(each.readsMarkup ? "markup-client" : "plain-client"));
        notifier.post(QStringLiteral("<i>Build</i>"), written, "pane");
        // Sent before the event loop has run, while the question about capabilities is still open.
        // Both posts must wait and then be treated alike.
        notifier.post(QStringLiteral("again"), written, "pane");
        ASSERT_TRUE(Testing::processEventsUntil([&] { return service.posted.size() == 2; }));
        EXPECT_EQ(service.posted[0].summary, QStringLiteral("<i>Build</i>")) << "titles are plain text to every desktop";
        EXPECT_EQ(service.posted[0].body, each.body) << each.readsMarkup;
        EXPECT_EQ(service.posted[1].body, each.body) << "a post while the desktop is asked waits for its answer";
        // The first round's connection stays open, so the name has to be given up for the next
        // round's fake to claim it.
        serviceBus.unregisterService(KavrelloSystemNotifier::service);
        serviceBus.unregisterObject(KavrelloSystemNotifier::path);
    }
}

TEST_F(PrivateBus, WithoutANotificationServiceEachPostFallsBack)
{
    // Static because a message handler is a plain function pointer and its lambda can capture
    // nothing. It is set to zero separately so that a repeated run in one process starts afresh.
    static int logged = 0;
    logged = 0;
    // An info line, off unless the logging rules ask for it.
    QLoggingCategory::setFilterRules(QStringLiteral("tolva.notifications.info=true"));
    // While this handler is installed it swallows other messages too, so the previous one is put
    // back before the test ends.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains("notifications are not shown"))
            ++logged;
    });
    KavrelloSystemNotifier notifier(connect("lonely"));
    QStringList fallbacks;
    // Two posts before the first answer: both must fall back, in the order they were made.
    notifier.post("Agent finished", "", "p", [&] { fallbacks << "first"; });
    notifier.post("Agent finished", "", "p", [&] { fallbacks << "second"; });
    EXPECT_TRUE(Testing::processEventsUntil([&] { return notifier.reportedMissingService(); }));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return fallbacks.size() == 2; }));
    // A later post asks the desktop again, and falls back too.
    notifier.post("Command finished", "", "q", [&] { fallbacks << "third"; });
    EXPECT_TRUE(Testing::processEventsUntil([&] { return fallbacks.size() == 3; }));
    EXPECT_EQ(fallbacks, (QStringList { "first", "second", "third" }));
    // Gives a surplus log line time to arrive before the count is checked.
    Testing::processEventsUntil([] { return false; }, 300);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(logged, 1) << "logged once, not per post";
}

// A notification daemon installed on the machine (dunst ships such a file in the service folders a
// session bus reads) is never started on a test's bus: "no notification service" stays true there.
TEST(PrivateSessionBus, StartsNoServiceOfTheMachines)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString started = data.filePath("started");
    // A session bus looks for startable services in this folder below the XDG data directories.
    QDir().mkpath(data.filePath("dbus-1/services"));
    QFile service(data.filePath("dbus-1/services/org.freedesktop.Notifications.service"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    // If the bus did start the service, the command would leave a file behind, which the test
    // looks for at the end.
    service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/sh -c 'echo started > " + QFile::encodeName(started) + "'\n");
    service.close();
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    // The daemon takes its environment from this process when it starts, so the variables have to
    // be set before the bus is created. They are put back right after, ahead of the possible skip.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
    const auto bus = std::make_unique<Testing::PrivateSessionBus>();
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_DATA_DIRS", dataDirs);
    if (bus->address().isEmpty())
        GTEST_SKIP() << "needs dbus-daemon (Debian package dbus)";

    QDBusConnection client = bus->connect("activating");
    ASSERT_TRUE(client.isConnected());
    // A call to a name without an owner is what makes a bus start a service, so this would trigger
    // it.
    const QDBusMessage reply = client.call(QDBusMessage::createMethodCall(KavrelloSystemNotifier::service, KavrelloSystemNotifier::path,
        KavrelloSystemNotifier::service, "GetCapabilities"));
    // The daemon's own answer when a name has no owner and nothing can be started for it.
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.ServiceUnknown") << reply.errorMessage().toStdString();
    EXPECT_FALSE(QFile::exists(started));
    QDBusConnection::disconnectFromBus("activating");
}

// DBUS_SESSION_BUS_ADDRESS names a socket nobody listens on: no call is ever answered.
TEST(SystemNotifier, WithoutASessionBusEachPostFallsBack)
{
    // Connecting fails but still gives a connection object, just not a connected one, and the
    // notifier has to cope with being handed that.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/tolva-bus"), QStringLiteral("nowhere"));
    ASSERT_FALSE(nowhere.isConnected());
    KavrelloSystemNotifier notifier(nowhere);
    QStringList fallbacks;
    notifier.post("Claude", "Needs your input", "p", [&] { fallbacks << "first"; });
    // A caller can therefore finish its own work after post before the fallback runs.
    EXPECT_TRUE(fallbacks.isEmpty()) << "later, not inside post";
    notifier.post("Agent finished", "", "q", [&] { fallbacks << "second"; });
    EXPECT_TRUE(Testing::processEventsUntil([&] { return fallbacks.size() == 2; }));
    EXPECT_EQ(fallbacks, (QStringList { "first", "second" }));
    // A missing bus is reported in the same way as a missing service.
    EXPECT_TRUE(notifier.reportedMissingService());
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace

#include "SystemNotifierTests.moc"
