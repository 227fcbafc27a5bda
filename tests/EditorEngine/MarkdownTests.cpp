/*
 * Renders parsed Markdown as plain text and compares it with expected strings, so a failed check
 * shows the ids, ranges and payloads that came out. parsed() runs the parser and passes its
 * projection to the describe() overloads, which use quoted() and cells() to keep a block on one
 * line. The table tests skip that text form and check writing, navigation, configuration and
 * grouping directly. The source editor test hands parsed blocks back together with a text, because
 * a block's range only has meaning against the text it was parsed from.
 */
#include "EditorEngine/MarkdownProjection.h"
#include "EditorEngine/MarkdownSourceEditor.h"

#include "TextTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace EditorEngine;
using namespace EditorEngine::MarkdownBlocks;

namespace {

QString quoted(const QString& s)
{
    // Backslashes are doubled first. Done later, that step would also double the ones added for
    // line breaks and quotes, and a real break could no longer be told from a typed \n.
    QString out = s;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

QString cells(const QStringList& list)
{
    QStringList q;
    for (const auto& c : list)
        q.append(quoted(c));
    return u'[' + q.join(u',') + u']';
}

QString describe(const MarkdownTable& t)
{
    // An empty table ends in a space after its header, since the join of no rows is empty. The
    // expected strings below carry that trailing space.
    QStringList rows;
    for (const auto& r : t.rows)
        rows.append(cells(r));
    return cells(t.header) + u' ' + rows.join(u' ');
}

QString describe(const MarkdownDatabaseView& v)
{
    // The view kind is the index into this array, so the order here has to follow the enumerators
    // and a new kind needs a name here too.
    const char* names[] = { "table", "board", "gallery" };
    return QString::fromLatin1(names[int(v.kind)]) + (v.groupBy ? u':' + quoted(*v.groupBy) : QString());
}

// One line per block: id, range, kind and payload.
QString describe(const MarkdownProjection& projection)
{
    QStringList out;
    for (const MarkdownBlock& b : projection.blocks) {
        // Picks the text form at compile time from the variant's alternative. The last branch
        // takes whatever the tests above it did not name, so a new kind of block without its own
        // branch must have a configuration and a table or this stops compiling.
        QString kind = std::visit(
            [](const auto& k) -> QString {
                using T = std::decay_t<decltype(k)>;
                // The heading's text goes in with the last arg() call, so a %1 written in a
                // heading is not taken for a placeholder.
                if constexpr (std::is_same_v<T, Heading>)
                    return QStringLiteral("heading %1 %2").arg(k.level).arg(quoted(k.text));
                else if constexpr (std::is_same_v<T, Paragraph>)
                    return QStringLiteral("paragraph ") + quoted(k.text);
                else if constexpr (std::is_same_v<T, UnorderedList>)
                    return QStringLiteral("unordered ") + cells(k.items);
                else if constexpr (std::is_same_v<T, OrderedList>)
                    return QStringLiteral("ordered ") + cells(k.items);
                else if constexpr (std::is_same_v<T, CodeFence>)
                    return QStringLiteral("code ") + (k.language ? quoted(*k.language) : QStringLiteral("-")) + u' ' + quoted(k.code);
                else if constexpr (std::is_same_v<T, Blockquote>)
                    return QStringLiteral("quote ") + quoted(k.text);
                else if constexpr (std::is_same_v<T, Callout>)
                    return QStringLiteral("callout ") + quoted(k.kind) + u' ' + (k.title ? quoted(*k.title) : QStringLiteral("-")) + u' ' + quoted(k.body);
                else if constexpr (std::is_same_v<T, MarkdownTable>)
                    return QStringLiteral("table ") + describe(k);
                else {
                    QStringList views;
                    for (const auto& v : k.configuration.views)
                        views.append(describe(v));
                    return QStringLiteral("database source=%1 primary=%2 views=%3 ")
                               .arg(k.configuration.source ? quoted(*k.configuration.source) : QStringLiteral("-"))
                               .arg(k.configuration.primary ? quoted(*k.configuration.primary) : QStringLiteral("-"))
                               .arg(views.join(u','))
                        + describe(k.table);
                }
            },
            b.kind);
        // The payload is appended after the arg() calls for the same reason: percent signs in it
        // are never scanned.
        out.append(QStringLiteral("%1 [%2,%3] ").arg(b.id).arg(b.range.location).arg(b.range.length) + kind);
    }
    return out.join(u'\n');
}

QString parsed(const QString& text)
{
    return describe(MarkdownProjectionParser().parse(text));
}

QString readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty string, which callers have to tell apart from
    // an empty file themselves.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(MarkdownProjection, ClassifiesBlocksLineByLine)
{
    // Ranges are offset and length in UTF-16 units, and the id repeats the offset. A range takes
    // in the block's final line break but no blank line after it: in "# H\n- a\ntext\n" the
    // heading is [0,4], the list [4,4] and the paragraph [8,5].
    struct Case {
        QString text;
        QString blocks;
    };
    // The cases pin the limits of each form. Seven hashes, or a hash without a space, make a
    // paragraph; a fence left open runs to the end of the text; a table needs two columns; and a
    // blank line ends a table. In the last case U+2028 and U+2029 break lines like \r\n does, so
    // the heading starts at 6: four units of paragraph, then a blank line of two.
    const Case cases[] = {
        { "", "" },
        { "\n  \n\t\n", "" },
        { "# Title", "md-0 [0,7] heading 1 \"Title\"" },
        { "####### seven\n#word", "md-0 [0,19] paragraph \"####### seven #word\"" },
        { "# H\n- a\ntext\n", "md-0 [0,4] heading 1 \"H\"\nmd-4 [4,4] unordered [\"a\"]\nmd-8 [8,5] paragraph \"text\"" },
        { "one\ntwo\n- x", "md-0 [0,8] paragraph \"one two\"\nmd-8 [8,3] unordered [\"x\"]" },
        { "p\n3. x\nq\n```\nr\n> s\nt\n## u", "md-0 [0,2] paragraph \"p\"\nmd-2 [2,5] ordered [\"x\"]\nmd-7 [7,2] paragraph \"q\"\nmd-9 [9,16] code - \"r\\n> s\\nt\\n## u\"" },
        { "- a\n* b\n1. c", "md-0 [0,8] unordered [\"a\",\"b\"]\nmd-8 [8,4] ordered [\"c\"]" },
        { "2.5 apples\n10. ten", "md-0 [0,11] paragraph \"2.5 apples\"\nmd-11 [11,7] ordered [\"ten\"]" },
        { "\u0663. arabic-indic three", "md-0 [0,21] ordered [\"arabic-indic three\"]" },
        { "``` shell \n  x\n```\nafter", "md-0 [0,19] code \"shell\" \"  x\"\nmd-19 [19,5] paragraph \"after\"" },
        { "> [!note] Read me\n> body", "md-0 [0,24] callout \"NOTE\" \"Read me\" \"body\"" },
        { "> [!tip]", "md-0 [0,8] callout \"TIP\" - \"\"" },
        { "> [!warn no bracket\n>> nested", "md-0 [0,29] quote \"[!warn no bracket\\n> nested\"" },
        { "| only |\n| --- |", "md-0 [0,16] paragraph \"| only | | --- |\"" },
        { "| a | b |\n:--|--:\n| 1 | 2 |\n\n| 3 | 4 |", "md-0 [0,28] table [\"a\",\"b\"] [\"1\",\"2\"]\nmd-29 [29,9] paragraph \"| 3 | 4 |\"" },
        { "x\u2028y\u2029\r\n# z\r", "md-0 [0,4] paragraph \"x y\"\nmd-6 [6,4] heading 1 \"z\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.text), c.blocks) << c.text.toStdString();
}

TEST(MarkdownProjection, BindsDatabaseFencesToTables)
{
    // The database replaces the table's block and keeps its id and range, while the fence yields
    // no block of its own. With no primary column named, the second table is taken here. Only one
    // space belongs to "by ", so the other stays in the column name " d".
    const QString twoTables = QStringLiteral("| a | b |\n| - | - |\n\n| c | d |\n| - | - |\n\n```zirko-database\n- board by  d\n```\n");
    EXPECT_EQ(parsed(twoTables),
        QStringLiteral("md-0 [0,20] table [\"a\",\"b\"] \nmd-21 [21,20] database source=- primary=- views=board:\" d\" [\"c\",\"d\"] "));

    // A primary column picks the table that has it, here the first although the second is nearer.
    // The fence's language matches in any letter case, and a fence that lists no views gets a
    // table view.
    const QString byPrimary = QStringLiteral("| a | b |\n| - | - |\n\n| c | d |\n| - | - |\n\n```Zirko-Database\nprimary: a\n```\n");
    EXPECT_TRUE(parsed(byPrimary).startsWith(QStringLiteral("md-0 [0,20] database source=- primary=\"a\" views=table")));

    // The second fence finds no table left and stays a code block.
    const QString twoFences = QStringLiteral("| a | b |\n| - | - |\n```zirko-database\n- gallery\n```\n```zirko-database\n- table\n```");
    EXPECT_EQ(parsed(twoFences), QStringLiteral("md-0 [0,20] database source=- primary=- views=gallery [\"a\",\"b\"] \n"
                                                "md-52 [52,29] code \"zirko-database\" \"- table\""));
    // A fence that configures nothing stays a code block.
    EXPECT_TRUE(parsed(QStringLiteral("| a | b |\n| - | - |\n```zirko-database\n- Board by x\n```")).endsWith(QStringLiteral("code \"zirko-database\" \"- Board by x\"")));
}

TEST(MarkdownProjection, MatchesTheGoldenProjection)
{
    // EDITOR_ENGINE_TEST_DATA has to be defined by the build as a string literal, since it is
    // joined to the path at compile time.
    const QString dir = QStringLiteral(EDITOR_ENGINE_TEST_DATA "/markdown/");
    const QString source = readFile(dir + QStringLiteral("notes.md"));
    const QString expected = readFile(dir + QStringLiteral("notes.projection"));
    // Stops here when the source could not be read. An unreadable expected file needs no such
    // check: it reads as empty, and the left side below has at least its line break.
    ASSERT_FALSE(source.isEmpty());
    // describe() puts no break after the last block, but the stored file ends with one.
    EXPECT_EQ(parsed(source) + u'\n', expected);
}

TEST(MarkdownTables, WriteNavigateConfigureAndGroup)
{
    const MarkdownTable table { { "a", "b" }, { { "1", "2" } } };
    EXPECT_EQ(table.markdown(), QStringLiteral("| a | b |\n| --- | --- |\n| 1 | 2 |"));
    EXPECT_EQ((MarkdownTable { { "a", "b" }, {} }).markdown(), QStringLiteral("| a | b |\n| --- | --- |"));
    // Writing a row trims its cells, escapes pipes and turns a \r\n pair into one space, so a cell
    // cannot end its row early.
    EXPECT_EQ(MarkdownTable::markdownRow({ " x|y ", "two\r\nlines" }), QStringLiteral("| x\\|y | two lines |"));
    // A negative column is raised to 0 on construction. An empty row stands for the header.
    EXPECT_EQ(MarkdownTableCellCoordinate(std::nullopt, -2).column, 0);

    // The rows are shorter than the header on purpose: moves go by the header's three columns, so
    // (1,2) is a valid stop although row 1 has a single cell.
    const MarkdownTableNavigator nav { { { "a", "b", "c" }, { { "1" }, { "2" } } } };
    using C = MarkdownTableCellCoordinate;
    struct Move {
        C from;
        C next, previous, above, below, left, right;
    };
    // Next and previous wrap between rows and stay put at the two ends of the table; the other
    // four moves do not wrap. From (0,7), beyond the last column, most moves first pull the column
    // back to 2, giving (0,1) for previous and (1,2) for below, but left just steps to 6.
    const Move moves[] = {
        { C(std::nullopt, 2), C(0, 0), C(std::nullopt, 1), C(std::nullopt, 2), C(0, 2), C(std::nullopt, 1), C(std::nullopt, 2) },
        { C(1, 2), C(1, 2), C(1, 1), C(0, 2), C(1, 2), C(1, 1), C(1, 2) },
        { C(0, 0), C(0, 1), C(std::nullopt, 2), C(std::nullopt, 0), C(1, 0), C(0, 0), C(0, 1) },
        { C(std::nullopt, 0), C(std::nullopt, 1), C(std::nullopt, 0), C(std::nullopt, 0), C(0, 0), C(std::nullopt, 0), C(std::nullopt, 1) },
        { C(0, 7), C(1, 0), C(0, 1), C(std::nullopt, 2), C(1, 2), C(0, 6), C(0, 2) },
    };
    for (const auto& m : moves) {
        // The header shows as row -1 in failure messages only; as a real coordinate -1 is refused.
        const std::string at = std::to_string(m.from.row.value_or(-1)) + "," + std::to_string(m.from.column);
        EXPECT_EQ(nav.nextCell(m.from), m.next) << at;
        EXPECT_EQ(nav.previousCell(m.from), m.previous) << at;
        EXPECT_EQ(nav.cellAbove(m.from), m.above) << at;
        EXPECT_EQ(nav.cellBelow(m.from), m.below) << at;
        EXPECT_EQ(nav.cellLeft(m.from), m.left) << at;
        EXPECT_EQ(nav.cellRight(m.from), m.right) << at;
    }
    // Without rows there is nothing below the header, so the move stays where it is.
    EXPECT_EQ((MarkdownTableNavigator { { { "a" }, {} } }.cellBelow(C(std::nullopt, 0))), C(std::nullopt, 0));

    using Config = std::optional<MarkdownDatabaseConfiguration>;
    EXPECT_EQ(MarkdownProjectionParser::databaseConfiguration(u"- gallery"),
        (Config(MarkdownDatabaseConfiguration(std::nullopt, std::nullopt, { MarkdownDatabaseView::gallery() }))));
    // Keys and values are trimmed, and a repeated key keeps its last value.
    EXPECT_EQ(MarkdownProjectionParser::databaseConfiguration(u" source: ./x.csv \nsource: y"),
        (Config(MarkdownDatabaseConfiguration(QStringLiteral("y"), std::nullopt, {}))));
    EXPECT_EQ(MarkdownProjectionParser::databaseConfiguration(u""), std::nullopt);
    // A board without a column, a capitalised view and a plain note all count for nothing, and a
    // text that configures nothing gives no configuration rather than an empty one.
    EXPECT_EQ(MarkdownProjectionParser::databaseConfiguration(u"- board by \n- Board by x\nnote"), std::nullopt);
    // Views keep their written order and duplicates stay.
    EXPECT_EQ(MarkdownProjectionParser::databaseConfiguration(u"- gallery by Tag\n- table\n- table")->views,
        (QList { MarkdownDatabaseView::gallery(QStringLiteral("Tag")), MarkdownDatabaseView::table(), MarkdownDatabaseView::table() }));

    // Groups come in the order their value first appears: Doing, Empty, Done. Row b has an empty
    // state and row e has no such cell at all; both land in "Empty", which gives it two rows.
    const MarkdownDatabase tasks { { { "Name", "State" }, { { "a", "Doing" }, { "b", "" }, { "c", "Done" }, { "d", "Doing" }, { "e" } } }, {} };
    const auto groups = tasks.groups(QStringLiteral("State"));
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], (MarkdownDatabaseGroup { "Doing", { { "a", "Doing" }, { "d", "Doing" } } }));
    EXPECT_EQ(groups[1].title, QStringLiteral("Empty"));
    EXPECT_EQ(groups[1].rows.size(), 2);
    EXPECT_EQ(groups[2].title, QStringLiteral("Done"));
    // Column names are matched by case, and an unknown column gives no groups.
    EXPECT_TRUE(tasks.groups(QStringLiteral("state")).isEmpty());
    // With no primary column configured the first header serves, and a database without headers
    // falls back to "Title".
    EXPECT_EQ(tasks.primaryColumn(), QStringLiteral("Name"));
    EXPECT_EQ(MarkdownDatabase().primaryColumn(), QStringLiteral("Title"));
}

TEST(MarkdownSourceEditor, RewritesTablesAndRefusesStaleBlocks)
{
    const QString source = QStringLiteral("Intro\n\n|  a |b|c|\n|:--|--:|-|\n| 1 | 2 |\n\nOutro");
    const MarkdownProjection projection = MarkdownProjectionParser().parse(source);
    ASSERT_EQ(projection.blocks.size(), 3);
    const MarkdownBlock& table = projection.blocks[1];

    // Changing one cell rewrites the whole table in the plain form: padding goes and the alignment
    // colons are lost, while the text around the table is untouched. The short row keeps its two
    // cells here.
    EXPECT_EQ(MarkdownSourceEditor::replacingCell(source, table, MarkdownTableCellCoordinate(std::nullopt, 1), QStringLiteral("B")),
        QStringLiteral("Intro\n\n| a | B | c |\n| --- | --- | --- |\n| 1 | 2 |\n\nOutro"));
    // Column 2 exists in the header but not yet in this row, so the row grows to hold it.
    EXPECT_EQ(MarkdownSourceEditor::replacingCell(source, table, MarkdownTableCellCoordinate(0, 2), QStringLiteral("3")),
        QStringLiteral("Intro\n\n| a | b | c |\n| --- | --- | --- |\n| 1 | 2 | 3 |\n\nOutro"));
    // The first column past the header, a missing row and a negative row are all refused, leaving
    // the caller without a text instead of with a changed one.
    for (const auto& bad : { MarkdownTableCellCoordinate(std::nullopt, 3), MarkdownTableCellCoordinate(5, 0), MarkdownTableCellCoordinate(-1, 0) })
        EXPECT_EQ(MarkdownSourceEditor::replacingCell(source, table, bad, QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(MarkdownSourceEditor::replacingCell(source, projection.blocks[0], MarkdownTableCellCoordinate(std::nullopt, 0), QStringLiteral("x")),
        std::nullopt);

    // A pipe or a line break typed into a cell cannot break the table: it reads back as typed.
    const auto piped = MarkdownSourceEditor::replacingCell(source, table, MarkdownTableCellCoordinate(0, 0), QStringLiteral("x | y\nz"));
    ASSERT_TRUE(piped);
    // Copied out by value, because the projection it comes from is gone at the end of the
    // statement.
    const auto reread = MarkdownProjectionParser().parse(*piped).blocks[1];
    EXPECT_EQ(std::get<MarkdownTable>(reread.kind).rows, (QList<QStringList> { { "x | y z", "2", "" } }));

    // The text changed since parsing: the range no longer holds the block.
    EXPECT_EQ(MarkdownSourceEditor::replacingBlock(table, source.sliced(3), QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(MarkdownSourceEditor::replacingBlock(table, QStringLiteral("Intro\n\nSome other paragraph text, long enough to cover the range\n"), QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(MarkdownSourceEditor::replacingBlock(table, source.first(10), QStringLiteral("x")), std::nullopt);

    // The block keeps its own final break; none is added at the end of the text.
    const QString crOnly = QStringLiteral("| a | b |\r| - | - |\rnext");
    const auto crBlock = MarkdownProjectionParser().parse(crOnly).blocks[0];
    EXPECT_EQ(MarkdownSourceEditor::replacingCell(crOnly, crBlock, MarkdownTableCellCoordinate(std::nullopt, 0), QStringLiteral("z")),
        QStringLiteral("| z | b |\n| --- | --- |\rnext"));
    const QString last = QStringLiteral("| a | b |\n| - | - |");
    EXPECT_EQ(MarkdownSourceEditor::replacingCell(last, MarkdownProjectionParser().parse(last).blocks[0], MarkdownTableCellCoordinate(std::nullopt, 0),
                  QStringLiteral("z")),
        QStringLiteral("| z | b |\n| --- | --- |"));
}
