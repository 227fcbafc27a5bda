/*
 * Finds conflict blocks by splitting the text into lines and scanning forward once from marker to
 * marker. The scan resumes after each closing line, so blocks never overlap.
 */
#include "GitInfrastructure/GitConflictMarkerParser.h"

#include <QStringList>

namespace GitInfrastructure::GitConflictMarkerParser {

using namespace GitDomain;

namespace {

constexpr QStringView opening = u"<<<<<<<";
constexpr QStringView separator = u"=======";
constexpr QStringView closing = u">>>>>>>";

QList<QStringView> editorLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.sliced(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last break is a line too, even when empty: "a\r\n" gives "a" and "", and
    // empty text gives one empty line.
    lines << text.sliced(start);
    return lines;
}

} // namespace

QList<GitConflictMarkerBlock> parse(QStringView text)
{
    const QList<QStringView> lines = editorLines(text);
    QList<GitConflictMarkerBlock> blocks;
    const qsizetype count = lines.size();
    qsizetype i = 0;
    // Collects the lines after `from` up to the first line starting with `marker`; its index,
    // or -1 when the text ends first.
    auto collect = [&](qsizetype from, QStringView marker, QStringList& into) -> qsizetype {
        for (qsizetype j = from + 1; j < count; ++j) {
            if (lines[j].startsWith(marker))
                return j;
            into << lines[j].toString();
        }
        return -1;
    };
    while (i < count) {
        if (!lines[i].startsWith(opening)) {
            ++i;
            continue;
        }
        GitConflictMarkerBlock block;
        const qsizetype middle = collect(i, separator, block.current);
        // With no separator left, no later opening could be completed either, so stopping loses no
        // block; the same holds for the closing marker below.
        if (middle < 0)
            break;
        const qsizetype end = collect(middle, closing, block.incoming);
        if (end < 0)
            break;
        block.id = QStringLiteral("conflict-") + QString::number(blocks.size());
        block.startLine = int(i + 1);
        block.endLine = int(end + 1);
        blocks << std::move(block);
        i = end + 1;
    }
    return blocks;
}

bool containsConflictMarkers(QStringView text)
{
    // Markers count in mid-line here, so true does not promise that `parse` finds a block.
    return text.contains(opening) && text.contains(separator) && text.contains(closing);
}

} // namespace GitInfrastructure::GitConflictMarkerParser
