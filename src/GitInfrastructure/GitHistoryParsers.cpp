/*
 * Turns the text of git's log, stash, branch and worktree listings into domain values. Each parser
 * makes one pass over the text, keeps the order of the listing, and skips a record that lacks its
 * required fields instead of failing the whole read. The log, stash and branch parsers handle each
 * record on its own, while the worktree parser gathers a block of lines and closes it at a blank
 * line. The parsers keep no state between calls, and the values they return own copies of their
 * strings, so the source text may go away afterwards.
 */
#include <cmath>

#include <QLocale>
#include <QTimeZone>

#include "GitInfrastructure/GitBranchRefParser.h"
#include "GitInfrastructure/GitLogParser.h"
#include "GitInfrastructure/GitOutputText.h"
#include "GitInfrastructure/GitStashParser.h"
#include "GitInfrastructure/GitWorktreeListParser.h"

namespace GitInfrastructure {

using namespace GitDomain;

namespace {

// Splits at LF only, dropping empty lines.
template <typename Line>
void forEachNonEmptyLine(QStringView text, Line&& line)
{
    for (QStringView piece : text.tokenize(u'\n', Qt::SkipEmptyParts))
        line(piece);
}

} // namespace

QList<GitCommit> GitLogParser::parse(QStringView text)
{
    QList<GitCommit> commits;
    for (QStringView record : text.tokenize(u'\x1e', Qt::SkipEmptyParts)) {
        // git writes a line break between records.
        while (!record.isEmpty() && (record.front() == u'\n' || record.front() == u'\r'))
            record = record.sliced(1);
        // Empty fields are kept here, because the fields are found by position: a root commit has
        // no parents, yet its author must still be field 2. A line break left after the last
        // record gives a single empty field and is dropped by the size check.
        const QList<QStringView> fields = record.split(u'\x1f');
        if (fields.size() < 7 || fields[0].isEmpty())
            continue;
        GitCommit commit;
        commit.hash = fields[0].toString();
        for (QStringView parent : fields[1].tokenize(u' ', Qt::SkipEmptyParts))
            commit.parents.append(parent.toString());
        commit.authorName = fields[2].toString();
        commit.authorEmail = fields[3].toString();
        commit.date = QDateTime::fromSecsSinceEpoch(GitOutputText::decimalInteger(fields[4]).value_or(0), QTimeZone::utc());
        // A number that parses can still lie outside the range of dates, so the epoch fallback is
        // needed a second time.
        if (!commit.date->isValid())
            commit.date = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
        commit.subject = fields[5].toString();
        // For example "HEAD -> main, tag: v1" gives "HEAD -> main" and "tag: v1"; a commit without
        // refs gives an empty list.
        for (QStringView ref : fields[6].tokenize(u',')) {
            ref = GitOutputText::trimmedHorizontal(ref);
            if (!ref.isEmpty())
                commit.refs.append(ref.toString());
        }
        commits.append(std::move(commit));
    }
    return commits;
}

QList<GitStashEntry> GitStashParser::parse(QStringView text)
{
    QList<GitStashEntry> entries;
    forEachNonEmptyLine(text, [&](QStringView line) {
        const qsizetype separator = line.indexOf(u'\x1f');
        const QStringView name = separator < 0 ? line : line.first(separator);
        if (name.isEmpty())
            return;
        const QStringView subject = separator < 0 ? QStringView() : line.sliced(separator + 1);
        GitStashEntry entry{name.toString(), std::nullopt, subject.toString()};
        static constexpr QStringView wip = u"WIP on ";
        // "WIP on main: 1a2b3c4 Fix" becomes branch "main" and message "1a2b3c4 Fix". The first
        // colon ends the branch, as git allows none in a branch name. Any other subject stays
        // whole as the message, with no branch.
        if (subject.startsWith(wip)) {
            if (const qsizetype colon = subject.indexOf(u':', wip.size()); colon >= 0) {
                entry.branch = subject.sliced(wip.size(), colon - wip.size()).toString();
                entry.message = GitOutputText::trimmedHorizontal(subject.sliced(colon + 1)).toString();
            }
        }
        entries.append(std::move(entry));
    });
    return entries;
}

QList<GitBranchRef> GitBranchRefParser::parse(QStringView text)
{
    QList<GitBranchRef> refs;
    forEachNonEmptyLine(text, [&](QStringView line) {
        const QList<QStringView> pieces = line.split(u'\t');
        if (pieces.size() < 3)
            return;
        GitBranchRef ref;
        ref.isHead = GitOutputText::trimmedHorizontal(pieces[0]) == u"*";
        ref.name = GitOutputText::trimmedHorizontal(pieces[1]).toString();
        if (ref.name.isEmpty())
            return;
        ref.objectname = GitOutputText::trimmedHorizontal(pieces[2]).toString();
        if (pieces.size() > 3) {
            bool ok = false;
            const double seconds = QLocale::c().toDouble(GitOutputText::trimmedHorizontal(pieces[3]), &ok);
            // The bound keeps the later multiplication in range: 1e14 seconds is 1e17
            // milliseconds, which still fits in qint64. A date that fails any check is left unset
            // and the branch is still listed.
            if (ok && std::isfinite(seconds) && std::abs(seconds) < 1e14) {
                const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), QTimeZone::utc());
                if (date.isValid())
                    ref.committerDate = date;
            }
        }
        refs.append(std::move(ref));
    });
    return refs;
}

QList<GitWorktreeListing> GitWorktreeListParser::parse(QStringView text)
{
    QList<GitWorktreeListing> listings;
    GitWorktreeListing current;
    bool hasPath = false;
    // Closes the block being gathered. The first block with a path becomes the main worktree, so
    // isMain has to be read before the append. Resetting `current` afterwards keeps flags such as
    // isBare from leaking into the next block; lines gathered without a path are discarded.
    auto finish = [&] {
        if (hasPath) {
            current.isMain = listings.isEmpty();
            listings.append(std::move(current));
        }
        current = {};
        hasPath = false;
    };
    // Empty lines must be kept by this split, since they are what ends a block.
    for (QStringView rawLine : text.tokenize(u'\n')) {
        const QStringView line = GitOutputText::trimmedHorizontal(rawLine);
        if (line.isEmpty()) {
            finish();
            continue;
        }
        // Only the first space parts key from value, so a path or lock reason with spaces in it
        // stays whole.
        const qsizetype space = line.indexOf(u' ');
        const QStringView key = space < 0 ? line : line.first(space);
        const QStringView value = space < 0 ? QStringView() : line.sliced(space + 1);
        if (key == u"worktree") {
            current.path = QUrl::fromLocalFile(value.toString());
            hasPath = true;
        } else if (key == u"HEAD") {
            current.head = value.isEmpty() ? std::nullopt : std::optional<QString>(value.toString());
        } else if (key == u"branch") {
            current.branch = (value.startsWith(u"refs/heads/") ? value.sliced(11) : value).toString();
        } else if (key == u"bare") {
            current.isBare = true;
        } else if (key == u"detached") {
            current.isDetached = true;
        } else if (key == u"locked") {
            // A lock without a reason gets the word "locked", so that it still differs from no
            // lock.
            current.lockReason = value.isEmpty() ? QStringLiteral("locked") : value.toString();
        }
    }
    // The last block may end with the text instead of a blank line. After a blank line this call
    // adds nothing, because hasPath is already false.
    finish();
    return listings;
}

} // namespace GitInfrastructure
