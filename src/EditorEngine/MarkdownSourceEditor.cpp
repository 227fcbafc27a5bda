/*
 * Applies an edit to a parsed Markdown block by building the whole source text anew. A cell edit
 * changes a copy of the block's table, which is then written out as Markdown and handed to the
 * block replacement. That replacement parses the block's range again first and answers none unless
 * the same block comes out, so a stale range does not overwrite newer text.
 */
#include "EditorEngine/MarkdownSourceEditor.h"

namespace EditorEngine::MarkdownSourceEditor {

namespace {

// The block as it reads when its range of the source is parsed alone: a database reads as its
// table there, its fence lying elsewhere.
MarkdownBlockKind standalone(const MarkdownBlockKind& kind)
{
    if (const auto* database = std::get_if<MarkdownDatabase>(&kind))
        return database->table;
    return kind;
}

// The range must already lie inside the source, since slicing needs it; replacingBlock checks the
// bounds before calling. The slice must give exactly one equal block that covers it from end to
// end.
bool sourceHolds(const QString& source, const MarkdownBlock& block)
{
    const MarkdownProjection slice = MarkdownProjectionParser().parse(QStringView(source).sliced(block.range.location, block.range.length));
    return slice.blocks.size() == 1 && slice.blocks.first().kind == standalone(block.kind)
        && slice.blocks.first().range == EditorDomain::Utf16Range { 0, block.range.length };
}

} // namespace

std::optional<QString> replacingCell(const QString& source, const MarkdownBlock& block, const MarkdownTableCellCoordinate& coordinate, const QString& text)
{
    MarkdownTable table;
    if (const auto* t = std::get_if<MarkdownTable>(&block.kind))
        table = *t;
    else if (const auto* database = std::get_if<MarkdownDatabase>(&block.kind))
        table = database->table;
    else
        return std::nullopt;
    if (coordinate.column < 0 || coordinate.column >= table.header.size())
        return std::nullopt;
    if (!coordinate.row) {
        table.header[coordinate.column] = text;
    } else {
        const qint64 r = *coordinate.row;
        if (r < 0 || r >= table.rows.size())
            return std::nullopt;
        // A body row may be shorter than the header, so it is padded before the write: with 3
        // header cells and a row of 1, writing column 2 first appends two empty cells.
        QStringList& row = table.rows[r];
        while (row.size() < table.header.size())
            row.append(QString());
        row[coordinate.column] = text;
    }
    return replacingBlock(block, source, table.markdown());
}

std::optional<QString> replacingBlock(const MarkdownBlock& block, const QString& source, const QString& replacement)
{
    const qint64 location = block.range.location;
    const qint64 length = block.range.length;
    if (location < 0 || length < 0 || location + length > source.size())
        return std::nullopt;
    if (!sourceHolds(source, block))
        return std::nullopt;
    // The block keeps its own final break, whichever it is: without one the next line would join it.
    const QStringView old = QStringView(source).sliced(location, length);
    QString text = replacement;
    // CRLF is tested before the single characters: judged by its last character alone it would
    // pass for LF, and the CR would be lost.
    if (old.endsWith(u"\r\n"))
        text += QStringLiteral("\r\n");
    else if (!old.isEmpty() && (old.back() == u'\n' || old.back() == u'\r' || old.back() == QChar(0x2028) || old.back() == QChar(0x2029)))
        text += old.back();
    QString out = source;
    out.replace(location, length, text);
    return out;
}

} // namespace EditorEngine::MarkdownSourceEditor
