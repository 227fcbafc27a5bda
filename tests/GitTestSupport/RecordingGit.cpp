/*
 * Writes a shell script that stores its arguments in a log folder and then becomes the real git,
 * and reads those logs back as argument lists. The constructor must run before the script is used,
 * since it creates both; clear empties the log so that later calls count from there.
 */
#include "GitTestSupport/RecordingGit.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>
#include <QFile>

namespace GitTestSupport {

RecordingGit::RecordingGit(const QString& folder) : script_(folder + QStringLiteral("/recording-git")), log_(folder + QStringLiteral("/git-calls"))
{
    QDir().mkpath(log_);
    // One file per run, named by the start time, so runs that overlap never mix their records.
    const QByteArray text = "#!/bin/sh\n"
                            "record=\"" + log_.toUtf8() + "/$(date +%s%N)-$$\"\n"
                            "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > \"$record\"\n"
                            "exec /usr/bin/git \"$@\"\n";
    QFile file(script_);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write the recording git");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QStringList> RecordingGit::calls() const
{
    QStringList names = QDir(log_).entryList(QDir::Files);
    // Compares the time before the dash as a number, since text order would put 1700-42 ahead of
    // 999-7.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.section(u'-', 0, 0).toULongLong() < b.section(u'-', 0, 0).toULongLong();
    });
    QList<QStringList> result;
    for (const QString& name : names) {
        QFile file(log_ + u'/' + name);
        file.open(QIODevice::ReadOnly);
        QStringList arguments;
        const QList<QByteArray> pieces = file.readAll().split('\0');
        // Each argument ends in a zero byte, so splitting leaves one empty piece at the end, which
        // the loop leaves out. Empty arguments in the middle are kept.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            arguments << QString::fromUtf8(pieces[i]);
        result << arguments;
    }
    return result;
}

QList<QStringList> RecordingGit::calls(const QString& command) const
{
    QList<QStringList> result;
    // Looks at the first argument alone, so a run that starts with a global option such as -C is
    // not matched by its command.
    for (const QStringList& call : calls())
        if (!call.isEmpty() && call.front() == command)
            result << call;
    return result;
}

void RecordingGit::clear() const
{
    for (const QString& name : QDir(log_).entryList(QDir::Files))
        QFile::remove(log_ + u'/' + name);
}

} // namespace GitTestSupport
