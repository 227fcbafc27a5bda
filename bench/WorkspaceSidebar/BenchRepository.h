#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the side panels' benches make their repositories with.
namespace BenchRepository {

// The file with its folders, replacing what was there.
inline void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// git in the folder as the bench's own author; true when it ran and succeeded within 5 minutes.
inline bool git(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("bench"));
    environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("bench@tolva.invalid"));
    environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("bench"));
    environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("bench@tolva.invalid"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("git"), arguments);
    return process.waitForFinished(300000) && process.exitCode() == 0;
}

} // namespace BenchRepository
