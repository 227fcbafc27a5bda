/*
 * Lets a test find the processes it has started, by reading /proc once and following parent links
 * upwards. The result is a snapshot.
 */
#pragma once

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <unistd.h>

namespace Testing {

// The processes this test started, directly or through others: their program names by pid.
inline QHash<pid_t, QString> descendantProcesses()
{
    QHash<pid_t, pid_t> parents;
    QHash<pid_t, QString> names;
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        const QString dir = proc.next();
        bool isPid = false;
        const pid_t pid = QFileInfo(dir).fileName().toInt(&isPid);
        QFile stat(dir + "/stat");
        // Skips entries that are not processes, and processes that ended after being listed.
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name may itself contain spaces or parentheses, so it ends at the last closing one.
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        names.insert(pid, QString::fromUtf8(line.mid(open + 1, close - open - 1)));
        // After the name come the state and the parent pid: "7 (a b) S 3" leaves "S 3", giving 3.
        parents.insert(pid, line.mid(close + 2).split(' ').value(1).toInt());
    }
    QHash<pid_t, QString> programs;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        // Stops at pid 1, or at 0 when a parent was not recorded.
        for (pid_t up = it.value(); up > 1; up = parents.value(up, 0)) {
            if (up == ::getpid()) {
                programs.insert(it.key(), names.value(it.key()));
                break;
            }
        }
    }
    return programs;
}

// The same, by program name alone.
inline QStringList descendantPrograms()
{
    return descendantProcesses().values();
}

} // namespace Testing
