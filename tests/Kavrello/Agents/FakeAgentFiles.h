#pragma once

// The files the agent stand-ins keep their state in, under their private HOME.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace FakeAgentFiles {

inline QString home()
{
    return QString::fromLocal8Bit(qgetenv("HOME"));
}

inline QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline void append(const QString& path, const QString& line)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write((line + u'\n').toUtf8());
}

} // namespace FakeAgentFiles
