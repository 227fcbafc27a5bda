/*
 * Works out which program a process is, from its executable path and, where that names just an
 * interpreter, from its arguments. foregroundProgramName gives the name for recognizing agents,
 * and shownProgramName builds on it but prefers the command as typed for other programs. Both take
 * the arguments as a callback, so /proc is read only when a rule needs them. The remaining
 * functions read and split the command line and executable link of a process.
 */
#include "Terminal/ForegroundProgramNames.h"

#include "AgentLifecycleDomain/AgentProcessNames.h"
#include "AgentLifecycleDomain/AgentPrograms.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Terminal {

namespace {

// "/usr/bin/" gives "bin", "/" stays "/", and a name without a slash comes back whole, because
// lastIndexOf then returns -1 and mid starts at 0.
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

bool isAgentName(const QString& name)
{
    return AgentLifecycleDomain::AgentProcessNames::all().contains(name);
}

// A script's name without the extension a JavaScript or TypeScript entry point carries.
QString scriptStem(const QString& path)
{
    QString name = lastPathComponent(path);
    for (const QStringView extension : { u".js", u".mjs", u".cjs", u".ts" }) {
        if (name.endsWith(extension)) {
            name.chop(extension.size());
            // One extension at most is removed: "cli.js.ts" becomes "cli.js".
            break;
        }
    }
    return name;
}

std::optional<QString> commandNameOf(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return std::nullopt;
    const QString name = lastPathComponent(arguments.first());
    if (name.isEmpty())
        return std::nullopt;
    // "node /opt/tool/cli.js" gives "cli.js", with its extension; a bare "node" stays "node".
    if (isInterpreter(name) && arguments.size() >= 2)
        return lastPathComponent(arguments.at(1));
    return name;
}

} // namespace

std::optional<QString> agentOfPackagePath(const QString& path)
{
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    // Stops one short of the end, so components[i + 1] exists. In
    // "/usr/lib/node_modules/@openai/codex/bin/codex.js" the package is "@openai/codex"; a scope
    // needs the component after it as well.
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        if (components[i] != u"node_modules")
            continue;
        const bool scoped = components[i + 1].startsWith(u'@');
        if (scoped && i + 2 >= components.size())
            continue;
        const QString package = scoped ? components[i + 1] + u'/' + components[i + 2] : components[i + 1];
        // A platform package of an agent's is named after it ("@openai/codex-linux-x64").
        for (const AgentLifecycleDomain::AgentProgram& program : AgentLifecycleDomain::agentPrograms()) {
            for (const QStringView each : program.packages) {
                // The hyphen keeps the prefix match at a name boundary: "@openai/codex-linux-x64"
                // matches "@openai/codex", while "@openai/codextra" does not.
                if (!each.isEmpty() && (package == each || (package.startsWith(each) && package.mid(each.size()).startsWith(u'-'))))
                    return program.name.toString();
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> foregroundProgramName(const QString& executablePath, const std::function<QStringList()>& argumentsOf)
{
    const std::optional<QString> name = programName(executablePath);
    if (name && isAgentName(*name))
        return name;
    if (auto agent = agentOfPackagePath(executablePath))
        return agent;
    // A program that is neither an agent nor an interpreter is settled by its path, without asking
    // for the arguments.
    if (!name || !isInterpreter(*name))
        return name;
    const QStringList arguments = argumentsOf();
    // The script: the first argument that is no option ("node --no-warnings cli.js"), or after a
    // runner's verb ("bun run cli.js").
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A verb counts only straight after the runner; later, "run" or "x" is taken as the
        // script.
        if (argument.startsWith(u'-') || (i == 1 && (argument == u"run" || argument == u"x")))
            continue;
        if (auto agent = agentOfPackagePath(argument))
            return agent;
        if (const QString stem = scriptStem(argument); isAgentName(stem))
            return stem;
        // Just the first candidate is examined: what follows belongs to the script, and an agent's
        // name there must not count.
        break;
    }
    return name;
}

std::optional<QString> shownProgramName(const QString& executablePath, const std::function<QStringList()>& argumentsOf)
{
    // Read once: both rules may ask for them.
    std::optional<QStringList> arguments;
    // The first call stores the list and later ones return it, so argumentsOf runs at most once
    // even when foregroundProgramName has already asked.
    const auto read = [&] { return arguments ? *arguments : *(arguments = argumentsOf()); };
    const std::optional<QString> name = foregroundProgramName(executablePath, read);
    if (name && isAgentName(*name))
        return name;
    // "python3 /srv/tool.py" is shown as "tool.py", although foregroundProgramName answers
    // "python3". With no arguments to read, that name remains.
    if (auto command = commandNameOf(read()))
        return command;
    return name;
}

std::optional<QString> programName(const QString& executablePath)
{
    // Whole components are compared anywhere in the path, so "/opt/claude/bin/node" gives
    // "claude", while "/opt/claude-tools/node" gives "node".
    const QStringList components = executablePath.split(u'/', Qt::SkipEmptyParts);
    if (components.contains(QStringLiteral("claude")) || components.contains(QStringLiteral("claude-code")))
        return QStringLiteral("claude");
    const QString name = lastPathComponent(executablePath);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// Splits at NUL bytes and keeps empty arguments, so positions stay true: "a", NUL, NUL, "b", NUL
// gives "a", "" and "b". The closing NUL adds no further entry.
QStringList commandLine(const QByteArray& area)
{
    QStringList arguments;
    qsizetype position = 0;
    while (position < area.size()) {
        qsizetype end = area.indexOf('\0', position);
        if (end < 0)
            end = area.size();
        arguments.append(QString::fromUtf8(area.mid(position, end - position)));
        position = end + 1;
    }
    return arguments;
}

QStringList commandLine(pid_t process)
{
    if (process <= 0)
        return {};
    const QByteArray path = QStringLiteral("/proc/%1/cmdline").arg(process).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // Only the first arguments matter; the area is read up to a bound.
    constexpr qsizetype limit = 64 * 1024;
    QByteArray area(limit, Qt::Uninitialized);
    qsizetype filled = 0;
    // One read may return less than asked, so reading goes on until the end, an error or the
    // bound. An argument that crosses the bound is cut there.
    while (filled < limit) {
        const ssize_t count = ::read(fd, area.data() + filled, std::size_t(limit - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += count;
    }
    ::close(fd);
    // Drops the uninitialized rest of the buffer, which would otherwise be split into arguments.
    area.truncate(filled);
    return commandLine(area);
}

std::optional<QString> commandName(const QByteArray& area)
{
    return commandNameOf(commandLine(area));
}

std::optional<QString> commandName(pid_t process)
{
    return commandNameOf(commandLine(process));
}

std::optional<QString> executablePath(pid_t process)
{
    if (process <= 0)
        return std::nullopt;
    std::array<char, 4096> buffer {};
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(process).toLocal8Bit();
    // readlink writes no terminating NUL, so the returned length marks the end of the text; a
    // process that is gone gives -1 and thus no path.
    const ssize_t length = readlink(link.constData(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return std::nullopt;
    return QString::fromUtf8(buffer.data(), length);
}

} // namespace Terminal
