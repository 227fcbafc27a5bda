/*
 * Merges two sources into one light or dark state: the desktop portal's answer over D-Bus and the
 * window colour of the application palette. Portal replies and signals end in
 * setPreferredColorScheme, palette changes in eventFilter. Both read the effective scheme before
 * they write their field and hand it to apply, which speaks up only if the result differs. The
 * palette value stays current even while a portal preference hides it, so it is ready when that
 * preference is withdrawn.
 */
#include "Shell/ApplicationAppearance.h"

#include "Shell/ShellEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace Shell {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal's Read wraps the value in one variant more than SettingChanged does.
QVariant unwrapped(QVariant value)
{
    // Peels wrappers until a plain value is left: two layers take two passes and a bare value
    // none, so the reply and the signal can share this.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

ApplicationAppearance& ApplicationAppearance::instance()
{
    // The instance is a child of the application object and is deleted with it. The QPointer then
    // reads null, so a later call builds a new instance instead of returning a dangling one.
    static QPointer<ApplicationAppearance> shared;
    if (shared.isNull())
        shared = new ApplicationAppearance(QCoreApplication::instance());
    return *shared;
}

ApplicationAppearance::ApplicationAppearance(QObject* parent) : QObject(parent)
{
    // A plain QCoreApplication has no palette; there the scheme stays light until the portal
    // states one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        paletteScheme_ = schemeFromWindowColor(QGuiApplication::palette().color(QPalette::Window));
        QCoreApplication::instance()->installEventFilter(this);
    }
    askPortal();
}

void ApplicationAppearance::setPreferredColorScheme(std::optional<ColorScheme> scheme)
{
    // Must be read before the assignment, or apply would compare the new scheme with itself and
    // never announce a change.
    const ColorScheme before = colorScheme();
    preferred_ = scheme;
    apply(before);
}

std::optional<ColorScheme> ApplicationAppearance::schemeFromPortalValue(uint value)
{
    switch (value) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}

ColorScheme ApplicationAppearance::schemeFromWindowColor(const QColor& color)
{
    // Lightness runs from 0 to 255: 127 is dark, 128 is light.
    return color.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

bool ApplicationAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object also sees the events of other objects, hence the test on
    // `watched`.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        const ColorScheme before = colorScheme();
        paletteScheme_ = schemeFromWindowColor(QGuiApplication::palette().color(QPalette::Window));
        apply(before);
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationAppearance::portalSettingChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != appearanceNamespace || arguments[1].toString() != colorSchemeKey)
        return;
    setPreferredColorScheme(schemeFromPortalValue(unwrapped(arguments[2]).toUInt()));
}

void ApplicationAppearance::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made while the reply is under way is not
    // missed.
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
        SLOT(portalSettingChanged(QDBusMessage)));
    // Asked without waiting: a desktop without the portal must not hold up start-up.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // An error reply, as when no portal runs, leaves the preference unset and the palette
        // decides.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const QVariant value = unwrapped(reply.arguments().first());
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        // A value that is not a number leaves the preference as it was.
        if (ok)
            setPreferredColorScheme(schemeFromPortalValue(scheme));
    });
}

void ApplicationAppearance::apply(ColorScheme before)
{
    const ColorScheme now = colorScheme();
    if (now == before)
        return;
    ShellEnvironment::applicationColorSchemeChanged();
    Q_EMIT colorSchemeChanged(now);
}

} // namespace Shell
