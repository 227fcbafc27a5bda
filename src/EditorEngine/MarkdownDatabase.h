#pragma once

#include "EditorEngine/MarkdownTable.h"

#include <variant>

namespace EditorEngine {

// How a database is shown: a plain table, a board grouped by a column, or a gallery optionally
// grouped by one.
struct MarkdownDatabaseView {
    enum class Kind { table, board, gallery };
    Kind kind = Kind::table;
    std::optional<QString> groupBy; // always present for a board

    static MarkdownDatabaseView table() { return { Kind::table, std::nullopt }; }
    static MarkdownDatabaseView board(const QString& groupBy) { return { Kind::board, groupBy }; }
    static MarkdownDatabaseView gallery(std::optional<QString> groupBy = std::nullopt) { return { Kind::gallery, std::move(groupBy) }; }

    bool operator==(const MarkdownDatabaseView&) const = default;
};

// Where a database's data comes from, its primary column and its views (never empty).
struct MarkdownDatabaseConfiguration {
    std::optional<QString> source;
    std::optional<QString> primary;
    QList<MarkdownDatabaseView> views;

    MarkdownDatabaseConfiguration() : views { MarkdownDatabaseView::table() } { }
    // An empty view list becomes the single table view.
    MarkdownDatabaseConfiguration(std::optional<QString> source, std::optional<QString> primary, QList<MarkdownDatabaseView> views);

    bool operator==(const MarkdownDatabaseConfiguration&) const = default;
};

// The rows sharing one value of the grouping column, in table order.
struct MarkdownDatabaseGroup {
    QString title;
    QList<QStringList> rows;

    bool operator==(const MarkdownDatabaseGroup&) const = default;
};

// A table bound to a "zirko-database" fence's configuration.
struct MarkdownDatabase {
    MarkdownTable table;
    MarkdownDatabaseConfiguration configuration;

    // The configured primary column, else the first header cell, else "Title".
    QString primaryColumn() const;
    // Rows grouped by their value in the named column ("Empty" for an empty value), groups in
    // order of first appearance; no groups when no header cell has that name.
    QList<MarkdownDatabaseGroup> groups(const QString& column) const;

    bool operator==(const MarkdownDatabase&) const = default;
};

} // namespace EditorEngine
