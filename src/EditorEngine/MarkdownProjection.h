#pragma once

#include "EditorEngine/MarkdownDatabase.h"

#include "EditorDomain/Utf16Range.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace EditorEngine {

// The contents of each kind of Markdown block.
namespace MarkdownBlocks {
struct Heading {
    int level = 1;
    QString text;
    bool operator==(const Heading&) const = default;
};
struct Paragraph {
    QString text;
    bool operator==(const Paragraph&) const = default;
};
struct UnorderedList {
    QStringList items;
    bool operator==(const UnorderedList&) const = default;
};
struct OrderedList {
    QStringList items;
    bool operator==(const OrderedList&) const = default;
};
struct CodeFence {
    std::optional<QString> language;
    QString code;
    bool operator==(const CodeFence&) const = default;
};
struct Blockquote {
    QString text;
    bool operator==(const Blockquote&) const = default;
};
struct Callout {
    QString kind;
    std::optional<QString> title;
    QString body;
    bool operator==(const Callout&) const = default;
};
} // namespace MarkdownBlocks

using MarkdownBlockKind = std::variant<MarkdownBlocks::Heading, MarkdownBlocks::Paragraph, MarkdownBlocks::UnorderedList,
    MarkdownBlocks::OrderedList, MarkdownBlocks::CodeFence, MarkdownBlocks::Blockquote, MarkdownBlocks::Callout, MarkdownTable, MarkdownDatabase>;

// One block with the exact source range it came from (its last line's break included).
struct MarkdownBlock {
    QString id; // "md-" and the location of its first line
    MarkdownBlockKind kind;
    EditorDomain::Utf16Range range;

    bool operator==(const MarkdownBlock&) const = default;
};

// A block-level reading of a Markdown text, in document order.
struct MarkdownProjection {
    QList<MarkdownBlock> blocks;

    bool operator==(const MarkdownProjection&) const = default;
};

// One line: its text without the terminator and its range with it.
struct MarkdownLine {
    QString text;
    EditorDomain::Utf16Range range;

    bool operator==(const MarkdownLine&) const = default;
};

// The lines of a text, split at LF, CR, CR LF, U+2028 and U+2029; a final break leaves no empty
// last line.
struct MarkdownLineScanner {
    QList<MarkdownLine> lines;

    explicit MarkdownLineScanner(QStringView text);
    qsizetype size() const { return lines.size(); }
    const MarkdownLine& operator[](qsizetype i) const { return lines[i]; }
};

// The line-based block parser: code fences, tables, callouts, headings, lists, quotes and
// paragraphs, then "zirko-database" fences bound to tables. Never fails.
struct MarkdownProjectionParser {
    MarkdownProjection parse(QStringView text) const;

    // The configuration written in a database fence's body; none when it describes nothing.
    static std::optional<MarkdownDatabaseConfiguration> databaseConfiguration(QStringView code);
    // The cells of a table line; "\|" is a pipe inside a cell.
    static QStringList tableCells(QStringView line);
    static bool isTableRow(QStringView line);
    static bool isAlignmentCell(QStringView cell);
};

} // namespace EditorEngine
