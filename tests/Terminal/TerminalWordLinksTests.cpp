/*
 * Feeds text to a real 40 by 5 terminal and checks which cells TerminalWordLinks::refine turns
 * into links. Each check takes the same path: the screen is cleared and written, the engine is
 * asked for its own link at a cell, and that answer goes through refine with a temporary folder as
 * the base for names. The fixture builds the folder and the terminal anew for each test, so
 * neither files nor screen contents carry over from one test to the next.
 */
#include "Terminal/TerminalWordLinks.h"

#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TerminalDelegate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Terminal {
namespace {

using Marrowick::LinkMatch;
using Range = LinkMatch::ColumnRange;

// Ignores the callbacks, since these tests read only the display buffer.
struct QuietDelegate final : Marrowick::TerminalDelegate {
    void send(Marrowick::Terminal&, std::span<const std::uint8_t>) override { }
    void hostCurrentDirectoryUpdate(Marrowick::Terminal&) override { }
    void createImageFromBitmap(Marrowick::Terminal&, std::vector<std::uint8_t>&, std::int64_t, std::int64_t) override { }
};

// A 40-column screen over a folder of a few files, as a pane shows a program's output.
class WordLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("src"));
        // Opening for writing is enough to create each file, which stays empty. The folder src has
        // to exist by now, or src/calc.py could not be opened.
        for (const char* name : { "main.c", "bad.c", "notes.txt", "src/calc.py", "my notes.txt" }) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        Marrowick::TerminalOptions options;
        options.cols = 40;
        options.rows = 5;
        terminal = std::make_unique<Marrowick::Terminal>(&delegate, options);
    }

    // The link at a cell of a screen showing `lines`, with the engine's own answer first.
    std::optional<LinkMatch> linkAt(const std::string& lines, std::int64_t col, std::int64_t row, bool modifierHeld)
    {
        // Erases the screen and homes the cursor first, so `lines` starts at row 0, column 0 on
        // every call, even when one test calls this many times.
        terminal->feed("\x1b[2J\x1b[H" + lines);
        const Marrowick::Buffer& buffer = terminal->displayBuffer();
        auto engine = terminal->explicitLink(col, row, buffer);
        // An explicit link takes precedence; the implicit one is looked up only when there is
        // none.
        if (!engine)
            engine = terminal->implicitLink(col, row, buffer);
        return TerminalWordLinks::refine(*terminal, buffer, { col, row }, std::move(engine), modifierHeld,
            QUrl::fromLocalFile(folder.path()));
    }

    QTemporaryDir folder;
    // Declared before the terminal, which is given its address, so it is destroyed after the
    // terminal.
    QuietDelegate delegate;
    std::unique_ptr<Marrowick::Terminal> terminal;
};

TEST_F(WordLinks, NamesOfTheFolderAreLinksUnderTheModifier)
{
    struct Case {
        const char* name;
        std::string lines;
        std::int64_t col;
        bool modifierHeld;
        std::optional<std::string> text;
        Range range;
    };
    // Ranges count columns from 0 and leave out the end: in "main.c  notes.txt" the second name
    // starts at 8 and its 9 characters end before 17. A bare name needs the modifier, while
    // "./notes.txt" is a link without it.
    const Case cases[] {
        { "a name as ls prints it", "main.c  notes.txt", 9, true, "notes.txt", { 8, 17 } },
        { "only under the modifier", "main.c  notes.txt", 9, false, std::nullopt, {} },
        { "a compiler's location, its colon trimmed", "bad.c:1:24: error: x", 2, true, "bad.c:1:24", { 0, 10 } },
        { "the pointer on the trimmed colon", "bad.c:1:24: error: x", 10, true, std::nullopt, {} },
        { "quotes and brackets around it", "see ('main.c'), then", 7, true, "main.c", { 6, 12 } },
        { "a name of no file", "missing.c here", 2, true, std::nullopt, {} },
        { "a folder is no file", "src here", 1, true, std::nullopt, {} },
        { "a blank between names", "main.c  notes.txt", 7, true, std::nullopt, {} },
        { "two paths are two links", "./notes.txt ./src/calc.py", 15, false, "./src/calc.py", { 12, 25 } },
        { "the first of the two", "./notes.txt ./src/calc.py", 3, false, "./notes.txt", { 0, 11 } },
        { "a path whose name has a space stays whole", "./my notes.txt", 1, false, "./my notes.txt", { 0, 14 } },
        { "a web link stays the engine's", "go https://a.test/x now", 6, true, "https://a.test/x", { 3, 19 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = linkAt(c.lines, c.col, 0, c.modifierHeld);
        EXPECT_EQ(link.has_value(), c.text.has_value()) << (link ? link->text : std::string("no link"));
        // A link on one side only has already failed the check above, and there is nothing left to
        // compare.
        if (!link || !c.text)
            continue;
        EXPECT_EQ(link->text, *c.text);
        EXPECT_EQ(link->range, c.range);
        EXPECT_EQ(link->rowRanges, (std::vector<LinkMatch::RowRange> { { 0, c.range } }));
        EXPECT_FALSE(link->isExplicit);
    }
}

TEST_F(WordLinks, ANameWrappedAtTheRightEdgeIsOneLinkOnBothRows)
{
    // "main.c" printed from column 38: "ma" ends the first row, "in.c" starts the wrapped second.
    std::string lines(37, 'x');
    // The 37 x's and the blank fill columns 0 to 37, leaving columns 38 and 39 for "ma". The cell
    // asked about is on row 1, so `range` covers that row's part alone, while `rowRanges` lists
    // both parts from the top down.
    lines.append(" main.c");
    const auto link = linkAt(lines, 1, 1, true);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text, "main.c");
    EXPECT_EQ(link->row, 1);
    EXPECT_EQ(link->range, (Range { 0, 4 }));
    EXPECT_EQ(link->rowRanges, (std::vector<LinkMatch::RowRange> { { 0, { 38, 40 } }, { 1, { 0, 4 } } }));
}

} // namespace
} // namespace Terminal
