/*
 * Computes what Return, Tab and Shift-Tab do to a text and its selection. The logic for Return
 * lives in one template, change(), which works on either a plain string or an editable model
 * through two small adapters and describes the edit as a single replacement. The buffer methods
 * return a whole new text: newline() applies the result of change(), while indent() and outdent()
 * edit a copy of the text line by line. Their line positions come from the unchanged buffer, so
 * they edit from the last line to the first.
 */
#include "EditorEngine/EditorIndentationPolicy.h"

#include <algorithm>

namespace EditorEngine {

namespace {

using EditorDomain::EditorSelection;

// Adapter that lets the templates below read a string. Offsets outside the text yield 0 and
// substrings are cut to fit, so looking beside the caret needs no bounds checks.
struct PlainText {
    QStringView text;
    qint64 length() const { return text.size(); }
    char16_t unit(qint64 i) const { return (i >= 0 && i < text.size()) ? text[i].unicode() : 0; }
    QString substring(qint64 at, qint64 n) const
    {
        at = std::clamp<qint64>(at, 0, text.size());
        return text.sliced(at, std::clamp<qint64>(n, 0, text.size() - at)).toString();
    }
};

// The same interface over the editable model, which is held by reference and so must outlive the
// adapter.
struct ModelText {
    const EditableTextModel& model;
    qint64 length() const { return model.length(); }
    char16_t unit(qint64 i) const { return model.character(i).value_or(0); }
    QString substring(qint64 at, qint64 n) const { return model.substring(at, n); }
};

QString leadingWhitespace(QStringView line)
{
    qsizetype n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t'))
        ++n;
    return line.first(n).toString();
}

// Blanks after the last character are skipped, so "if x:  " still opens a block; a text of blanks
// alone does not.
bool opensBlock(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    if (end == 0)
        return false;
    const QChar last = text[end - 1];
    return last == u'{' || last == u'[' || last == u'(' || last == u':';
}

template <typename Text>
bool isBetweenBracketPair(const Text& text, qint64 i)
{
    // A pair needs a character on both sides, so the text's start and end are ruled out.
    if (i <= 0 || i >= text.length())
        return false;
    const char16_t a = text.unit(i - 1);
    const char16_t b = text.unit(i);
    return (a == u'(' && b == u')') || (a == u'[' && b == u']') || (a == u'{' && b == u'}');
}

// The caret line's own break, else the one ending the line before, else LF.
template <typename Text>
QString lineBreakFor(const Text& text, const LineInfo& line)
{
    // The line's range includes its break and contentRange does not, so the difference in length
    // is the break itself, two units for CRLF.
    if (line.hasLineEnding)
        return text.substring(line.contentRange.end(), line.range.length - line.contentRange.length);
    const qint64 before = line.range.location;
    // LF is tested before CR so that a CRLF is taken whole.
    if (before > 0 && text.unit(before - 1) == u'\n')
        return (before > 1 && text.unit(before - 2) == u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
    if (before > 0 && text.unit(before - 1) == u'\r')
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

// Expresses a command as one replacement, or nothing when it has no such form here. The newline
// case returns a value on every path, which newline() relies on.
template <typename Text>
std::optional<EditorSmartEditChange> change(
    const EditorIndentationOptions& options, EditorSmartEditCommand command, const Text& text, const LineInfo& line, const EditorSelection& selection)
{
    const qint64 n = text.length();
    const qint64 start = std::clamp<qint64>(selection.location, 0, n);
    const qint64 length = std::min(std::max<qint64>(selection.length, 0), n - start);
    const QString& unit = options.indentUnit;
    switch (command) {
    case EditorSmartEditCommand::outdent:
        return std::nullopt;
    case EditorSmartEditCommand::indent:
        // Indenting a selection may touch several lines, which one insertion cannot express.
        if (selection.length != 0)
            return std::nullopt;
        return EditorSmartEditChange { { start, 0 }, unit, start + unit.size() };
    case EditorSmartEditCommand::newline: {
        const QString leading = leadingWhitespace(line.text);
        const qint64 contentStart = std::clamp<qint64>(line.contentRange.location, 0, n);
        // Only the text between the line's start and the selection decides on extra indentation;
        // what follows the caret does not count.
        const QString before = text.substring(contentStart, std::max(contentStart, start) - contentStart);
        const QString indentation = opensBlock(before) ? leading + unit : leading;
        const QString lineBreak = lineBreakFor(text, line);
        // With a caret between { and }, four leading spaces and a four-space unit, this inserts
        // LF, eight spaces, LF and four spaces. The caret lands at start + 9, the end of the new
        // middle line.
        if (length == 0 && isBetweenBracketPair(text, start)) {
            return EditorSmartEditChange { { start, 0 }, lineBreak + leading + unit + lineBreak + leading,
                start + lineBreak.size() + leading.size() + unit.size() };
        }
        const QString replacement = lineBreak + indentation;
        return EditorSmartEditChange { { start, length }, replacement, start + replacement.size() };
    }
    }
    return std::nullopt;
}

// The lines a selection covers: one that ends at a line's start does not take that line.
std::pair<qint64, qint64> coveredLines(const TextBuffer& buffer, const EditorSelection& selection)
{
    const qint64 first = buffer.clampedOffset(selection.location);
    // The last covered unit is at location + length - 1: selecting the three units of "ab\n" ends
    // at offset 2, still on the first line.
    const qint64 last = selection.length <= 0 ? first : buffer.clampedOffset(selection.location + selection.length - 1);
    return { buffer.lineColumn(first).line, buffer.lineColumn(last).line };
}

} // namespace

TextEditResult EditorIndentationPolicy::apply(EditorSmartEditCommand command, const TextBuffer& buffer, const EditorSelection& selection) const
{
    switch (command) {
    case EditorSmartEditCommand::newline:
        return newline(buffer, selection);
    case EditorSmartEditCommand::indent:
        return indent(buffer, selection);
    case EditorSmartEditCommand::outdent:
        return outdent(buffer, selection);
    }
    // Reached only by a value outside the enumerators.
    return newline(buffer, selection);
}

TextEditResult EditorIndentationPolicy::newline(const TextBuffer& buffer, const EditorSelection& selection) const
{
    const LineInfo line = buffer.lineInfo(buffer.lineColumn(buffer.clampedOffset(selection.location)).line);
    QString text = buffer.storage();
    const auto edit = *change(options, EditorSmartEditCommand::newline, PlainText { text }, line, selection);
    text.replace(edit.range.location, edit.range.length, edit.replacement);
    return TextEditResult { text, EditorSelection(std::clamp<qint64>(edit.caret, 0, text.size()), 0) };
}

TextEditResult EditorIndentationPolicy::indent(const TextBuffer& buffer, const EditorSelection& selection) const
{
    QString text = buffer.storage();
    const QString& unit = options.indentUnit;
    // A bare caret gets the unit where it stands, not at the line's start.
    if (selection.length <= 0) {
        const qint64 at = buffer.clampedOffset(selection.location);
        text.insert(at, unit);
        return TextEditResult { text, EditorSelection(std::clamp<qint64>(selection.location + unit.size(), 0, text.size()), 0) };
    }
    const auto [first, last] = coveredLines(buffer, selection);
    qint64 before = 0;
    qint64 inside = 0;
    // Going from the last line up, an insertion never shifts the starts of lines still to be done.
    for (qint64 line = last; line >= first; --line) {
        const qint64 start = buffer.lineInfo(line).contentRange.location;
        text.insert(start, unit);
        // A unit put in at or before the selection's start moves it; one further in lengthens it.
        // In "ab\ncd" with location 1, length 3 and a four-space unit, the result is location 5,
        // length 7.
        if (start <= selection.location)
            ++before;
        else if (start < selection.location + selection.length)
            ++inside;
    }
    return TextEditResult { text, EditorSelection(selection.location + before * unit.size(), selection.length + inside * unit.size()) };
}

TextEditResult EditorIndentationPolicy::outdent(const TextBuffer& buffer, const EditorSelection& selection) const
{
    QString text = buffer.storage();
    const qint64 n = text.size();
    const auto [first, last] = coveredLines(buffer, selection);
    QList<Utf16Range> removals;
    for (qint64 line = first; line <= last; ++line) {
        const qint64 s = buffer.lineInfo(line).contentRange.location;
        // An empty last line starts at the text's end, where there is no character to read.
        if (s >= n)
            continue;
        // A leading tab counts as one level, whatever the indent unit is.
        if (text[s] == u'\t') {
            removals.append({ s, 1 });
            continue;
        }
        qint64 k = 0;
        // Takes at most one unit's length of spaces, and fewer if the line has fewer: with a unit
        // of four, "  x" loses two.
        while (k < options.indentUnit.size() && s + k < n && text[s + k] == u' ')
            ++k;
        if (k > 0)
            removals.append({ s, k });
    }
    qint64 removedBefore = 0;
    qint64 removedInside = 0;
    // Removals were collected in ascending order; applying them in reverse keeps the earlier
    // locations valid.
    for (auto it = removals.rbegin(); it != removals.rend(); ++it) {
        text.remove(it->location, it->length);
        // A removal exactly at the selection's start counts as inside: selecting all six units of
        // "    ab" keeps location 0 and leaves length 2.
        if (it->location < selection.location)
            removedBefore += it->length;
        else if (it->location < selection.location + selection.length)
            removedInside += it->length;
    }
    return TextEditResult { text, EditorSelection(selection.location - removedBefore, selection.length - removedInside) };
}

// Reads only the text around the caret through the model, so the document is not copied as a
// whole.
std::optional<EditorSmartEditChange> EditorIndentationPolicy::smartEditChange(
    EditorSmartEditCommand command, const EditableTextModel& text, const LineInfo& line, const EditorSelection& selection) const
{
    return change(options, command, ModelText { text }, line, selection);
}

std::optional<EditorSmartEditChange> EditorIndentationPolicy::smartEditChange(
    EditorSmartEditCommand command, QStringView text, const LineInfo& line, const EditorSelection& selection) const
{
    return change(options, command, PlainText { text }, line, selection);
}

} // namespace EditorEngine
