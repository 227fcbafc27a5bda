/*
 * Runs one git or related command through the platform's process runner and turns the result into
 * either output or a typed error. The request supplies the launch settings and the limits, then
 * travels with the continuation so that errors can name its arguments. An exit code other than
 * zero is no error at this level: it is passed on in the output, and callers must check it.
 */
#include "GitInfrastructure/GitProcessRunner.h"

#include <chrono>
#include <cmath>

#include <QFileInfo>

#include "Platform/ProcessRunner.h"

namespace GitInfrastructure {

using namespace GitDomain;

namespace {

// The order of the checks matters: a run stopped for time or size may also carry a signal or
// partial output, and must be reported by its cause. A run ended by signal 9 otherwise gives exit
// code 137.
GitResult<GitProcessRunner::Output> outcome(const GitProcessRunner::Request& request, const Platform::ProcessRunner::Result& result)
{
    auto refused = [&](QString message) { return std::unexpected(GitError(GitProcessError{request.arguments, -1, std::move(message)})); };
    if (result.launchError)
        return std::unexpected(GitError(GitLaunchFailure{request.executable, request.arguments, result.launchError->code}));
    if (result.timedOut)
        return refused(QStringLiteral("git timed out after %1s").arg(qint64(request.timeoutSeconds)));
    if (result.standardOutputTruncated)
        return refused(QStringLiteral("git stdout exceeded %1 bytes").arg(request.maxOutputBytes));
    if (result.standardErrorTruncated)
        return refused(QStringLiteral("git stderr exceeded %1 bytes").arg(request.maxErrorBytes));
    // A signal's number alone could pass for an exit code with a meaning (1 is "files differ").
    const int exitCode = result.exitStatus.wasSignalled() ? 128 + result.exitStatus.signal : result.exitStatus.code;
    return GitProcessRunner::Output{result.standardOutput, result.standardError, exitCode};
}

} // namespace

GitFuture<GitProcessRunner::Output> GitProcessRunner::run(Request request)
{
    // Checked first so that a vanished folder gets its own message instead of looking like a
    // failed launch.
    if (!QFileInfo::exists(request.workingDirectory)) {
        return QtFuture::makeReadyFuture(GitResult<Output>(std::unexpected(GitError(GitProcessError{
            request.arguments, -1, QStringLiteral("working directory no longer exists: ") + request.workingDirectory}))));
    }
    Platform::ProcessLaunch launch;
    launch.program = request.executable;
    launch.arguments = request.arguments;
    launch.workingDirectory = request.workingDirectory;
    launch.environment = request.environment;
    // With no input to read, a command that tries gets end of file instead of waiting.
    launch.standardInput = Platform::ProcessLaunch::Stdio::Null;
    Platform::ProcessRunner::Options options;
    // Rounds up to whole milliseconds with a floor of one, so a limit of 0 becomes 1 ms. The cap
    // keeps the conversion to qint64 in range.
    const double milliseconds = std::ceil(std::max(request.timeoutSeconds, 0.001) * 1000);
    options.timeout = std::chrono::milliseconds(qint64(std::min(milliseconds, 1e12)));
    options.killGrace = std::chrono::seconds(2);
    options.maxStandardOutputBytes = request.maxOutputBytes;
    options.maxStandardErrorBytes = request.maxErrorBytes;
    options.overflow = Platform::ProcessRunner::Overflow::Terminate;
    return Platform::ProcessRunner::shared()
        .run(std::move(launch), std::move(options))
        .then(QtFuture::Launch::Sync, [request = std::move(request)](const Platform::ProcessRunner::Result& result) {
            return outcome(request, result);
        });
}

// The fallback path is returned without checking that it exists.
QUrl gitExecutableURL()
{
    const QFileInfo local(QStringLiteral("/usr/local/bin/git"));
    if (local.isFile() && local.isExecutable())
        return QUrl::fromLocalFile(local.filePath());
    return QUrl::fromLocalFile(QStringLiteral("/usr/bin/git"));
}

} // namespace GitInfrastructure
