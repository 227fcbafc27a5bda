/*
 * Finds the GitHub command-line tool, runs it through the same process runner as git, and indexes
 * the pull requests it lists by head branch. The lookup and the run start from one environment, so
 * the PATH that is searched is the one the caller supplied. Parsing is strict and tells bad output
 * from an empty list, but openPullRequests folds every failure into an empty hash, so its callers
 * cannot tell a failure from a repository without pull requests.
 */
#include "GitInfrastructure/GitHubCLI.h"

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "GitInfrastructure/GitEnvironment.h"
#include "GitInfrastructure/GitProcessRunner.h"

namespace GitInfrastructure::GitHubCLI {

using namespace GitDomain;

namespace {

// The isFile test matters because folders usually carry the execute bit too, and a folder named
// "gh" must not match.
bool executableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// JSON numbers arrive as doubles, so 12 is accepted and 12.5 is not. Beyond 2^53 a double no
// longer holds every whole number, and such a value could be a rounded one.
std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

} // namespace

std::optional<QUrl> executableURL(const QProcessEnvironment& environment)
{
    QStringList candidates;
    for (const QString& folder : environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder)) // a relative entry would depend on the current folder
            candidates << folder + QStringLiteral("/gh");
    candidates << QStringLiteral("/usr/local/bin/gh") << QStringLiteral("/usr/bin/gh");
    for (const QString& candidate : candidates)
        if (executableFile(candidate))
            return QUrl::fromLocalFile(QDir::cleanPath(candidate));
    return std::nullopt;
}

std::optional<QHash<QString, GitHubPR>> parsePullRequests(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QHash<QString, GitHubPR> byBranch;
    // One malformed record rejects the whole listing, so a caller never gets a partial result that
    // looks complete.
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject record = value.toObject();
        const std::optional<qint64> number = integer(record.value(QStringLiteral("number")));
        const QJsonValue head = record.value(QStringLiteral("headRefName"));
        const QJsonValue base = record.value(QStringLiteral("baseRefName"));
        const QJsonValue draft = record.value(QStringLiteral("isDraft"));
        const QJsonValue url = record.value(QStringLiteral("url"));
        const QJsonValue title = record.value(QStringLiteral("title"));
        if (!number || !head.isString() || !base.isString() || !draft.isBool() || !url.isString() || !title.isString())
            return std::nullopt;
        // insert replaces an existing entry, which is how the later of two pull requests from the
        // same branch wins.
        byBranch.insert(head.toString(), GitHubPR{*number, head.toString(), base.toString(), draft.toBool(), url.toString(), title.toString()});
    }
    return byBranch;
}

QFuture<QHash<QString, GitHubPR>> openPullRequests(const QUrl& repository, const Options& options)
{
    const QProcessEnvironment base = options.environment.value_or(QProcessEnvironment::systemEnvironment());
    const std::optional<QUrl> tool = executableURL(base);
    // Without the tool no process is started and the future is already finished.
    if (!tool)
        return QtFuture::makeReadyFuture(QHash<QString, GitHubPR>());
    GitProcessRunner::Request request;
    request.executable = tool->toLocalFile();
    // The six names after --json are the keys parsePullRequests demands; dropping one here makes
    // it reject every record.
    request.arguments = {QStringLiteral("pr"),   QStringLiteral("list"), QStringLiteral("--state"), QStringLiteral("open"),
                         QStringLiteral("--limit"), QStringLiteral("200"), QStringLiteral("--json"),
                         QStringLiteral("number,headRefName,baseRefName,isDraft,url,title")};
    request.workingDirectory = repository.toLocalFile();
    request.environment = GitEnvironment::forGit(base);
    request.timeoutSeconds = options.timeoutSeconds;
    // The continuation does only short work, so it runs directly on the thread that finishes the
    // run. A run that gave no output value and one with a non-zero exit code are treated alike,
    // and the output of the latter is not parsed.
    return GitProcessRunner::run(std::move(request)).then(QtFuture::Launch::Sync, [](const GitResult<GitProcessRunner::Output>& output) {
        if (!output || output->exitCode != 0)
            return QHash<QString, GitHubPR>();
        return parsePullRequests(output->stdout).value_or(QHash<QString, GitHubPR>());
    });
}

} // namespace GitInfrastructure::GitHubCLI
