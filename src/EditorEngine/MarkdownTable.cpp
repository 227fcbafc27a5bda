/*
 * Writes tables as Markdown text, moves between their cells, and supplies the defaults and the
 * grouping of a database built on a table. Movement treats the cells as one run of numbers with
 * the header row first: cellIndex turns a coordinate into its number and fromIndex turns it back,
 * while the vertical and sideways moves work on the coordinate itself. Grouping walks the body
 * rows once and keeps the order in which values first appear.
 */
#include "EditorEngine/MarkdownDatabase.h"

#include <QHash>

namespace EditorEngine {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

QString writtenCell(const QString& cell)
{
    const QString trimmed = cell.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == u'|') {
            out += QStringLiteral("\\|");
        } else if (isLineBreak(c)) {
            // A CRLF is consumed as a pair, so it leaves one space and not two.
            if (c == u'\r' && i + 1 < trimmed.size() && trimmed[i + 1] == u'\n')
                ++i;
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString MarkdownTable::markdownRow(const QStringList& cells)
{
    QStringList written;
    written.reserve(cells.size());
    for (const QString& cell : cells)
        written.append(writtenCell(cell));
    return QStringLiteral("| ") + written.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString MarkdownTable::markdown() const
{
    QString out = markdownRow(header) + u'\n' + markdownRow(QStringList(header.size(), QStringLiteral("---")));
    for (const QStringList& row : rows)
        out += u'\n' + markdownRow(row);
    return out;
}

size_t qHash(const MarkdownTableCellCoordinate& coordinate, size_t seed)
{
    // Whether there is a row is hashed apart from its number, because the header and body row 0
    // both give 0 for the number.
    return qHashMulti(seed, coordinate.row.has_value(), coordinate.row.value_or(0), coordinate.column);
}

// A table without header cells answers column 0, which also keeps the clamp from getting an upper
// bound below its lower one.
qint64 MarkdownTableNavigator::clampedColumn(qint64 column) const
{
    return header() > 0 ? std::clamp<qint64>(column, 0, header() - 1) : 0;
}

// The header is slot 0 and body row r is slot r + 1. With 3 columns and at least 2 body rows, row
// 1, column 2 is 2 * 3 + 2 = 8. A row past the end counts as the last one.
qint64 MarkdownTableNavigator::cellIndex(const MarkdownTableCellCoordinate& cell) const
{
    const qint64 slot = cell.row ? std::clamp<qint64>(*cell.row + 1, 0, rowCount()) : 0;
    return slot * columns() + clampedColumn(cell.column);
}

// Undoes cellIndex for an index of 0 or more: with 3 columns, 8 gives slot 2, so body row 1, and
// column 2. columns() is at least 1, so the division holds for an empty header.
MarkdownTableCellCoordinate MarkdownTableNavigator::fromIndex(qint64 index) const
{
    const qint64 slot = index / columns();
    const qint64 column = clampedColumn(index % columns());
    return MarkdownTableCellCoordinate(slot == 0 ? std::nullopt : std::optional<qint64>(slot - 1), column);
}

MarkdownTableCellCoordinate MarkdownTableNavigator::nextCell(const MarkdownTableCellCoordinate& cell) const
{
    // With 3 columns and 2 body rows the last index is 3 * 3 - 1 = 8; from there the move stays
    // where it is.
    const qint64 last = std::max<qint64>(columns() * (rowCount() + 1), 1) - 1;
    return fromIndex(std::min(cellIndex(cell) + 1, last));
}

MarkdownTableCellCoordinate MarkdownTableNavigator::previousCell(const MarkdownTableCellCoordinate& cell) const
{
    // From the first header cell this is -1, and the clamp below keeps the move on that cell. With
    // 3 columns, body row 0, column 0 has index 3, so it goes to 2, the last header cell.
    const qint64 j = cellIndex(cell) - 1;
    const qint64 i = std::max<qint64>(j, 0);
    const std::optional<qint64> row = j < columns() ? std::nullopt : std::optional<qint64>(i / columns() - 1);
    return MarkdownTableCellCoordinate(row, clampedColumn(i % columns()));
}

MarkdownTableCellCoordinate MarkdownTableNavigator::cellAbove(const MarkdownTableCellCoordinate& cell) const
{
    const qint64 column = clampedColumn(cell.column);
    if (!cell.row)
        return MarkdownTableCellCoordinate(std::nullopt, column);
    // The row pulled into the table, or -1 for the header. In a table of 3 rows, row 7 counts as
    // row 2 and moves to row 1; row 0 moves to the header.
    const qint64 s = std::clamp<qint64>(*cell.row + 1, 0, rowCount()) - 1;
    return MarkdownTableCellCoordinate(s <= 0 ? std::nullopt : std::optional<qint64>(s - 1), column);
}

MarkdownTableCellCoordinate MarkdownTableNavigator::cellBelow(const MarkdownTableCellCoordinate& cell) const
{
    const qint64 column = clampedColumn(cell.column);
    // Without body rows the header is the only place to stay, and the clamp at the end would have
    // an upper bound of -1.
    if (rowCount() == 0)
        return MarkdownTableCellCoordinate(std::nullopt, column);
    if (!cell.row)
        return MarkdownTableCellCoordinate(0, column);
    return MarkdownTableCellCoordinate(std::clamp<qint64>(*cell.row + 1, 0, rowCount() - 1), column);
}

MarkdownTableCellCoordinate MarkdownTableNavigator::cellLeft(const MarkdownTableCellCoordinate& cell) const
{
    return MarkdownTableCellCoordinate(cell.row, std::max<qint64>(cell.column - 1, 0));
}

MarkdownTableCellCoordinate MarkdownTableNavigator::cellRight(const MarkdownTableCellCoordinate& cell) const
{
    return MarkdownTableCellCoordinate(cell.row, std::max<qint64>(std::min(cell.column + 1, std::max<qint64>(header() - 1, 0)), 0));
}

// An empty list of views is replaced by a single table view, so a configuration made here starts
// with at least one.
MarkdownDatabaseConfiguration::MarkdownDatabaseConfiguration(std::optional<QString> source, std::optional<QString> primary, QList<MarkdownDatabaseView> views)
    : source(std::move(source)), primary(std::move(primary)), views(views.isEmpty() ? QList { MarkdownDatabaseView::table() } : std::move(views))
{
}

QString MarkdownDatabase::primaryColumn() const
{
    if (configuration.primary)
        return *configuration.primary;
    if (!table.header.isEmpty())
        return table.header.first();
    return QStringLiteral("Title");
}

// An unknown column gives no groups. Rows too short to reach the column and rows with an empty
// cell there share the title "Empty" with rows whose cell reads just that.
QList<MarkdownDatabaseGroup> MarkdownDatabase::groups(const QString& column) const
{
    const qsizetype index = table.header.indexOf(column);
    if (index < 0)
        return {};
    QList<MarkdownDatabaseGroup> out;
    // Maps a title to its position in the result, not to the group itself, so the entry stays
    // valid while the list grows. Values A, B, A give group A with two rows, then group B with
    // one.
    QHash<QString, qsizetype> byTitle;
    for (const QStringList& row : table.rows) {
        QString value = index < row.size() ? row[index] : QString();
        if (value.isEmpty())
            value = QStringLiteral("Empty");
        const auto found = byTitle.constFind(value);
        if (found == byTitle.constEnd()) {
            byTitle.insert(value, out.size());
            out.append(MarkdownDatabaseGroup { value, { row } });
        } else {
            out[*found].rows.append(row);
        }
    }
    return out;
}

} // namespace EditorEngine
