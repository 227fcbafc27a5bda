#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace GitBench {

// Writes a generated file; a benchmark's setup has nothing to recover from a failure.
inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

// `lines` lines of ordinary text that differ from file to file by `seed`.
inline QByteArray body(int seed, int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "line " + QByteArray::number(i) + " of file " + QByteArray::number(seed) + " with some ordinary text\n";
    return text;
}

} // namespace GitBench
