/*
 * Asks the user's shell to print its PATH, cuts the value out of whatever else the shell's
 * start-up files print, and merges it with two further sources. Control runs from resolvedPATH
 * through the probe and the marker search into the merge. A probe that yields nothing is left out
 * of the merge, so the fixed default folders still give a non-empty result. The only state is the
 * static holding that result.
 */
#include "LSPInfrastructure/LoginShellEnvironment.h"

#include "Platform/ProcessRunner.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUtf8StringView>

namespace LSPInfrastructure::LoginShellEnvironment {

// For example "/a:/b", nothing and "/b::/c" give "/a:/b:/c".
QString mergePATH(const QList<std::optional<QString>>& sources)
{
    QStringList kept;
    for (const auto& source : sources) {
        if (!source)
            continue;
        for (const QString& entry : source->split(u':', Qt::SkipEmptyParts))
            if (!kept.contains(entry))
                kept.append(entry);
    }
    return kept.join(u':');
}

std::optional<QString> pathBetweenMarkers(const QByteArray& output)
{
    // Decoding would replace invalid bytes and silently alter a folder name, so such output is
    // refused as a whole.
    if (!QUtf8StringView(output.constData(), output.size()).isValidUtf8())
        return std::nullopt;
    const QString text = QString::fromUtf8(output);
    const qsizetype first = text.indexOf(marker);
    if (first < 0)
        return std::nullopt;
    const qsizetype start = first + marker.size();
    const qsizetype second = text.indexOf(marker, start);
    if (second < 0 || second == start)
        return std::nullopt;
    return text.mid(start, second - start);
}

std::optional<QString> probeLoginShellPATH(const QString& shell, std::chrono::milliseconds deadline)
{
    const QFileInfo info(shell);
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;
    Platform::ProcessLaunch launch;
    launch.program = shell;
    // printf takes no user text: the markers and the variable reference are fixed, and the braces
    // keep the shell from reading the marker after PATH as part of its name.
    launch.arguments = { "-ilc", QStringLiteral("printf '%s' \"%1${PATH}%1\"").arg(marker) };
    // An interactive shell would otherwise wait for input; here it reads end of file.
    launch.standardInput = Platform::ProcessLaunch::Stdio::Null;
    Platform::ProcessRunner::Options options;
    options.timeout = deadline;
    options.killGrace = std::chrono::milliseconds(500);
    options.maxStandardOutputBytes = 1024 * 1024;
    options.maxStandardErrorBytes = 64 * 1024;
    const auto result = Platform::ProcessRunner::shared().runSync(launch, options);
    if (!result.launched() || result.timedOut)
        return std::nullopt;
    return pathBetweenMarkers(result.standardOutput);
}

const QString& resolvedPATH()
{
    // The first call may block for the probe's deadline; threads arriving meanwhile wait for the
    // same result. Later changes to the environment are not seen.
    static const QString path = [] {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString shell = environment.value("SHELL");
        if (shell.isEmpty())
            shell = QStringLiteral("/bin/bash");
        std::optional<QString> own;
        if (environment.contains("PATH"))
            own = environment.value("PATH");
        return mergePATH({ probeLoginShellPATH(shell), own, defaultPATH });
    }();
    return path;
}

} // namespace LSPInfrastructure::LoginShellEnvironment
