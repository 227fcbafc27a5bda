#pragma once

// What the agent suites share: a temporary home folder set as $HOME for the test's length, the
// fake `claude` program put first on its PATH, and python3 reading the files the installers write.
#include "../../EventLoopTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

namespace AgentTesting {

class TemporaryHome {
public:
    explicit TemporaryHome(const QString& name = QStringLiteral("home"))
        : previous_(qgetenv("HOME"))
    {
        QDir().mkpath(root_.filePath(name));
        path_ = root_.filePath(name);
        qputenv("HOME", QFile::encodeName(path_));
    }
    ~TemporaryHome() { qputenv("HOME", previous_); }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const QString& path() const { return path_; }
    QString file(const QString& relative) const { return path_ + u'/' + relative; }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(file(relative)).path());
        QFile out(file(relative));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }
    QByteArray read(const QString& relative) const
    {
        QFile in(file(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(file(relative)); }

    // The compiled fake `claude` as $HOME/.local/bin/claude (a script's executable would be its
    // interpreter).
    QString installFakeClaude() const
    {
        const QString target = file(QStringLiteral(".local/bin/claude"));
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(QStringLiteral(TOLVA_FAKE_CLAUDE), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return target;
    }
    // The fake's records: "calls", "stdin", "path", "ran", "hook-output".
    QStringList fakeClaude(const QString& record) const
    {
        return QString::fromUtf8(read(QStringLiteral(".fake-claude/") + record)).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir root_;
    QString path_;
    QByteArray previous_;
};

// The permission bits of a file; -1 when it is missing.
inline int mode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// The file as python3 reads it ("toml" with tomllib, "json"), back as JSON; none when python3
// refuses it.
inline std::optional<QJsonDocument> pythonRead(const QString& path, const QString& format)
{
    const QString load = format == u"toml" ? QStringLiteral("import tomllib; d = tomllib.load(open(sys.argv[1], 'rb'))")
                                           : QStringLiteral("d = json.load(open(sys.argv[1], encoding='utf-8'))");
    // Debian's own first: a version manager's shim costs a shell script per run.
    const QString program = QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable() ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    QProcess python;
    python.start(program, { QStringLiteral("-c"), QStringLiteral("import sys, json; ") + load + QStringLiteral("; print(json.dumps(d))"), path });
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return std::nullopt;
    return QJsonDocument::fromJson(python.readAllStandardOutput());
}

} // namespace AgentTesting
