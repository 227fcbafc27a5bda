#include "GitDomain/GitError.h"
#include "GitDomain/GitRepositoryWatchReason.h"

#include <cstring>

namespace GitDomain {

namespace {

const detail::RawValueTable<GitRepositoryWatchReason, 4> watchReasons = {
    {GitRepositoryWatchReason::initial, u"initial"},
    {GitRepositoryWatchReason::repositoryCreated, u"repositoryCreated"},
    {GitRepositoryWatchReason::repositoryMetadataChanged, u"repositoryMetadataChanged"},
    {GitRepositoryWatchReason::periodicRefresh, u"periodicRefresh"},
};

} // namespace

QString rawValue(GitRepositoryWatchReason reason) { return detail::rawValueOfCase(watchReasons, reason); }

template <>
std::optional<GitRepositoryWatchReason> fromRawValue<GitRepositoryWatchReason>(QStringView raw)
{
    return detail::caseForRawValue(watchReasons, raw);
}

std::optional<GitRepositoryWatchReason> gitRepositoryWatchReasonFromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue<GitRepositoryWatchReason>(value.toString());
}

QString GitLaunchFailure::message() const
{
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not be in the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return QStringLiteral("could not start %1: %2").arg(executable, QString::fromLocal8Bit(text));
}

QString GitError::message() const
{
    if (const GitProcessError* error = processError()) {
        const QString text = error->stderr.trimmed();
        if (!text.isEmpty())
            return text;
        return QStringLiteral("git %1 exited with status %2").arg(error->arguments.join(u' ')).arg(error->exitCode);
    }
    return launchFailure()->message();
}

} // namespace GitDomain
