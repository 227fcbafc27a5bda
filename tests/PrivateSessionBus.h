#pragma once

// A session bus of a test's own (dbus-daemon), so nothing a test sends reaches the user's desktop;
// stopped when it goes.
#include "EventLoopTestSupport.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace Testing {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        daemon_.start(program, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!daemon_.waitForStarted())
            return;
        QString printed;
        processEventsUntil([&] {
            daemon_.waitForReadyRead(50);
            printed += QString::fromUtf8(daemon_.readAllStandardOutput());
            return printed.contains(u'\n');
        });
        address_ = printed.trimmed();
    }
    ~PrivateSessionBus()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when dbus-daemon is missing (Debian package dbus) or did not start.
    const QString& address() const { return address_; }
    // A connection of its own, under that name.
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

private:
    QProcess daemon_;
    QString address_;
};

} // namespace Testing
