/*
 * Splits the NUL-separated block Linux keeps for a process into names and values, `read` fetching
 * the bytes and `parse` decoding them.
 */
#include "Platform/ProcessEnvironment.h"

#include <QFile>

namespace Platform {

std::optional<QProcessEnvironment> ProcessEnvironment::read(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    // A sequential file: its size reads as 0 whatever it holds.
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    return parse(file.readAll());
}

QProcessEnvironment ProcessEnvironment::parse(const QByteArray& bytes)
{
    QProcessEnvironment environment;
    for (const QByteArray& entry : bytes.split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        // An index of 0 is an empty name; the empty piece after the final NUL gives -1. "A=b=c"
        // splits at 1 into "A" and "b=c".
        if (equals <= 0)
            continue;
        environment.insert(QString::fromLocal8Bit(entry.first(equals)), QString::fromLocal8Bit(entry.sliced(equals + 1)));
    }
    return environment;
}

} // namespace Platform
