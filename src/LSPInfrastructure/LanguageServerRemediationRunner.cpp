/*
 * Carries out a remedy by its kind: runs one command, runs a sequence of steps, writes a file, or
 * hands back instructions. run moves the work to the global thread pool and runSync does it.
 * Commands pass through singleCommand, which checks that the program can be found and fills
 * placeholders, and then runCommand, which starts the process and collects its output. A missing
 * program, a failed launch, a time-out and a non-zero exit all come back as an unsuccessful
 * outcome with text. The methods are const and share just the limits and the resolver, so a copy
 * can work on another thread.
 */
#include "LSPInfrastructure/LanguageServerRemediationRunner.h"

#include "Platform/AtomicFile.h"

#include "LSPDomain/LanguageServerReadinessCatalog.h"
#include "LSPInfrastructure/LSPJSONCodec.h"
#include "LSPInfrastructure/LSPProcessEnvironment.h"
#include "LSPInfrastructure/LanguageServerReadinessProber.h"
#include "Platform/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QPromise>
#include <QThreadPool>

namespace LSPInfrastructure {

using namespace LSPDomain;

// The timeout bounds a single command, not a whole sequence: three steps may together take up to
// three times as long. The resolver may be null.
LanguageServerRemediationRunner::LanguageServerRemediationRunner(
    std::chrono::milliseconds timeout, qsizetype maxDetailBytes, std::shared_ptr<const LanguageServerProcessResolver> resolver)
    : timeout_(timeout), maxDetailBytes_(maxDetailBytes), resolver_(std::move(resolver))
{
}

// Without an injected resolver, a default one is shared by all runners. As a function-local static
// it is built once, even if pool threads get here together, and the reference stays valid after
// this runner is gone.
const LanguageServerProcessResolver& LanguageServerRemediationRunner::resolver() const
{
    if (resolver_)
        return *resolver_;
    static const LanguageServerProcessResolver process;
    return process;
}

QFuture<LanguageServerRemediationOutcome> LanguageServerRemediationRunner::run(const LanguageServerRemediation& remediation, const QUrl& workspaceRoot) const
{
    auto promise = std::make_shared<QPromise<LanguageServerRemediationOutcome>>();
    promise->start();
    auto future = promise->future();
    // The task holds copies of the runner and its arguments, so the caller may destroy its own
    // before the task ends. Cancelling the future does not stop a running command, because runSync
    // never looks at the promise.
    LanguageServerRemediationRunner self = *this;
    QThreadPool::globalInstance()->start([self, promise, remediation, workspaceRoot] {
        promise->addResult(self.runSync(remediation, workspaceRoot));
        promise->finish();
    });
    return future;
}

LanguageServerRemediationOutcome LanguageServerRemediationRunner::runSync(const LanguageServerRemediation& remediation, const QUrl& workspaceRoot) const
{
    using Kind = LanguageServerRemediation::Kind;
    switch (remediation.kind) {
    case Kind::runCommand: {
        const Line line = singleCommand(remediation.executable, remediation.arguments, workspaceRoot);
        return { line.success, line.text };
    }
    case Kind::runCommands: {
        const LanguageServerReadinessProber prober(resolver_);
        QStringList transcript;
        for (const auto& step : remediation.steps) {
            // Checked just before its step, not up front, so what earlier steps installed or
            // created counts. A skipped step leaves a line in the transcript and does not count as
            // a failure.
            if (step.skipIf && prober.isSatisfied(*step.skipIf, workspaceRoot)) {
                transcript.append(QStringLiteral("$ %1 %2 — skipped (already satisfied)").arg(step.executable, step.arguments.join(u' ')));
                continue;
            }
            const Line line = singleCommand(step.executable, step.arguments, workspaceRoot);
            transcript.append(line.text);
            // Later steps may build on this one, so the first failure ends the sequence; the
            // transcript then holds the earlier steps and the failing one's output.
            if (!line.success)
                return { false, transcript.join(u'\n') };
        }
        return { true, transcript.join(u'\n') };
    }
    case Kind::createFile: {
        const QString target = QDir(workspaceRoot.toLocalFile()).filePath(remediation.relativePath);
        // exists follows links and is false for a dangling one, hence the second test. Anything
        // already at the target counts as success and is left alone, so repeating the remedy
        // changes nothing.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return { true, target };
        if (const auto written = Platform::AtomicFile::write(target, remediation.contents.toUtf8()); !written)
            return { false, written.error().message() };
        return { true, target };
    }
    // Nothing is run here; success only means there is a text to show.
    case Kind::instructions: return { true, remediation.detail };
    }
    return { false, {} };
}

LanguageServerRemediationRunner::Line LanguageServerRemediationRunner::singleCommand(
    const QString& executable, const QStringList& arguments, const QUrl& workspaceRoot) const
{
    // An absolute path skips the lookup; if nothing is there, env exits with an error and its
    // message becomes the detail.
    if (!executable.startsWith(u'/') && !resolver().findExecutable(executable)) {
        QString message = QStringLiteral("'%1' is not installed.").arg(executable);
        if (const auto instruction = LanguageServerReadinessCatalog::systemPackageInstruction(executable))
            message += u' ' + *instruction;
        return { false, message };
    }
    QStringList resolved;
    const bool placeholders = std::any_of(arguments.begin(), arguments.end(),
        [](const QString& a) { return a.contains(QStringLiteral("{xcodeproj}")) || a.contains(QStringLiteral("{scheme}")); });
    if (placeholders) {
        // Listed only when an argument needs it. QDir sorts by name, ignoring case, so with
        // App.xcodeproj and Beta.xcodeproj the first one is chosen.
        const QStringList listing = QDir(workspaceRoot.toLocalFile()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        std::optional<QString> project;
        for (const QString& name : listing)
            if (name.endsWith(QStringLiteral(".xcodeproj"))) {
                project = name;
                break;
            }
        std::optional<QString> scheme;
        bool schemeLooked = false;
        // Taken by value, so the replacement leaves the caller's list untouched. The bare project
        // name is enough because the command runs in the root: "{xcodeproj}" becomes
        // "App.xcodeproj".
        for (QString argument : arguments) {
            if (argument.contains(QStringLiteral("{xcodeproj}"))) {
                if (!project)
                    return { false, QStringLiteral("No .xcodeproj found in ") + workspaceRoot.toLocalFile() };
                argument.replace(QStringLiteral("{xcodeproj}"), *project);
            }
            if (argument.contains(QStringLiteral("{scheme}"))) {
                // Discovery starts a process of its own, so it runs at most once per command,
                // however many arguments name the scheme.
                if (!schemeLooked) {
                    scheme = discoverScheme(project, workspaceRoot);
                    schemeLooked = true;
                }
                if (!scheme)
                    return { false, QStringLiteral("Could not determine the project's scheme (xcodebuild -list failed)") };
                argument.replace(QStringLiteral("{scheme}"), *scheme);
            }
            resolved.append(argument);
        }
    } else {
        resolved = arguments;
    }
    const LanguageServerRemediationOutcome outcome = runCommand(executable, resolved, workspaceRoot);
    // The joined form is for reading only; the process gets the arguments as a list, so spaces
    // inside one do not split it.
    QString line = QStringLiteral("$ %1 %2").arg(executable, resolved.join(u' '));
    if (!outcome.detail.isEmpty())
        line += u'\n' + outcome.detail;
    return { outcome.success, line };
}

std::optional<QString> LanguageServerRemediationRunner::discoverScheme(const std::optional<QString>& project, const QUrl& workspaceRoot) const
{
    // Uses its own limits instead of this runner's. Output keeps its tail, so a small limit would
    // cut off the start of the JSON and make it unparsable.
    const LanguageServerRemediationRunner lister(std::chrono::seconds(60), 524288, resolver_);
    const auto listed = lister.runCommand("xcodebuild", { "-list", "-json" }, workspaceRoot);
    // Standard error is merged into the output, so warnings may come before the JSON; parsing
    // starts at the first brace.
    const qsizetype brace = listed.detail.indexOf(u'{');
    if (listed.success && brace >= 0) {
        if (const auto json = parseJSON(listed.detail.mid(brace).toUtf8())) {
            const LSPJSONValue* container = json->member(u"project");
            if (!container)
                container = json->member(u"workspace");
            const LSPJSONValue* schemes = container ? container->member(u"schemes") : nullptr;
            if (schemes && schemes->asArray() && !schemes->asArray()->empty()) {
                const bool allStrings = std::all_of(schemes->asArray()->begin(), schemes->asArray()->end(), [](const auto& v) { return v.isString(); });
                if (allStrings)
                    return *schemes->asArray()->front().asString();
            }
        }
    }
    if (!project)
        return std::nullopt;
    // Falls back to the project's name without the ten characters of ".xcodeproj": "App.xcodeproj"
    // gives "App". The caller only passes names with that ending.
    return project->chopped(10);
}

LanguageServerRemediationOutcome LanguageServerRemediationRunner::runCommand(
    const QString& executable, const QStringList& arguments, const QUrl& workspaceRoot) const
{
    Platform::ProcessLaunch launch;
    launch.program = QStringLiteral("/usr/bin/env");
    launch.arguments = QStringList { executable } + arguments;
    launch.workingDirectory = workspaceRoot.toLocalFile();
    QProcessEnvironment environment;
    const auto variables = LSPProcessEnvironment::make(LSPProcessEnvironment::current(), resolver().searchPath(), std::nullopt);
    for (auto it = variables.begin(); it != variables.end(); ++it)
        environment.insert(it.key(), it.value());
    launch.environment = environment;
    // A command that asks a question reads end of file instead of waiting for an answer until the
    // timeout.
    launch.standardInput = Platform::ProcessLaunch::Stdio::Null;
    launch.standardOutput = Platform::ProcessLaunch::Stdio::Pipe;
    launch.standardError = Platform::ProcessLaunch::Stdio::MergeWithStdout;
    Platform::ProcessRunner::Options options;
    options.timeout = timeout_;
    options.killGrace = std::chrono::seconds(5);
    options.maxStandardOutputBytes = maxDetailBytes_;
    options.overflow = Platform::ProcessRunner::Overflow::KeepLast;
    const auto result = Platform::ProcessRunner::shared().runSync(launch, options);
    // This covers failing to start env itself; a program env cannot find shows up as a non-zero
    // exit below.
    if (!result.launched())
        return { false, result.launchError->message() };
    QByteArray output = result.standardOutput;
    bool success = result.exitStatus.succeeded();
    if (result.timedOut) {
        // Whole seconds, rounded down: 1500 ms reads "1s". The note goes last so that trimming
        // from the left keeps it. With a limit of 100 bytes, full output plus the 22 bytes for
        // "90s" makes 122, within the 164 allowed.
        output += "\n[timed out after " + QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count())) + "s]";
        if (output.size() > maxDetailBytes_ + 64)
            output = output.right(maxDetailBytes_ + 64);
        // A command may handle SIGTERM and still exit with 0, so a time-out overrides the status.
        success = false;
    }
    return { success, QString::fromUtf8(output).trimmed() };
}

} // namespace LSPInfrastructure
