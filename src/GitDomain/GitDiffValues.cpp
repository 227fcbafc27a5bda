/*
 * Turns the diff enumerations into text and back through two tables, and builds a tab reference's
 * key, title, URL and hash. The scope's raw value goes into the key, and the key fills the URL's
 * path, so changing a text in `tabScopes` changes all three.
 */
#include "GitDomain/GitDiffLineKind.h"
#include "GitDomain/GitDiffTabReference.h"
#include "GitDomain/GitDiffTabScope.h"

#include <QStringList>

namespace GitDomain {

namespace {

// A new case needs a row and a larger count; without a row its raw value is empty.
const detail::RawValueTable<GitDiffLineKind, 4> lineKinds = {
    {GitDiffLineKind::context, u"context"},
    {GitDiffLineKind::addition, u"addition"},
    {GitDiffLineKind::deletion, u"deletion"},
    {GitDiffLineKind::metadata, u"metadata"},
};

const detail::RawValueTable<GitDiffTabScope, 4> tabScopes = {
    {GitDiffTabScope::unstaged, u"unstaged"},
    {GitDiffTabScope::staged, u"staged"},
    {GitDiffTabScope::commit, u"commit"},
    {GitDiffTabScope::workingTree, u"workingTree"},
};

const QLatin1StringView urlScheme("zirko-git-diff");

} // namespace

QString rawValue(GitDiffLineKind kind) { return detail::rawValueOfCase(lineKinds, kind); }

template <>
std::optional<GitDiffLineKind> fromRawValue<GitDiffLineKind>(QStringView raw) { return detail::caseForRawValue(lineKinds, raw); }

QString rawValue(GitDiffTabScope scope) { return detail::rawValueOfCase(tabScopes, scope); }

QString title(GitDiffTabScope scope)
{
    switch (scope) {
    case GitDiffTabScope::staged:
        return QStringLiteral("Staged");
    case GitDiffTabScope::commit:
        return QStringLiteral("Commit");
    case GitDiffTabScope::unstaged:
    case GitDiffTabScope::workingTree:
        break;
    }
    return QStringLiteral("Working Tree");
}

template <>
std::optional<GitDiffTabScope> fromRawValue<GitDiffTabScope>(QStringView raw) { return detail::caseForRawValue(tabScopes, raw); }

QString GitDiffTabReference::key() const
{
    // Absent commits leave no gap: "commit:a1:b2:src/x.cpp" with both, "unstaged:src/x.cpp" with
    // neither.
    QStringList parts{rawValue(scope)};
    if (parentCommit)
        parts << *parentCommit;
    if (commit)
        parts << *commit;
    parts << path;
    return parts.join(u':');
}

QString GitDiffTabReference::title() const
{
    // Trailing slashes go first, so "src/lib/" gives "lib diff" rather than a bare " diff".
    QStringView name(path);
    while (name.endsWith(u'/'))
        name.chop(1);
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash >= 0)
        name = name.mid(slash + 1);
    return name.toString() + QStringLiteral(" diff");
}

QUrl GitDiffTabReference::url() const
{
    // The characters a URL path may carry unescaped: unreserved, sub-delimiters, ":", "@", "/".
    const QByteArray encodedKey = key().toUtf8().toPercentEncoding("!$&'()*+,;=:@/");
    QUrl result;
    result.setScheme(urlScheme);
    // QUrl lower-cases hosts, so `workingTree` reads "workingtree" here; the key in the path keeps
    // its case.
    result.setHost(rawValue(scope));
    // The key is already percent-encoded; the default decoded mode would escape each "%" again,
    // turning "%20" into "%2520".
    result.setPath(u'/' + QString::fromLatin1(encodedKey), QUrl::TolerantMode);
    if (result.isValid())
        return result;
    return QUrl::fromLocalFile(QStringLiteral("/zirko-git-diff/") + key());
}

size_t qHash(const GitDiffTabReference& reference, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, reference.path);
    seed = combine(seed, rawValue(reference.scope));
    // Hashing the presence flag too keeps an absent commit apart from an empty one, as equality
    // does.
    seed = combine(seed, reference.parentCommit.has_value());
    seed = combine(seed, reference.parentCommit.value_or(QString()));
    seed = combine(seed, reference.commit.has_value());
    return combine(seed, reference.commit.value_or(QString()));
}

} // namespace GitDomain
