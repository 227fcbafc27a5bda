// The copy chord in a pane of the real window, with real keys and clicks through the X server: with
// nothing selected it leaves the running program and the clipboard alone; with a selection it
// copies it.
#include "../MainWindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Kavrello {
namespace {

using Kavrello::Testing::rowText;
using ::Testing::processEventsUntil;

class TerminalCopy : public Kavrello::Testing::MainWindowFixture {
protected:
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QString::fromLatin1(chord) }); }
    bool type(const QString& text) const
    {
        return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }) && key("Return");
    }
    // The screen rows that read exactly `text`.
    std::vector<std::int64_t> rowsReading(const std::string& text) const
    {
        std::vector<std::int64_t> rows;
        const Marrowick::Terminal& terminal = focusedView()->getTerminal();
        for (std::int64_t row = 0; row < terminal.rows(); ++row) {
            if (rowText(terminal, row) == text)
                rows.push_back(row);
        }
        return rows;
    }
    // `cat -v` shows a line twice, typed and written back, for as long as it runs.
    bool catWritesBack(const QString& line) const
    {
        return type(line) && processEventsUntil([&] { return rowsReading(line.toStdString()).size() == 2; }, 10000);
    }
};

TEST_F(TerminalCopy, TheCopyChordWithNothingSelectedNeitherInterruptsTheProgramNorEmptiesTheClipboard)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept-before"));
    ASSERT_TRUE(type(QStringLiteral("cat -v")));
    ASSERT_TRUE(catWritesBack(QStringLiteral("before")));

    ASSERT_TRUE(click(focusedView()));
    ASSERT_FALSE(focusedView()->selectionActive());
    ASSERT_TRUE(key("ctrl+shift+c"));
    EXPECT_TRUE(catWritesBack(QStringLiteral("after"))) << "the program was interrupted";
    EXPECT_TRUE(rowsReading("^C").empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept-before"));

    // A double-click selects a word, and the chord copies it.
    const std::vector<std::int64_t> rows = rowsReading("after");
    ASSERT_EQ(rows.size(), 2u);
    const QSizeF cell = *focusedView()->cellDimension();
    const QPoint word = focusedView()->mapToGlobal(QPoint(int(cell.width() * 2.5), int(cell.height() * (double(rows[1]) + 0.5))));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(word.x()), QString::number(word.y()) }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1") }));
    ASSERT_TRUE(processEventsUntil([&] { return focusedView()->selectionActive(); }));
    ASSERT_TRUE(key("ctrl+shift+c"));
    EXPECT_TRUE(processEventsUntil([&] { return QGuiApplication::clipboard()->text() == QStringLiteral("after"); }))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(catWritesBack(QStringLiteral("still")));
}

} // namespace
} // namespace Kavrello
