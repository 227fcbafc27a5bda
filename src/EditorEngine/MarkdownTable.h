#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace EditorEngine {

// A Markdown table: trimmed header cells and body rows, each row with its own number of cells.
struct MarkdownTable {
    QStringList header;
    QList<QStringList> rows;

    // The table as Markdown: header, a row of "---" cells, the body rows; no final break.
    QString markdown() const;
    // "| a | b |". A "|" in a cell is written "\|" and a line break as a space, so no cell text
    // can change the table's shape when it is read back.
    static QString markdownRow(const QStringList& cells);

    bool operator==(const MarkdownTable&) const = default;
};

// A cell: the header row when `row` is absent, else a 0-based body row.
struct MarkdownTableCellCoordinate {
    std::optional<qint64> row;
    qint64 column = 0;

    MarkdownTableCellCoordinate() = default;
    // A negative column is stored as 0.
    MarkdownTableCellCoordinate(std::optional<qint64> row, qint64 column) : row(row), column(std::max<qint64>(column, 0)) { }

    bool operator==(const MarkdownTableCellCoordinate&) const = default;
};

size_t qHash(const MarkdownTableCellCoordinate& coordinate, size_t seed = 0);

// Moves between the cells of a table in reading order (header row first), staying inside it.
struct MarkdownTableNavigator {
    MarkdownTable table;

    qint64 cellIndex(const MarkdownTableCellCoordinate& cell) const;
    MarkdownTableCellCoordinate nextCell(const MarkdownTableCellCoordinate& cell) const;
    MarkdownTableCellCoordinate previousCell(const MarkdownTableCellCoordinate& cell) const;
    MarkdownTableCellCoordinate cellAbove(const MarkdownTableCellCoordinate& cell) const;
    MarkdownTableCellCoordinate cellBelow(const MarkdownTableCellCoordinate& cell) const;
    MarkdownTableCellCoordinate cellLeft(const MarkdownTableCellCoordinate& cell) const;
    MarkdownTableCellCoordinate cellRight(const MarkdownTableCellCoordinate& cell) const;

    bool operator==(const MarkdownTableNavigator&) const = default;

private:
    qint64 clampedColumn(qint64 column) const;
    qint64 columns() const { return std::max<qint64>(header(), 1); }
    qint64 header() const { return table.header.size(); }
    qint64 rowCount() const { return table.rows.size(); }
    MarkdownTableCellCoordinate fromIndex(qint64 index) const;
};

} // namespace EditorEngine
