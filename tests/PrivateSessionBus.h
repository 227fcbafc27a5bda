#pragma once

// A session bus of a test's own (dbus-daemon), so nothing a test sends reaches the user's desktop;
// stopped when it goes. It starts no service of the machine's: its configuration names no service
// folder, so a notification daemon installed on the machine (dunst and the like ship a D-Bus
// activation file) never answers on it, and only what a test registers is there.
#include "EventLoopTestSupport.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace Testing {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty() || !folder_.isValid())
            return;
        // The session bus's policy as Debian's session.conf has it, without its service folders and
        // its includes.
        const QString config = folder_.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // No raw string here: moc reads this header too.
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:dir="
            + QFile::encodeName(folder_.path())
            + "</listen>\n"
              "  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n"
              "  </policy>\n"
              "</busconfig>\n");
        file.close();
        daemon_.start(program, { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!daemon_.waitForStarted())
            return;
        QString printed;
        processEventsUntil([&] {
            daemon_.waitForReadyRead(50);
            printed += QString::fromUtf8(daemon_.readAllStandardOutput());
            return printed.contains(u'\n') || daemon_.state() == QProcess::NotRunning;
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
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

} // namespace Testing
