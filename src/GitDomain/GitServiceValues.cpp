#include "GitDomain/GitError.h"
#include "GitDomain/GitRepositoryWatchReason.h"

#include <algorithm>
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

namespace {

// Lines git prints on its way, not about what went wrong.
bool isNoise(QStringView line)
{
    QStringView text = line;
    if (text.startsWith(u"remote:"))
        text = text.mid(7).trimmed();
    if (text.isEmpty())
        return true;
    // The remote's address ("To ../r.git"), not a sentence ("To add an exception…, call:").
    if ((text.startsWith(u"To ") || text.startsWith(u"From ")) && !text.mid(text.indexOf(u' ') + 1).contains(u' '))
        return true;
    static const char16_t* const prefixes[] = {u"hint:", u"Enumerating objects", u"Counting objects", u"Compressing objects",
        u"Writing objects", u"Receiving objects", u"Resolving deltas", u"Unpacking objects", u"Total ", u"Delta compression"};
    for (const char16_t* prefix : prefixes) {
        if (text.startsWith(QStringView(prefix)))
            return true;
    }
    return false;
}

} // namespace

QString GitError::reason(int maximumLines) const
{
    const GitProcessError* error = processError();
    if (!error)
        return message();
    QStringList lines;
    // Progress rewrites its line with carriage returns: each piece counts as a line of its own.
    QString text = error->stderr;
    text.replace(u'\r', u'\n');
    for (const QString& piece : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = piece.trimmed();
        if (!isNoise(line))
            lines.append(line);
    }
    if (lines.isEmpty())
        return message();
    maximumLines = std::max(maximumLines, 1);
    const qsizetype tail = std::max<qsizetype>(0, lines.size() - maximumLines);
    // git's own statement of what it could not do ("fatal: Unable to create '…/index.lock': File
    // exists.") comes first, and its advice after it: the statement stays, with the last lines.
    const auto statement = std::find_if(lines.cbegin(), lines.cbegin() + tail,
        [](const QString& line) { return line.startsWith(u"fatal:") || line.startsWith(u"error:"); });
    if (statement == lines.cbegin() + tail)
        return lines.mid(tail).join(u'\n');
    return (QStringList { *statement } + lines.mid(tail + 1)).join(u'\n');
}

} // namespace GitDomain
