#include "GitInfrastructure/GitDiffParser.h"

#include <QHash>
#include <QSet>

#include "GitInfrastructure/GitOutputText.h"

namespace GitInfrastructure::GitDiffParser {

using namespace GitDomain;

namespace {

struct NumstatEntry {
    qint64 additions = 0;
    qint64 deletions = 0;
    bool isBinary = false;
};

struct NumstatLine {
    NumstatEntry entry;
    std::optional<qint64> additions; // as read, for the large-file test
    std::optional<qint64> deletions;
    QString literalPath;             // the path field unquoted
    QString path;                    // the new path of a rename
    std::optional<QString> oldPath;
};

GitChangeStatus nameStatusLetter(QChar letter)
{
    if (auto status = fromRawValue<GitChangeStatus>(QStringView(&letter, 1)))
        return *status;
    return GitChangeStatus::modified;
}

QList<QStringView> tabPieces(QStringView line) { return line.split(u'\t', Qt::SkipEmptyParts); }

// numstat writes a rename as "old => new", "dir/{old => new}/rest" or, when either path needs
// quoting, "\"old\" => \"new\"". No value when the field is not in one of these forms.
std::optional<std::pair<QString, QString>> renamedPaths(QStringView field)
{
    static constexpr QStringView arrow = u" => ";
    if (field.startsWith(u'"')) {
        qsizetype position = 0;
        auto old = GitOutputText::readQuoted(field, position);
        if (!old || !field.sliced(position).startsWith(arrow))
            return std::nullopt;
        return std::pair{*old, GitOutputText::path(field.sliced(position + arrow.size()))};
    }
    const qsizetype open = field.indexOf(u'{');
    const qsizetype middle = field.indexOf(arrow, open < 0 ? 0 : open);
    if (middle < 0)
        return std::nullopt;
    const qsizetype close = open < 0 ? -1 : field.indexOf(u'}', middle);
    if (open < 0 || close < 0)
        return std::pair{field.first(middle).toString(), GitOutputText::path(field.sliced(middle + arrow.size()))};
    const QStringView prefix = field.first(open);
    const QStringView suffix = field.sliced(close + 1);
    auto join = [&](QStringView mid) {
        QString joined = prefix.toString();
        // "{a => }" leaves a slash on both sides of the empty half.
        if (mid.isEmpty() && prefix.endsWith(u'/') && suffix.startsWith(u'/'))
            return joined.append(suffix.sliced(1));
        return joined.append(mid).append(suffix);
    };
    return std::pair{join(field.sliced(open + 1, middle - open - 1)), join(field.sliced(middle + arrow.size(), close - middle - arrow.size()))};
}

QList<NumstatLine> parseNumstat(QStringView text)
{
    QList<NumstatLine> lines;
    GitOutputText::forEachLine(text, [&](QStringView line) {
        const QList<QStringView> pieces = tabPieces(line);
        if (pieces.size() < 3)
            return;
        NumstatLine result;
        result.additions = GitOutputText::decimalInteger(pieces[0]);
        result.deletions = GitOutputText::decimalInteger(pieces[1]);
        result.entry = {result.additions.value_or(0), result.deletions.value_or(0), pieces[0] == u"-" && pieces[1] == u"-"};
        result.literalPath = GitOutputText::path(pieces[2]);
        result.path = result.literalPath;
        if (auto renamed = renamedPaths(pieces[2])) {
            result.oldPath = std::move(renamed->first);
            result.path = std::move(renamed->second);
        }
        lines.append(std::move(result));
    });
    return lines;
}

// Counts come from git's text and may be any 64-bit number: a sum past the type's range is
// large when the counts are, never a wrapped-round small one.
bool exceedsLineLimit(qint64 additions, qint64 deletions)
{
    qint64 total = 0;
    if (__builtin_add_overflow(additions, deletions, &total))
        return additions > 0;
    return total > largeFileLineLimit;
}

bool isLarge(const NumstatLine& line)
{
    return line.additions && line.deletions && exceedsLineLimit(*line.additions, *line.deletions);
}

qint64 hunkStart(QStringView header, QChar marker)
{
    for (QStringView piece : header.split(u' ', Qt::SkipEmptyParts)) {
        if (piece.isEmpty() || piece.front() != marker)
            continue;
        const QList<QStringView> numbers = piece.sliced(1).split(u',', Qt::SkipEmptyParts);
        const auto start = numbers.isEmpty() ? std::optional<qint64>(1) : GitOutputText::decimalInteger(numbers.front());
        // Far beyond any file's length: counting on from it could overflow.
        if (!start || *start < 0 || *start > (qint64(1) << 52))
            return 1;
        return *start;
    }
    return 1;
}

// Inside a hunk only the first character tells a line's kind, so an added "++i;" or a removed
// "-- comment" is read as the change it is.
QList<GitDiffLine> parseHunkLines(const QStringList& lines, QStringView header, const QString& hunkID)
{
    QList<GitDiffLine> parsed;
    parsed.reserve(lines.size());
    qint64 oldLine = hunkStart(header, u'-');
    qint64 newLine = hunkStart(header, u'+');
    const QString idPrefix = hunkID + u':';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& raw = lines[i];
        GitDiffLine line;
        line.id = idPrefix + QString::number(i);
        const QChar marker = raw.isEmpty() ? QChar() : raw.front();
        if (marker == u'+') {
            line.kind = GitDiffLineKind::addition;
            line.content = raw.sliced(1);
            line.newLine = newLine++;
        } else if (marker == u'-') {
            line.kind = GitDiffLineKind::deletion;
            line.content = raw.sliced(1);
            line.oldLine = oldLine++;
        } else if (marker == u'\\') {
            line.kind = GitDiffLineKind::metadata;
            line.content = raw;
        } else {
            line.kind = GitDiffLineKind::context;
            line.content = marker == u' ' ? raw.sliced(1) : raw;
            line.oldLine = oldLine++;
            line.newLine = newLine++;
        }
        parsed.append(std::move(line));
    }
    return parsed;
}

// The path of a "diff --git" header whose two sides name one file ("a/P b/P", either quoted);
// none for a rename or copy, whose path comes from the lines that follow.
std::optional<QString> pathFromEqualHalves(QStringView rest)
{
    if (rest.startsWith(u'"')) {
        qsizetype position = 0;
        auto a = GitOutputText::readQuoted(rest, position);
        if (!a || position >= rest.size() || rest[position] != u' ')
            return std::nullopt;
        ++position;
        auto b = GitOutputText::readQuoted(rest, position);
        if (!b || position != rest.size() || !a->startsWith(u"a/") || !b->startsWith(u"b/"))
            return std::nullopt;
        if (QStringView(*a).sliced(2) != QStringView(*b).sliced(2))
            return std::nullopt;
        return b->sliced(2);
    }
    if ((rest.size() - 5) % 2 != 0 || rest.size() < 5)
        return std::nullopt;
    const qsizetype length = (rest.size() - 5) / 2;
    const QStringView a = rest.first(length + 2);
    const QStringView b = rest.sliced(length + 3);
    if (!a.startsWith(u"a/") || rest[length + 2] != u' ' || !b.startsWith(u"b/") || a.sliced(2) != b.sliced(2))
        return std::nullopt;
    return b.sliced(2).toString();
}

struct UnifiedDiff {
    QHash<QString, QList<GitDiffHunk>> hunksByPath;
    QSet<QString> binaryPaths;
};

UnifiedDiff parseUnifiedDiff(QStringView text, const QSet<QString>& skip)
{
    UnifiedDiff result;
    std::optional<QString> path;
    bool pathPending = false; // a rename or copy whose path the following header lines give
    bool skipping = false;
    std::optional<QStringView> header;
    QStringList lines;

    auto finishHunk = [&] {
        if (path && header) {
            QList<GitDiffHunk>& hunks = result.hunksByPath[*path];
            GitDiffHunk hunk;
            hunk.id = *path + u'#' + QString::number(hunks.size());
            hunk.header = header->toString();
            hunk.parsedLines = parseHunkLines(lines, *header, hunk.id);
            hunk.lines = std::move(lines);
            hunks.append(std::move(hunk));
        }
        header.reset();
        lines = {};
    };
    auto setPath = [&](std::optional<QString> newPath) {
        path = std::move(newPath);
        if (path && path->isEmpty())
            path.reset();
        skipping = path && skip.contains(*path);
    };

    GitOutputText::forEachLine(text, [&](QStringView line) {
        if (line.startsWith(u"diff --git ")) {
            finishHunk();
            const auto halves = pathFromEqualHalves(line.sliced(11));
            setPath(halves);
            pathPending = !halves;
            return;
        }
        if (line.startsWith(u"diff --cc ") || line.startsWith(u"diff --combined ")) {
            // A combined diff of an unmerged path: its hunks have two marker columns, so they
            // are not read, and they never land in the file before it.
            finishHunk();
            setPath(GitOutputText::path(line.sliced(line.indexOf(u' ', 5) + 1)));
            pathPending = false;
            skipping = true;
            return;
        }
        if (line.startsWith(u"* Unmerged path ")) {
            // git's note before an unmerged file's section: no hunk's line, and no file's yet.
            finishHunk();
            setPath(std::nullopt);
            pathPending = false;
            return;
        }
        if (skipping)
            return;
        if (!header && pathPending) {
            std::optional<QString> found;
            if (line.startsWith(u"rename to ") || line.startsWith(u"copy to ")) {
                found = GitOutputText::path(line.sliced(line.indexOf(u" to ") + 4));
            } else if (line.startsWith(u"+++ ")) {
                QStringView name = line.sliced(4);
                if (name.endsWith(u'\t'))
                    name.chop(1);
                const QString unquoted = GitOutputText::path(name);
                if (unquoted.startsWith(u"b/"))
                    found = unquoted.sliced(2);
            }
            if (found) {
                setPath(std::move(found));
                pathPending = false;
                if (skipping)
                    return;
            }
        }
        if (line.startsWith(u"Binary files ") || line.startsWith(u"GIT binary patch")) {
            if (path)
                result.binaryPaths.insert(*path);
        } else if (line.startsWith(u"@@")) {
            finishHunk();
            header = line;
        } else if (header) {
            lines.append(line.toString());
        }
    });
    finishHunk();
    return result;
}

QList<GitDiffFile> parseNameStatus(QStringView text)
{
    QList<GitDiffFile> files;
    // git lists an unmerged path twice, as unmerged and with its working tree's change: it is
    // one file, in conflict.
    QSet<QString> unmerged;
    GitOutputText::forEachLine(text, [&](QStringView line) {
        const QList<QStringView> pieces = tabPieces(line);
        if (pieces.size() < 2)
            return;
        GitDiffFile file;
        file.status = nameStatusLetter(pieces[0].front());
        file.path = GitOutputText::path(pieces.back());
        if (pieces.size() >= 3)
            file.oldPath = GitOutputText::path(pieces[1]);
        if (unmerged.contains(file.path))
            return;
        if (file.status == GitChangeStatus::conflict)
            unmerged.insert(file.path);
        files.append(std::move(file));
    });
    return files;
}

} // namespace

QList<LargeFile> largeFiles(QStringView numstat)
{
    QList<LargeFile> result;
    for (const NumstatLine& line : parseNumstat(numstat))
        if (isLarge(line))
            result.append({line.path, line.oldPath});
    return result;
}

QStringList largeFilePaths(QStringView numstat)
{
    QStringList result;
    for (const LargeFile& file : largeFiles(numstat))
        result.append(file.path);
    return result;
}

QList<GitDiffFile> parse(QStringView nameStatus, QStringView numstat, QStringView diff)
{
    QList<GitDiffFile> files = parseNameStatus(nameStatus);
    if (files.isEmpty())
        return files;

    // A numstat line is found under its path as written and, for a rename, under its new path;
    // a later line for the same path replaces an earlier one.
    QHash<QString, NumstatEntry> counts;
    QSet<QString> large;
    for (const NumstatLine& line : parseNumstat(numstat)) {
        counts.insert(line.path, line.entry);
        if (line.literalPath != line.path)
            counts.insert(line.literalPath, line.entry);
        if (!line.entry.isBinary && exceedsLineLimit(line.entry.additions, line.entry.deletions)) {
            large.insert(line.path);
            large.insert(line.literalPath);
        }
    }
    const UnifiedDiff unified = parseUnifiedDiff(diff, large);

    for (GitDiffFile& file : files) {
        const auto entry = counts.constFind(file.path);
        if (entry != counts.constEnd()) {
            file.additions = entry->additions;
            file.deletions = entry->deletions;
        }
        if (large.contains(file.path)) {
            file.isCollapsedLarge = true;
            continue;
        }
        file.hunks = unified.hunksByPath.value(file.path);
        file.isBinary = unified.binaryPaths.contains(file.path)
            || (file.hunks.isEmpty() && entry != counts.constEnd() && entry->isBinary);
    }
    return files;
}

namespace {

// Where a hunk begins on the old side: its first old line, or for a hunk that only adds lines,
// the line after the one its header names.
std::optional<qint64> oldStart(const GitDiffHunk& hunk)
{
    for (const GitDiffLine& line : hunk.parsedLines) {
        if (line.oldLine)
            return line.oldLine;
    }
    return hunkStart(hunk.header, u'-') + 1;
}

} // namespace

bool leavesBaseLinesOut(const GitDiffFile& file)
{
    if (file.isBinary || file.isCollapsedLarge || file.hunks.isEmpty())
        return false;
    qint64 nextOld = 1;
    for (const GitDiffHunk& hunk : file.hunks) {
        if (oldStart(hunk).value_or(nextOld) > nextOld)
            return true;
        for (const GitDiffLine& line : hunk.parsedLines) {
            if (line.oldLine)
                nextOld = *line.oldLine + 1;
        }
    }
    // As much context after the last change as was asked for: the file may go on.
    qint64 trailing = 0;
    const QList<GitDiffLine>& last = file.hunks.constLast().parsedLines;
    for (auto it = last.crbegin(); it != last.crend() && it->kind != GitDiffLineKind::addition && it->kind != GitDiffLineKind::deletion; ++it)
        trailing += it->kind == GitDiffLineKind::context;
    return trailing >= wholeFileContext;
}

std::optional<GitDiffHunk> wholeFileHunk(const GitDiffFile& file, const QStringList& baseLines)
{
    GitDiffHunk whole;
    whole.id = file.path + QStringLiteral("#0");
    qint64 nextOld = 1;
    qint64 nextNew = 1;
    const auto context = [&](qint64 old) {
        GitDiffLine line;
        line.kind = GitDiffLineKind::context;
        line.oldLine = old;
        line.newLine = nextNew++;
        line.content = baseLines[old - 1];
        whole.parsedLines.append(std::move(line));
    };
    for (const GitDiffHunk& hunk : file.hunks) {
        const qint64 start = oldStart(hunk).value_or(nextOld);
        if (start < nextOld || start - 1 > baseLines.size())
            return std::nullopt;
        for (qint64 old = nextOld; old < start; ++old)
            context(old);
        nextOld = start;
        for (const GitDiffLine& line : hunk.parsedLines) {
            // The hunk must go on where the stretch before it ended, over the same old text.
            if (line.newLine && line.kind != GitDiffLineKind::deletion && *line.newLine != nextNew)
                return std::nullopt;
            if (line.oldLine && (*line.oldLine != nextOld || *line.oldLine > baseLines.size() || baseLines[*line.oldLine - 1] != line.content))
                return std::nullopt;
            if (line.oldLine)
                nextOld = *line.oldLine + 1;
            if (line.newLine)
                nextNew = *line.newLine + 1;
            whole.parsedLines.append(line);
        }
    }
    for (qint64 old = nextOld; old <= baseLines.size(); ++old)
        context(old);
    whole.header = QStringLiteral("@@ -1,%1 +1,%2 @@").arg(baseLines.size()).arg(nextNew - 1);
    whole.lines.reserve(whole.parsedLines.size());
    for (qsizetype i = 0; i < whole.parsedLines.size(); ++i) {
        GitDiffLine& line = whole.parsedLines[i];
        line.id = whole.id + u':' + QString::number(i);
        switch (line.kind) {
        case GitDiffLineKind::context:
            whole.lines.append(u' ' + line.content);
            break;
        case GitDiffLineKind::addition:
            whole.lines.append(u'+' + line.content);
            break;
        case GitDiffLineKind::deletion:
            whole.lines.append(u'-' + line.content);
            break;
        case GitDiffLineKind::metadata:
            whole.lines.append(line.content);
            break;
        }
    }
    return whole;
}

} // namespace GitInfrastructure::GitDiffParser
