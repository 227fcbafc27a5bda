// The application's light/dark state read from the desktop's settings portal over a private
// session bus, with a stand-in portal that answers Read and announces SettingChanged.
#include "Shell/ApplicationAppearance.h"

#include "../../PrivateSessionBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstdlib>

namespace Shell {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// The class info sets the interface the exported slots appear under; without it Qt would derive a
// name from the class and calls to the portal's interface would not match.
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 1;

public Q_SLOTS:
    // As the real portal's version 1 Read: the value wrapped in one variant more than needed.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (nameSpace == QLatin1StringView("org.freedesktop.appearance") && key == QLatin1StringView("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
        // A different setting gets an empty string in the same double wrapping, not a D-Bus error.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }
};

TEST(DesktopPortal, TheSchemeFollowsTheColorSchemeSettingAndItsChanges)
{
    // Declared first so that the bus outlives the application and every connection made below.
    const ::Testing::PrivateSessionBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "needs dbus-daemon (scripts/bootstrap installs dbus)";
    const QByteArray address = bus.address().toUtf8();
    // Both variables must be in place before QApplication is constructed and before the session
    // bus is first used, because Qt reads them at those moments.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // QApplication keeps references to these, so they live outside the block that destroys it.
    int argc = 1;
    char name[] = "ShellPortalTests";
    char* argv[] = { name, nullptr };
    {
        QApplication application(argc, argv);
        // A named connection of its own, apart from the shared session connection, plays the
        // portal's side.
        QDBusConnection portalSide = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("stand-in portal"));
        ASSERT_TRUE(portalSide.isConnected());
        StandInPortal portal;
        // The object is registered before the name, so whoever sees the service appear finds
        // something there to answer.
        ASSERT_TRUE(portalSide.registerObject(path, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalSide.registerService(service));

        ApplicationAppearance& appearance = ApplicationAppearance::instance();
        std::vector<ColorScheme> announced;
        // Connected before any events are processed, so the change to dark is recorded too. The
        // portal's slot runs on this thread, and its answer needs the event loop that
        // processEventsUntil turns.
        QObject::connect(&appearance, &ApplicationAppearance::colorSchemeChanged, [&](ColorScheme scheme) { announced.push_back(scheme); });
        EXPECT_TRUE(::Testing::processEventsUntil([&] { return appearance.colorScheme() == ColorScheme::dark; })) << "the portal's 1 prefers dark";

        // The signal carries its value in a single variant, unlike the doubly wrapped reply of
        // Read.
        const auto announce = [&](const QString& nameSpace, const QString& key, uint value) {
            QDBusMessage changed = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
            changed << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
            ASSERT_TRUE(portalSide.send(changed));
        };
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 2);
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
        EXPECT_TRUE(::Testing::processEventsUntil([&] { return appearance.colorScheme() == ColorScheme::light; }));
        // Dark comes from Read and light from the signal; the whole list is compared, so a
        // repeated announcement would fail.
        EXPECT_EQ(announced, (std::vector { ColorScheme::dark, ColorScheme::light })) << "other settings change nothing";

        // No preference: the palette decides again.
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
        // The expected scheme is computed from the current palette, so the check holds whichever
        // way the platform's palette leans.
        EXPECT_TRUE(::Testing::processEventsUntil([&] {
            return appearance.colorScheme() == ApplicationAppearance::schemeFromWindowColor(QApplication::palette().color(QPalette::Window));
        }));
        portalSide.unregisterService(service);
    }
    // Done after the block, once portalSide is gone: Qt closes a named connection only when no
    // QDBusConnection object still refers to it.
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in portal"));
}

} // namespace
} // namespace Shell

#include "DesktopPortalTests.moc"
