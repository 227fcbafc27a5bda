/*
 * Turns line commands on a selection into a single range replacement plus the selection to show
 * afterwards. Each command first widens the selection to whole lines through lineSpan, then reads
 * those lines from the unchanged document and composes the new text. Offsets in the replaced range
 * refer to the old text, those in the returned selection to the new one. The last line needs
 * special care throughout, since it has no break to carry along.
 */
#include "EditorEngine/TextDocument.h"

#include <QMap>

#include <algorithm>

namespace EditorEngine {

namespace {

// An empty line counts as blank too, as all_of is true for no characters.
bool isBlankLine(QStringView content)
{
    return std::all_of(content.begin(), content.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

qint64 leadingRun(QStringView content)
{
    qint64 n = 0;
    while (n < content.size() && (content[n] == u' ' || content[n] == u'\t'))
        ++n;
    return n;
}

} // namespace

std::pair<qint64, qint64> TextDocument::lineSpan(qint64 location, qint64 length) const
{
    const qint64 n = text_.size();
    qint64 start = std::max<qint64>(location, 0);
    qint64 end = std::min(n, std::max<qint64>(location + length, 0));
    if (start < end && end == lineStart(end))
        end -= 1;
    start = std::min(start, n);
    return { lineColumn(start).line, lineColumn(std::max(start, end)).line };
}

std::optional<TextRangeEdit> TextDocument::movingLines(qint64 location, qint64 length, bool up) const
{
    const auto [first, last] = lineSpan(location, length);
    const qint64 b = lineInfo(first).range.location;
    const LineInfo lastLine = lineInfo(last);
    const qint64 e = lastLine.range.end();
    const QString block = text_.mid(b, e - b);
    if (up) {
        if (first == 1)
            return std::nullopt;
        const LineInfo p = lineInfo(first - 1);
        // A block ending the text without a break takes the break of the line it passes.
        const QString replacement = lastLine.hasLineEnding ? block + text_.mid(p.range.location, p.range.length) : block + lineBreak(first - 1) + p.text;
        // The block now starts where the passed line did, so the selection goes back by that
        // line's full length, break included.
        return TextRangeEdit { { p.range.location, e - p.range.location }, replacement,
            EditorSelection(location - p.range.length, length) };
    }
    if (last >= lineCount())
        return std::nullopt;
    const LineInfo next = lineInfo(last + 1);
    QString replacement;
    qint64 shift = next.range.length;
    if (next.hasLineEnding) {
        replacement = text_.mid(next.range.location, next.range.length) + block;
    } else {
        const QString separator = lineBreak(last);
        replacement = next.text + separator + text_.mid(b, lastLine.contentRange.end() - b);
        shift += separator.size();
    }
    return TextRangeEdit { { b, next.range.end() - b }, replacement, EditorSelection(location + shift, length) };
}

TextRangeEdit TextDocument::duplicatingLines(qint64 location, qint64 length, bool down) const
{
    const auto [first, last] = lineSpan(location, length);
    const qint64 b = lineInfo(first).range.location;
    const LineInfo lastLine = lineInfo(last);
    QString block = text_.mid(b, lastLine.range.end() - b);
    if (!lastLine.hasLineEnding)
        block += breakNear(last);
    // Both directions insert the same copy in front of the block; they differ in which copy holds
    // the selection. Duplicating "ab" down with the caret at 1 inserts "ab\n" and moves the caret
    // to 1 + 3 = 4.
    return TextRangeEdit { { b, 0 }, block, EditorSelection(location + (down ? block.size() : 0), length) };
}

TextRangeEdit TextDocument::deletingLines(qint64 location, qint64 length) const
{
    const auto [first, last] = lineSpan(location, length);
    const qint64 b = lineInfo(first).range.location;
    const LineInfo lastLine = lineInfo(last);
    const qint64 e = lastLine.range.end();
    const qint64 column = lineColumn(location).column - 1;
    if (b == 0 || lastLine.hasLineEnding) {
        // The line after the block will start at b, so the caret keeps its column there, cut to
        // that line's length. With no line after it, the block was the whole text and the caret
        // goes to 0.
        const qint64 caret = last < lineCount() ? b + std::min(lineInfo(last + 1).contentRange.length, column) : 0;
        return TextRangeEdit { { b, e - b }, QString(), EditorSelection(caret, 0) };
    }
    // The block ends the text: the break before it goes too.
    const LineInfo previous = lineInfo(first - 1);
    const qint64 from = previous.contentRange.end();
    return TextRangeEdit { { from, e - from }, QString(),
        EditorSelection(previous.range.location + std::min(previous.contentRange.length, column), 0) };
}

std::optional<TextRangeEdit> TextDocument::togglingLineComment(qint64 location, qint64 length, const QString& token) const
{
    const auto [first, last] = lineSpan(location, length);
    QList<LineInfo> lines;
    for (qint64 line = first; line <= last; ++line)
        lines.append(lineInfo(line));
    const bool allBlank = std::all_of(lines.begin(), lines.end(), [](const LineInfo& l) { return isBlankLine(l.text); });
    if (allBlank)
        return std::nullopt;
    // Blank lines have no say. One uncommented line among commented ones makes the command add a
    // token to all non-blank lines, so a second toggle takes just that token off again.
    const bool commented = std::all_of(lines.begin(), lines.end(), [&](const LineInfo& l) {
        return isBlankLine(l.text) || QStringView(l.text).sliced(leadingRun(l.text)).startsWith(token);
    });

    QMap<qint64, qint64> shift;
    QMap<qint64, qint64> column;
    QStringList contents;
    qint64 indent = std::numeric_limits<qint64>::max();
    for (const LineInfo& l : lines) {
        if (!isBlankLine(l.text))
            indent = std::min(indent, leadingRun(l.text));
    }
    for (const LineInfo& l : lines) {
        QString content = l.text;
        if (commented) {
            const qint64 w = leadingRun(content);
            if (QStringView(content).sliced(w).startsWith(token)) {
                qint64 removed = token.size();
                if (content.size() > w + removed && content[w + removed] == u' ')
                    ++removed;
                content.remove(w, removed);
                shift[l.number] = -removed;
                column[l.number] = w;
            }
        } else if (!isBlankLine(content)) {
            // Tokens go in at the smallest indentation so that they line up: "  a" and "    b"
            // become "  // a" and "  //   b". Removal takes one space after the token, which
            // restores both lines.
            content.insert(indent, token + u' ');
            shift[l.number] = token.size() + 1;
            column[l.number] = indent;
        }
        contents.append(content);
    }
    // Each line keeps its own break, so CR LF texts stay CR LF.
    QString replacement;
    for (qsizetype i = 0; i < lines.size(); ++i)
        replacement += contents[i] + text_.mid(lines[i].contentRange.end(), lines[i].range.length - lines[i].contentRange.length);
    const qint64 b = lines.first().range.location;
    const qint64 e = lines.last().range.end();

    // Carries an old offset to the new text: s sums the shifts of the lines above, and the line's
    // own shift counts from its token column on. For an offset inside a removed token, max holds
    // the result at that column: in "  // a", offset 4 gives max(2, 4 - 3) = 2.
    auto map = [&](qint64 offset) {
        const qint64 o = clampedOffset(offset);
        const qint64 line = lineColumn(o).line;
        qint64 s = 0;
        for (auto it = shift.begin(); it != shift.end() && it.key() < line; ++it)
            s += it.value();
        if (!shift.contains(line))
            return o + s;
        const qint64 m = lineInfo(line).range.location + column[line];
        if (o < m)
            return o + s;
        return std::max(m + s, o + s + shift[line]);
    };
    // The ends are mapped separately because the selection's length can change with the tokens
    // inside it.
    const qint64 start = map(location);
    const qint64 end = map(location + length);
    return TextRangeEdit { { b, e - b }, replacement, EditorSelection(start, end - start) };
}

std::optional<QString> TextDocument::lineCommentToken(EditorDomain::EditorLanguageIdentifier language)
{
    using L = EditorDomain::EditorLanguageIdentifier;
    switch (language) {
    case L::javascript:
    case L::javascriptReact:
    case L::typescript:
    case L::typescriptReact:
    case L::kotlin:
    case L::java:
    case L::c:
    case L::cpp:
    case L::csharp:
    case L::json:
    case L::swift:
        return QStringLiteral("//");
    case L::python:
    case L::shell:
    case L::yaml:
    case L::toml:
    case L::ini:
    case L::dotenv:
    case L::dockerfile:
    case L::makefile:
    case L::ignoreList:
        return QStringLiteral("#");
    case L::markdown:
    case L::css:
    case L::html:
    case L::xml:
    case L::plaintext:
        return std::nullopt;
    }
    // Reached for a value that matches no case; the switch has no default, so compilers can warn
    // when an enumerator is left out.
    return std::nullopt;
}

} // namespace EditorEngine
