/*
 * Joins the comparisons of many files into one text and moves each file's line-based marks to
 * their place in it. For each document, build first asks evaluate whether the file is to be
 * collapsed: if so, it contributes a header and no lines, and if not, its projection is copied
 * with every line number shifted by the lines already placed. That running offset ties together
 * the text, decorations, deletion blocks, folds, widget rows and excerpts, so it moves on only
 * after a file is fully added. The resulting MultibufferOffsetMap translates between combined
 * lines and lines of one file.
 */
#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"
#include "EditorDomain/MultibufferBigFilePolicy.h"
#include "EditorDomain/MultibufferModel.h"

#include <QLocale>

#include <algorithm>

namespace EditorDomain {

namespace {

    // Counts the bytes without converting the text: "a" is 1, "é" 2, "€" 3, and a surrogate pair 4
    // for its two UTF-16 units, which is why the index skips the second.
    qint64 utf8Length(QStringView text)
    {
        qint64 bytes = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                bytes += 1;
            } else if (c < 0x800) {
                bytes += 2;
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                bytes += 4;
                ++i;
            } else {
                bytes += 3; // a lone surrogate is written as U+FFFD
            }
        }
        return bytes;
    }

    QString largeFileLabel(qint64 lines)
    {
        // Grouped as English writes it, whatever the locale: "50,000".
        return QStringLiteral("very large file (") + QLocale(QLocale::English).toString(lines) + QStringLiteral(" lines) \u2014 collapsed");
    }

    EditorWidgetRow fileHeader(qint64 anchor, const QString& path, qint64 added, qint64 removed, const QString& note, bool opensDiff = false)
    {
        return { anchor, EditorWidgetRow::FileHeader { path, added, removed, note, opensDiff } };
    }

    // Too long, too large or minified: its lines are there, only too many for the one buffer.
    bool collapsedForSize(const MultibufferBigFilePolicy::Reason& reason)
    {
        using R = MultibufferBigFilePolicy::Reason;
        // The answer becomes the header's opensDiff flag. Binary files and those collapsed by the
        // producer's counts leave it false.
        return std::holds_alternative<R::TooManyLines>(reason.value) || std::holds_alternative<R::TooLarge>(reason.value)
            || std::holds_alternative<R::Minified>(reason.value);
    }

} // namespace

QString MultibufferBigFilePolicy::Reason::label() const
{
    using R = Reason;
    if (const auto* tooMany = std::get_if<R::TooManyLines>(&value))
        return largeFileLabel(tooMany->lines);
    // Megabytes are decimal here: 1,520,000 bytes reads "1.5 MB".
    if (const auto* tooLarge = std::get_if<R::TooLarge>(&value)) {
        // One digit after the point, whatever the locale.
        return QStringLiteral("very large file (") + QString::number(static_cast<double>(tooLarge->bytes) / 1'000'000.0, 'f', 1)
            + QStringLiteral(" MB) \u2014 collapsed");
    }
    if (std::holds_alternative<R::Minified>(value))
        return QStringLiteral("generated or minified file \u2014 collapsed");
    // Same wording as for too many lines, but the number is added plus removed lines, not the
    // file's length.
    if (const auto* collapsed = std::get_if<R::CollapsedLarge>(&value))
        return largeFileLabel(collapsed->changedLines);
    return QStringLiteral("binary file \u2014 collapsed");
}

std::optional<MultibufferBigFilePolicy::Reason> MultibufferBigFilePolicy::evaluate(const EditorComparisonDocument& document)
{
    if (document.isBinary)
        return Reason { Reason::Binary {} };
    // The presence of these counts is enough to collapse the file, however small they are, and the
    // hunks are not looked at.
    if (document.collapsedChangeCounts)
        return Reason { Reason::CollapsedLarge { document.collapsedChangeCounts->added + document.collapsedChangeCounts->removed } };
    // The tallies run across all hunks, so the limits apply to the whole file.
    qint64 bytes = 0;
    qint64 lines = 0;
    qint64 longest = 0;
    for (const EditorComparisonHunk& hunk : document.hunks) {
        for (const EditorComparisonLine& line : hunk.lines) {
            if (line.kind == EditorComparisonLineKind::metadata)
                continue;
            const qint64 length = utf8Length(line.text);
            bytes += length + 1;
            longest = std::max(longest, length);
            // Length is tested before the other two limits, so a single row of 1,600,000 bytes is
            // reported as minified and not as too large. A row of exactly 50,000 bytes still
            // passes.
            if (longest > maxLineLength)
                return Reason { Reason::Minified { longest } };
            // Row 10,001 is the first to collapse the file. Deletions count towards this limit
            // although the total below leaves them out.
            if (++lines > maxLineCount) {
                // The label names the file's own length (its lines on the side shown), not where the
                // count stopped nor the removed lines the rows also hold.
                qint64 total = 0;
                // Starts over from the first hunk: 9,000 context lines, 3,000 insertions and 2,000
                // deletions give a total of 12,000.
                for (const EditorComparisonHunk& each : document.hunks)
                    total += std::count_if(each.lines.begin(), each.lines.end(), [](const EditorComparisonLine& line) {
                        return line.kind == EditorComparisonLineKind::context || line.kind == EditorComparisonLineKind::insertion;
                    });
                return Reason { Reason::TooManyLines { total } };
            }
            if (bytes > maxByteCount)
                return Reason { Reason::TooLarge { bytes } };
        }
    }
    return std::nullopt;
}

MultibufferOffsetMap::MultibufferOffsetMap(std::vector<Entry> list)
    : entries(std::move(list))
{
    // A collapsed file has no lines and shares its start with the file after it. The stable sort
    // keeps such entries in document order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.lineStart < b.lineStart; });
}

std::optional<std::pair<QString, qint64>> MultibufferOffsetMap::location(qint64 line) const
{
    for (const Entry& entry : entries) {
        if (entry.lineCount > 0 && line >= entry.lineStart && line <= entry.lineStart + entry.lineCount - 1)
            return std::pair { entry.fileID, line - entry.lineStart + 1 };
    }
    return std::nullopt;
}

std::optional<qint64> MultibufferOffsetMap::line(const QString& fileID, qint64 localLine) const
{
    for (const Entry& entry : entries) {
        if (entry.fileID == fileID && localLine >= 1 && localLine <= entry.lineCount)
            return entry.lineStart + localLine - 1;
    }
    return std::nullopt;
}

const MultibufferModel& MultibufferModel::empty()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const MultibufferModel model;
    return model;
}

QString MultibufferBuilder::displayPath(const EditorComparisonDocument& document)
{
    // The right side's id wins; the left one serves when the right has none, and the title when
    // neither side has an id.
    if (document.right.documentID)
        return document.right.documentID->rawValue;
    if (document.left.documentID)
        return document.left.documentID->rawValue;
    return document.title;
}

MultibufferModel MultibufferBuilder::build(const std::vector<EditorComparisonDocument>& documents, bool reversed)
{
    MultibufferModel model;
    std::vector<MultibufferOffsetMap::Entry> entries;
    QStringList texts; // the text of every file that has lines
    qint64 offset = 0;  // combined lines so far

    // The bands the file before anchored after its last line, where the next file starts.
    qint64 trailingBands = 0;
    for (const EditorComparisonDocument& document : documents) {
        // This path stays the file's id in the excerpts and the offset map even when reversed;
        // only the header shows shownPath.
        const QString path = displayPath(document);
        // The old side of a side-by-side review names its files and counts their changes as the
        // new side does: the file's path, not the id of its base, and its added lines as added.
        const QString shownPath = reversed ? displayPath(document.reversed()) : path;
        // Call this once per file, before offset or trailingBands takes this file's values: it
        // anchors at the file's first combined line and uses up the band count left by the file
        // before. When reversed, the two counts change places, so 5 added and 2 removed are shown
        // as 2 added and 5 removed.
        const auto header = [&](qint64 added, qint64 removed, const QString& note, bool opensDiff = false) {
            EditorWidgetRow row = reversed ? fileHeader(offset + 1, shownPath, removed, added, note, opensDiff)
                                           : fileHeader(offset + 1, shownPath, added, removed, note, opensDiff);
            // The exchange also resets the count, so a collapsed file, which sets no bands of its
            // own, passes none on to the next header.
            std::get<EditorWidgetRow::FileHeader>(row.kind).removedBefore = std::exchange(trailingBands, 0);
            return row;
        };
        if (const auto reason = MultibufferBigFilePolicy::evaluate(document)) {
            qint64 added = 0;
            qint64 removed = 0;
            // The producer's counts come first. Without them all hunks are counted in full, since
            // evaluate may have stopped partway; each comparison adds 0 or 1.
            if (document.collapsedChangeCounts) {
                added = document.collapsedChangeCounts->added;
                removed = document.collapsedChangeCounts->removed;
            } else {
                for (const EditorComparisonHunk& hunk : document.hunks) {
                    for (const EditorComparisonLine& line : hunk.lines) {
                        added += line.kind == EditorComparisonLineKind::insertion;
                        removed += line.kind == EditorComparisonLineKind::deletion;
                    }
                }
            }
            model.widgetRows.push_back(header(added, removed, reason->label(), collapsedForSize(*reason)));
            // With no lines, offset stays put and the next file's header gets the same anchor. The
            // order of widgetRows then tells which header comes first.
            model.excerpts.push_back({ path, path, offset + 1, 0, EditorUnifiedDiffProjection::empty() });
            entries.push_back({ path, offset + 1, 0 });
            continue;
        }

        EditorUnifiedDiffProjection projection = reversed ? EditorComparisonUnifiedDiffBuilder::buildLeftSide(document.reversed())
                                                          : EditorComparisonUnifiedDiffBuilder::build(document);
        // Deleted lines take up rendered rows but are not lines of the combined text: 12 rendered
        // rows with 3 deleted lines leave a lineCount of 9.
        qint64 removed = 0;
        for (const EditorDeletionBlock& block : projection.deletionBlocks)
            removed += block.lines.size();
        // The projection's own line count: a file whose one line is empty has text "" and a line.
        const qint64 lineCount = projection.renderedRowCount - removed;
        const qint64 added = static_cast<qint64>(std::count_if(projection.decorations.begin(), projection.decorations.end(),
            [](const EditorLineDecoration& d) { return d.kind == EditorDiffDecorationKind::insertion; }));

        // Must come before trailingBands is set below, or the header would receive its own file's
        // bands instead of those of the file before.
        model.widgetRows.push_back(header(added, removed, QString()));
        trailingBands = std::count_if(projection.deletionBlocks.begin(), projection.deletionBlocks.end(),
            [lineCount](const EditorDeletionBlock& block) { return block.anchorLine > lineCount; });
        // The projection numbers its lines from 1 within the file, so adding offset gives the
        // combined line.
        for (const EditorLineDecoration& decoration : projection.decorations)
            model.decorations.push_back({ decoration.line + offset, decoration.kind, decoration.inlineRanges });
        for (const EditorDeletionBlock& block : projection.deletionBlocks)
            model.deletionBlocks.push_back({ block.anchorLine + offset, block.lines });
        for (const HalfOpenRange& fold : projection.foldRanges)
            model.foldRanges.push_back({ fold.lower + offset, fold.upper + offset });
        // Only hunk headers and gaps are carried over; the file header was already written above.
        for (const EditorWidgetRow& row : projection.widgetRows) {
            if (const auto* header = std::get_if<EditorWidgetRow::HunkHeader>(&row.kind)) {
                model.widgetRows.push_back({ row.anchorLine + offset, *header });
            } else if (const auto* gap = std::get_if<EditorWidgetRow::Gap>(&row.kind)) {
                // A gap holds line positions of its own, so its expand range moves along with the
                // anchor. hiddenLines is a count and stays as it is.
                model.widgetRows.push_back(
                    { row.anchorLine + offset, EditorWidgetRow::Gap { gap->hiddenLines, { gap->expand.lower + offset, gap->expand.upper + offset } } });
            }
        }
        // A file without lines must not enter the join, where even an empty string would add a
        // line and push later files off their offsets. A file with one empty line does enter, and
        // keeps that line.
        if (lineCount > 0)
            texts.append(projection.newText);
        entries.push_back({ path, offset + 1, lineCount });
        // The projection is moved away here, so this must remain its last use.
        model.excerpts.push_back({ path, path, offset + 1, lineCount, std::move(projection) });
        // Advanced last, because everything above places this file by the old value.
        offset += lineCount;
    }

    // One break goes between files and none after the last, so files of 3 and 2 lines make 5
    // combined lines, the same as offset.
    model.text = texts.join(u'\n');
    model.offsetMap = MultibufferOffsetMap(std::move(entries));
    return model;
}

} // namespace EditorDomain
