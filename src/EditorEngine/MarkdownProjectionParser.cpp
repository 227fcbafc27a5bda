/*
 * Parses Markdown into blocks in two passes. The text is first cut into lines that carry their
 * source ranges, and a sequence of recognisers then consumes those lines block by block, with the
 * paragraph as fallback. Once the whole block list exists, database fences are bound to tables,
 * which may stand before or after them. The small line tests are shared between the recognisers
 * and the check that ends a paragraph, so both agree on what starts a block.
 */
#include "EditorEngine/MarkdownProjection.h"

#include "EditorEngine/TextMeasures.h"

namespace EditorEngine {

namespace {

using namespace MarkdownBlocks;

bool isBlank(const MarkdownLine& line)
{
    return trimmedBlanks(line.text).isEmpty();
}

// Works on whole code points, so a numeral stored as a surrogate pair is tested as one character.
// Empty text is not a number.
bool isNumericText(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (char32_t c : text.toUcs4()) {
        if (!Unicode::isNumeric(c))
            return false;
    }
    return true;
}

// One to six "#" must be followed by a space: "## Plan" is level 2 with text "Plan", while
// "#Plan", seven marks or a lone "#" are no heading.
std::optional<Heading> heading(QStringView line)
{
    const QStringView t = trimmedBlanks(line);
    qsizetype count = 0;
    while (count < t.size() && t[count] == u'#')
        ++count;
    if (count < 1 || count > 6 || count >= t.size() || t[count] != u' ')
        return std::nullopt;
    return Heading { int(count), trimmedBlanks(t.sliced(count + 1)).toString() };
}

// Leading blanks are trimmed before the test, so indented items match too and their nesting depth
// is not kept.
std::optional<QString> unorderedItem(QStringView line)
{
    const QStringView t = trimmedBlanks(line);
    if (!t.startsWith(u"- ") && !t.startsWith(u"* "))
        return std::nullopt;
    return trimmedBlanks(t.sliced(2)).toString();
}

// "12. Ship" has its dot at 2 and gives "Ship"; the number itself is dropped. "1.5 kg" fails
// because no space follows the dot, and ".x" because nothing numeric precedes it.
std::optional<QString> orderedItem(QStringView line)
{
    const QStringView t = trimmedBlanks(line);
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 1 || !isNumericText(t.first(dot)) || dot + 1 >= t.size() || t[dot + 1] != u' ')
        return std::nullopt;
    return trimmedBlanks(t.sliced(dot + 2)).toString();
}

bool startsFence(QStringView line)
{
    return trimmedBlanks(line).startsWith(u"```");
}

// The separator line is tested cell by cell alone; it needs neither outer pipes nor as many cells
// as the header.
bool alignmentLine(QStringView line)
{
    const QStringList cells = MarkdownProjectionParser::tableCells(line);
    return std::all_of(cells.begin(), cells.end(), [](const QString& c) { return MarkdownProjectionParser::isAlignmentCell(c); });
}

bool startsTable(const MarkdownLineScanner& lines, qsizetype i)
{
    return i + 1 < lines.size() && MarkdownProjectionParser::isTableRow(lines[i].text) && alignmentLine(lines[i + 1].text);
}

// Must cover the openings that the recognisers in Parser accept, or a paragraph would swallow the
// start of the next block. Callouts need no test of their own, as they begin with ">" too.
bool startsBlock(const MarkdownLineScanner& lines, qsizetype i)
{
    const QStringView line = lines[i].text;
    return heading(line) || unorderedItem(line) || orderedItem(line) || startsFence(line) || trimmedBlanks(line).startsWith(u'>')
        || startsTable(lines, i);
}

// Walks the lines once with an index. A recogniser either leaves the state untouched and answers
// none, or appends one block and answers the next index, which is always greater than the one it
// was given, so the walk ends.
class Parser {
public:
    explicit Parser(QStringView text) : lines_(text) { }

    QList<MarkdownBlock> run()
    {
        qsizetype i = 0;
        while (i < lines_.size()) {
            if (isBlank(lines_[i])) {
                ++i;
                continue;
            }
            std::optional<qsizetype> next = codeFence(i);
            // The order decides between overlapping forms: callout has to come before blockquote,
            // which would accept the same lines. Code fences are tried ahead of the rest, so their
            // contents are never read as other blocks.
            for (auto recognise : { &Parser::table, &Parser::callout, &Parser::headingBlock, &Parser::list, &Parser::blockquote }) {
                if (next)
                    break;
                next = (this->*recognise)(i);
            }
            i = next ? *next : paragraph(i);
        }
        return blocks_;
    }

private:
    // Each recogniser appends its block and answers the index after the lines it consumed.
    qsizetype append(qsizetype first, qsizetype last, MarkdownBlockKind kind)
    {
        // For a first line at 10 and a last line ending at 42, the id is "md-10" and the range has
        // length 32. No two blocks share a first line, so ids are unique within one parse.
        const qint64 start = lines_[first].range.location;
        blocks_.append(MarkdownBlock { QStringLiteral("md-%1").arg(start), std::move(kind),
            EditorDomain::Utf16Range { start, lines_[last].range.end() - start } });
        return last + 1;
    }

    std::optional<qsizetype> codeFence(qsizetype i)
    {
        const QStringView t = trimmedBlanks(lines_[i].text);
        if (!t.startsWith(u"```"))
            return std::nullopt;
        const QStringView language = trimmedBlanks(t.sliced(3));
        QStringList code;
        qsizetype j = i + 1;
        // Any line starting with three backticks closes the fence, even one that carries a
        // language. Code lines are kept untrimmed and joined with LF whatever breaks the source
        // had.
        while (j < lines_.size() && !startsFence(lines_[j].text))
            code.append(lines_[j++].text);
        // An unclosed fence runs to the last line of the text; a closed one includes its closing
        // line in the range.
        const qsizetype last = j < lines_.size() ? j : lines_.size() - 1;
        return append(i, last,
            CodeFence { language.isEmpty() ? std::nullopt : std::optional<QString>(language.toString()), code.join(u'\n') });
    }

    std::optional<qsizetype> table(qsizetype i)
    {
        if (!startsTable(lines_, i))
            return std::nullopt;
        MarkdownTable table { MarkdownProjectionParser::tableCells(lines_[i].text), {} };
        // Skips the header and the separator, whose alignment is not stored. Rows keep the cell
        // count they were written with, which may differ from the header's.
        qsizetype j = i + 2;
        while (j < lines_.size() && MarkdownProjectionParser::isTableRow(lines_[j].text))
            table.rows.append(MarkdownProjectionParser::tableCells(lines_[j++].text));
        return append(i, j - 1, std::move(table));
    }

    std::optional<qsizetype> callout(qsizetype i)
    {
        const QStringView t = trimmedBlanks(lines_[i].text);
        const qsizetype close = t.indexOf(u']');
        if (!t.startsWith(u"> [!") || close < 0)
            return std::nullopt;
        // The four opening characters contain no "]", so `close` is at least 4. In "> [!note] Read
        // me" it is 8, giving the kind "NOTE" and the title "Read me".
        const qsizetype kindEnd = std::max<qsizetype>(close, 4);
        const QString kind = trimmedBlanks(t.sliced(4, kindEnd - 4)).toString().toUpper();
        const QStringView title = trimmedBlanks(t.sliced(close + 1));
        QStringList body;
        qsizetype j = i + 1;
        // Each following line that starts with ">" joins the body, even one that looks like the
        // opening of another callout.
        while (j < lines_.size() && trimmedBlanks(lines_[j].text).startsWith(u'>'))
            body.append(trimmedBlanks(trimmedBlanks(lines_[j++].text).sliced(1)).toString());
        return append(i, j - 1, Callout { kind, title.isEmpty() ? std::nullopt : std::optional<QString>(title.toString()), body.join(u'\n') });
    }

    std::optional<qsizetype> headingBlock(qsizetype i)
    {
        auto h = heading(lines_[i].text);
        if (!h)
            return std::nullopt;
        return append(i, i, std::move(*h));
    }

    std::optional<qsizetype> list(qsizetype i)
    {
        const bool unordered = unorderedItem(lines_[i].text).has_value();
        if (!unordered && !orderedItem(lines_[i].text))
            return std::nullopt;
        // The first line fixes the list's type, and a line of the other type ends it: "- a", "-
        // b", "1. c" give an unordered list of two and then an ordered list of one. A blank line
        // ends a list as well.
        const auto item = [unordered](QStringView line) { return unordered ? unorderedItem(line) : orderedItem(line); };
        QStringList items;
        qsizetype j = i;
        while (j < lines_.size()) {
            auto text = item(lines_[j].text);
            if (!text)
                break;
            items.append(*text);
            ++j;
        }
        if (unordered)
            return append(i, j - 1, UnorderedList { items });
        return append(i, j - 1, OrderedList { items });
    }

    std::optional<qsizetype> blockquote(qsizetype i)
    {
        if (!trimmedBlanks(lines_[i].text).startsWith(u'>'))
            return std::nullopt;
        QStringList texts;
        qsizetype j = i;
        // One ">" is removed per line, so ">> x" keeps "> x" as its text.
        while (j < lines_.size() && trimmedBlanks(lines_[j].text).startsWith(u'>'))
            texts.append(trimmedBlanks(trimmedBlanks(lines_[j++].text).sliced(1)).toString());
        return append(i, j - 1, Blockquote { texts.join(u'\n') });
    }

    qsizetype paragraph(qsizetype i)
    {
        // The first line is taken untested, because the recognisers have already refused it; this
        // guarantees progress. Later lines are joined with a space, so the source's line breaks
        // are not kept.
        QStringList texts { trimmedBlanks(lines_[i].text).toString() };
        qsizetype j = i + 1;
        while (j < lines_.size() && !isBlank(lines_[j]) && !startsBlock(lines_, j))
            texts.append(trimmedBlanks(lines_[j++].text).toString());
        return append(i, j - 1, Paragraph { texts.join(u' ') });
    }

    // Holds its own copies of the line texts, so the views taken during parsing do not depend on
    // the caller's text. It must not change while parsing, since block positions are indexes into
    // it.
    MarkdownLineScanner lines_;
    QList<MarkdownBlock> blocks_;
};

bool isDatabaseFence(const MarkdownBlock& block)
{
    const auto* fence = std::get_if<CodeFence>(&block.kind);
    return fence && fence->language && fence->language->toLower() == u"zirko-database";
}

// A configured primary picks the first table in the document with exactly that header cell, and
// gives none rather than falling back. Without one, the nearest table before the fence is
// preferred, then the nearest after it. Tables already bound hold another type by then and are
// passed over, so a table is bound at most once.
std::optional<qsizetype> tableIndex(const std::optional<QString>& primary, qsizetype fence, const QList<MarkdownBlock>& blocks)
{
    const auto isTable = [&](qsizetype i) { return std::holds_alternative<MarkdownTable>(blocks[i].kind); };
    if (primary) {
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            if (isTable(i) && std::get<MarkdownTable>(blocks[i].kind).header.contains(*primary))
                return i;
        }
        return std::nullopt;
    }
    for (qsizetype i = fence - 1; i >= 0; --i) {
        if (isTable(i))
            return i;
    }
    for (qsizetype i = fence + 1; i < blocks.size(); ++i) {
        if (isTable(i))
            return i;
    }
    return std::nullopt;
}

void bindDatabases(QList<MarkdownBlock>& blocks)
{
    // Fences are marked here and dropped afterwards, because removing them during the loop would
    // shift the indexes in use. A fence without a usable configuration or a table stays in the
    // result as an ordinary code block.
    QList<bool> removed(blocks.size(), false);
    for (qsizetype f = 0; f < blocks.size(); ++f) {
        if (!isDatabaseFence(blocks[f]))
            continue;
        const auto configuration = MarkdownProjectionParser::databaseConfiguration(std::get<CodeFence>(blocks[f].kind).code);
        if (!configuration)
            continue;
        const auto target = tableIndex(configuration->primary, f, blocks);
        if (!target)
            continue;
        // The table is copied into the new value before the block's kind is overwritten. The block
        // keeps the table's id and range, so the fence's own range is not represented in the
        // result.
        blocks[*target].kind = MarkdownDatabase { std::get<MarkdownTable>(blocks[*target].kind), *configuration };
        removed[f] = true;
    }
    QList<MarkdownBlock> kept;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (!removed[i])
            kept.append(std::move(blocks[i]));
    }
    blocks = std::move(kept);
}

} // namespace

// For "a", CR LF, "b" the ranges are (0, 3) and (3, 1): they follow one another without gaps and
// together cover the text. Empty text gives no lines.
MarkdownLineScanner::MarkdownLineScanner(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r' && c != QChar(0x2028) && c != QChar(0x2029))
            continue;
        qsizetype end = i + 1;
        if (c == u'\r' && end < n && text[end] == u'\n')
            end += 1;
        lines.append(MarkdownLine { text.sliced(start, i - start).toString(), { start, end - start } });
        start = end;
        // The loop's own increment then lands on the first character of the next line, past both
        // halves of a CR LF.
        i = end - 1;
    }
    if (start < n)
        lines.append(MarkdownLine { text.sliced(start).toString(), { start, n - start } });
}

MarkdownProjection MarkdownProjectionParser::parse(QStringView text) const
{
    QList<MarkdownBlock> blocks = Parser(text).run();
    bindDatabases(blocks);
    return MarkdownProjection { std::move(blocks) };
}

QStringList MarkdownProjectionParser::tableCells(QStringView line)
{
    QStringView t = trimmedBlanks(line);
    if (t.startsWith(u'|'))
        t = t.sliced(1);
    // An escaped pipe at the end belongs to the last cell and is not taken as the closing border.
    if (t.endsWith(u'|') && !t.endsWith(u"\\|"))
        t.chop(1);
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // "| a | b\|c |" gives "a" and "b|c". A backslash before any other character is kept as it
        // is.
        if (t[i] == u'\\' && i + 1 < t.size() && t[i + 1] == u'|') {
            cell += u'|';
            ++i;
        } else if (t[i] == u'|') {
            cells.append(trimmedBlanks(cell).toString());
            cell.clear();
        } else {
            cell += t[i];
        }
    }
    // Appended even when empty, so the result has at least one cell for any input.
    cells.append(trimmedBlanks(cell).toString());
    return cells;
}

// Both outer pipes and two cells are required, so the one-column "| a |" is not a row.
bool MarkdownProjectionParser::isTableRow(QStringView line)
{
    const QStringView t = trimmedBlanks(line);
    return t.startsWith(u'|') && t.endsWith(u'|') && tableCells(line).size() >= 2;
}

bool MarkdownProjectionParser::isAlignmentCell(QStringView cell)
{
    qsizetype s = 0;
    qsizetype e = cell.size();
    const auto edge = [](QChar c) { return c == u' ' || c == u':' || c == u'-'; };
    while (s < e && edge(cell[s]))
        ++s;
    while (e > s && edge(cell[e - 1]))
        --e;
    // The two ends meet only if the cell is made of spaces, colons and hyphens. Requiring a hyphen
    // then rejects empty cells and a lone ":", while ":--:" passes.
    return s == e && cell.contains(u'-');
}

// Unrecognised lines are skipped, and a repeated "source:" or "primary:" replaces the earlier
// value. View lines are kept in written order; "board by" without a column name matches no form
// and is ignored.
std::optional<MarkdownDatabaseConfiguration> MarkdownProjectionParser::databaseConfiguration(QStringView code)
{
    std::optional<QString> source;
    std::optional<QString> primary;
    QList<MarkdownDatabaseView> views;
    for (QStringView raw : code.split(u'\n')) {
        const QStringView line = trimmedBlanks(raw);
        if (line.startsWith(u"source:")) {
            source = trimmedBlanks(line.sliced(7)).toString();
        } else if (line.startsWith(u"primary:")) {
            primary = trimmedBlanks(line.sliced(8)).toString();
        } else if (line.startsWith(u"- ")) {
            const QStringView item = trimmedBlanks(line.sliced(2));
            if (item == u"table")
                views.append(MarkdownDatabaseView::table());
            else if (item.startsWith(u"board by "))
                views.append(MarkdownDatabaseView::board(item.sliced(9).toString()));
            else if (item.startsWith(u"gallery by "))
                views.append(MarkdownDatabaseView::gallery(item.sliced(11).toString()));
            else if (item == u"gallery")
                views.append(MarkdownDatabaseView::gallery());
        }
    }
    // The view list may still be empty here; the configuration's constructor then supplies the
    // table view.
    if (source || primary)
        return MarkdownDatabaseConfiguration(source, primary, views);
    if (!views.isEmpty())
        return MarkdownDatabaseConfiguration(std::nullopt, std::nullopt, views);
    return std::nullopt;
}

} // namespace EditorEngine
