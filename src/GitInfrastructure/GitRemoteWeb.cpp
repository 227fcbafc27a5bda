/*
 * Turns the address of a folder's "origin" remote into https addresses that a browser can open.
 * The calls that need git run it through `LocalGitCommands` and give a future; the others work on
 * strings and URLs alone. `branchURL` continues the result of `remoteWebURL`, whose text goes
 * through `webURL`, and appends what `branchPath` gives. Failures come out as an empty optional
 * without a reason, so a failed git run and a remote with no web form look alike.
 */
#include "GitInfrastructure/GitRemoteWeb.h"

#include <QStringDecoder>

#include "GitInfrastructure/LocalGitCommands.h"

namespace GitInfrastructure::GitRemoteWeb {

using namespace GitDomain;

namespace {

std::optional<QUrl> httpsURL(const QString& host, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    url.setPath(path, QUrl::DecodedMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> webURL(const QString& remote)
{
    QString text = remote;
    if (text.endsWith(QStringLiteral(".git")))
        text.chop(4);
    // Only text with both "@" and ":" and no "://" is read as the short form. The rest goes to
    // QUrl, where a plain path such as "/srv/app" ends as nothing because it has no host.
    const bool urlForm = text.contains(QStringLiteral("://")) || !text.contains(u'@') || !text.contains(u':');
    if (urlForm) {
        const QUrl parsed(text, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.host().isEmpty())
            return std::nullopt;
        // Decoded because `httpsURL` sets the path in decoded mode, which takes "%" literally:
        // "a%20b" passed on as it is would come out as "a%2520b".
        QString path = parsed.path(QUrl::FullyDecoded);
        if (!path.startsWith(u'/'))
            path.prepend(u'/');
        if (path == u"/")
            return std::nullopt;
        return httpsURL(parsed.host(), path);
    }
    const qsizetype at = text.indexOf(u'@');
    const qsizetype colon = text.indexOf(u':');
    // A colon before the "@" leaves no host between them.
    if (colon < at)
        return std::nullopt;
    const QString host = text.sliced(at + 1, colon - at - 1);
    const QString path = text.sliced(colon + 1);
    if (host.isEmpty() || path.isEmpty())
        return std::nullopt;
    // A URL with a host is valid only if its path begins with "/", which the short form leaves
    // out.
    return httpsURL(host, u'/' + path);
}

QString branchPath(const QString& host, const QString& branch)
{
    // "/" stays, so "feature/x" remains two path segments, while "fix#12" becomes "fix%2312"; a
    // bare "#" would start a fragment.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(branch, "!$&'()*+,;=:@/"));
    if (host.contains(QStringLiteral("gitlab")))
        return QStringLiteral("/-/tree/") + encoded;
    if (host.contains(QStringLiteral("bitbucket")))
        return QStringLiteral("/src/") + encoded;
    return QStringLiteral("/tree/") + encoded;
}

std::optional<QUrl> branchURLFromRepository(const QUrl& repository, const QString& branch)
{
    const QString trimmed = branch.trimmed();
    if (trimmed.isEmpty())
        return repository;
    // Joined as encoded text because the branch part is already percent-encoded; setting it as a
    // decoded path would encode its "%" again.
    const QUrl url(repository.toString(QUrl::FullyEncoded) + branchPath(repository.host(), trimmed), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QFuture<std::optional<QUrl>> remoteWebURL(const QUrl& folder, const LocalGitService::Options& options)
{
    const LocalGitCommands commands(folder, options.executable, options.environment);
    // The raw run is used, not `startGit`, because the bytes are needed to tell invalid UTF-8 from
    // good text.
    return commands.startRun({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")})
        .then(QtFuture::Launch::Sync, [](const GitResult<GitProcessRunner::Output>& output) -> std::optional<QUrl> {
            if (!output || output->exitCode != 0)
                return std::nullopt;
            // Stateless makes a sequence cut off at the end count as an error. Decoding happens on
            // conversion to QString, so `hasError` must be asked after that.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoder.decode(output->stdout);
            if (decoder.hasError())
                return std::nullopt;
            const QString remote = text.trimmed();
            if (remote.isEmpty())
                return std::nullopt;
            return webURL(remote);
        });
}

QFuture<std::optional<QUrl>> branchURL(const QUrl& folder, const QString& branch, const LocalGitService::Options& options)
{
    // The branch is captured by value, since the continuation may run after this call has
    // returned.
    return remoteWebURL(folder, options).then(QtFuture::Launch::Sync, [branch](const std::optional<QUrl>& repository) -> std::optional<QUrl> {
        if (!repository)
            return std::nullopt;
        return branchURLFromRepository(*repository, branch);
    });
}

} // namespace GitInfrastructure::GitRemoteWeb
