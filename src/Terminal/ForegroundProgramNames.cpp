#include "Terminal/ForegroundProgramNames.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Terminal {

namespace {

QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == QStringLiteral("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

bool isInterpreter(const QString& name)
{
    static const std::array<QString, 6> names { QStringLiteral("node"), QStringLiteral("node.js"), QStringLiteral("bun"),
        QStringLiteral("deno"), QStringLiteral("python"), QStringLiteral("python3") };
    const QString lower = name.toLower();
    return std::find(names.begin(), names.end(), lower) != names.end();
}

} // namespace

std::optional<QString> programName(const QString& executablePath)
{
    const QStringList components = executablePath.split(u'/', Qt::SkipEmptyParts);
    if (components.contains(QStringLiteral("claude")) || components.contains(QStringLiteral("claude-code")))
        return QStringLiteral("claude");
    const QString name = lastPathComponent(executablePath);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> commandName(const QByteArray& commandLine)
{
    QStringList arguments;
    qsizetype position = 0;
    while (position < commandLine.size()) {
        qsizetype end = commandLine.indexOf('\0', position);
        if (end < 0)
            end = commandLine.size();
        arguments.append(QString::fromUtf8(commandLine.mid(position, end - position)));
        position = end + 1;
    }
    if (arguments.isEmpty())
        return std::nullopt;
    const QString name = lastPathComponent(arguments.first());
    if (name.isEmpty())
        return std::nullopt;
    if (isInterpreter(name) && arguments.size() >= 2)
        return lastPathComponent(arguments.at(1));
    return name;
}

std::optional<QString> commandName(pid_t process)
{
    if (process <= 0)
        return std::nullopt;
    const QByteArray path = QStringLiteral("/proc/%1/cmdline").arg(process).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Only the first two arguments matter; the area is read up to a bound.
    constexpr qsizetype limit = 64 * 1024;
    QByteArray area(limit, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < limit) {
        const ssize_t count = ::read(fd, area.data() + filled, std::size_t(limit - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += count;
    }
    ::close(fd);
    area.truncate(filled);
    return commandName(area);
}

std::optional<QString> executablePath(pid_t process)
{
    if (process <= 0)
        return std::nullopt;
    std::array<char, 4096> buffer {};
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(process).toLocal8Bit();
    const ssize_t length = readlink(link.constData(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return std::nullopt;
    return QString::fromUtf8(buffer.data(), length);
}

} // namespace Terminal
