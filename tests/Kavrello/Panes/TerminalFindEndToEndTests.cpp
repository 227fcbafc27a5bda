// A pane's find bar in tolva's main window on a real X display (Xvfb, started here), keys typed
// through the X server: the bar takes rows of its own, so the match it found on the first row is
// in sight beside it, and the match stays highlighted on its text while output goes on, also as
// old lines leave a full scrollback.
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Marrowick/Core/SelectionService.h"
#include "Settings/SettingsKeys.h"
#include "Terminal/TerminalFindBar.h"
#include "../MainWindowFixture.h"

#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::anyRow;

class TerminalFind : public Kavrello::Testing::MainWindowFixture {
protected:
    void prepareSettings(Settings::SettingsStore& settings) override
    {
        // The shortest ring there is: a test fills it in a moment.
        ASSERT_TRUE(settings.setInt(Settings::SettingsKeys::terminalScrollbackLines.key(), 500).has_value());
    }
    bool key(const QString& chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }
    Marrowick::LocalProcessTerminalView* pane() const { return focusedView(); }
    Terminal::TerminalFindBar* bar() const
    {
        auto* found = window->findChild<Terminal::TerminalFindBar*>();
        return found && found->isVisible() ? found : nullptr;
    }
    // Runs a command line at the pane's prompt, as typed, and waits until a row shows `shown`.
    bool run(const QString& line, const std::string& shown) const
    {
        return processEventsUntil([&] { return focusedPrompt(); }) && type(line) && key(QStringLiteral("Return"))
            && processEventsUntil([&] { return anyRow(pane()->getTerminal(), [&](const std::string& row) { return row.find(shown) != std::string::npos; }); }, 20000);
    }
    // Opens the bar with its chord and types the query into it; true once the match is selected.
    bool find(const QString& query) const
    {
        const std::optional<std::string> wanted = query.toStdString();
        return key(QStringLiteral("ctrl+shift+f")) && processEventsUntil([&] { return bar() && bar()->field()->hasFocus(); }) && type(query)
            && processEventsUntil([&] { return pane()->selectedText() == wanted; });
    }
    // A rectangle of the pane's view in the window.
    QRect inWindow(const QRectF& inView) const { return inView.translated(pane()->mapTo(window, QPoint(0, 0))).toAlignedRect(); }
    // The screen row the selection starts on; none when it is out of sight.
    std::optional<std::int64_t> selectionRow() const
    {
        const auto& buffer = pane()->getTerminal().displayBuffer();
        const std::int64_t row = std::min(pane()->selection()->start().row, pane()->selection()->end().row) - buffer.yDisp();
        return row >= 0 && row < pane()->getTerminal().rows() ? std::optional(row) : std::nullopt;
    }
};

// A match on the first row: the bar lies above the terminal, not over the row, and over none of
// the terminal's rows.
TEST_F(TerminalFind, TheBarTakesRowsOfItsOwnAndHidesNoMatch)
{
    ASSERT_TRUE(run(QStringLiteral("clear; echo needle-$((40+2))"), "needle-42"));
    ASSERT_TRUE(find(QStringLiteral("needle-42")));
    const auto row = selectionRow();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row, 0) << "the match is on the first row";
    const double height = pane()->cellDimension()->height();
    const QRect match = inWindow(QRectF(0, double(*row) * height, pane()->width(), height));
    const QRect shownBar(bar()->mapTo(window, QPoint(0, 0)), bar()->size());
    EXPECT_FALSE(shownBar.intersects(match)) << "bar " << shownBar.top() << ".." << shownBar.bottom() << ", match " << match.top() << ".."
                                             << match.bottom();
    EXPECT_FALSE(shownBar.intersects(inWindow(QRectF(pane()->rect())))) << "the bar lies over the terminal";
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(processEventsUntil([&] { return bar() == nullptr && pane()->hasFocus(); }));
}

// Output after the match leaves it highlighted, drawn in the selection's colour; as the full ring
// drops its oldest lines the highlight moves with its text, still on the match.
TEST_F(TerminalFind, TheMatchStaysHighlightedOnItsTextWhileOutputArrives)
{
    ASSERT_TRUE(run(QStringLiteral("seq 1 600; echo needle-$((40+2))"), "needle-42"));
    ASSERT_TRUE(find(QStringLiteral("needle-42")));
    Terminal::TerminalProcesses& processes = store().terminalProcesses();
    const auto paneID = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    // A few lines, a moment apart, with the keyboard still in the bar.
    processes.sendInput(paneID, QStringLiteral("for i in 1 2 3 4 5; do echo tick-$i; sleep 0.1; done\r"));
    ASSERT_TRUE(processEventsUntil([&] { return anyRow(pane()->getTerminal(), [](const std::string& row) { return row.starts_with("tick-5"); }); }, 20000));
    ::Testing::drainPostedEvents();
    EXPECT_EQ(pane()->selectedText(), std::optional<std::string>("needle-42"));
    const auto row = selectionRow();
    ASSERT_TRUE(row.has_value()) << "the match is in sight";
    const QSizeF cell = *pane()->cellDimension();
    const int column = int(std::min(pane()->selection()->start().col, pane()->selection()->end().col));
    const QImage image = window->screen()->grabWindow(window->winId()).toImage();
    // A corner of the match's first cell, and of a blank cell far to its right, on its row.
    const QPoint highlighted = inWindow(QRectF(column * cell.width() + 1, double(*row) * cell.height() + 1, 1, 1)).topLeft();
    const QPoint plain = inWindow(QRectF((column + 40) * cell.width() + 1, double(*row) * cell.height() + 1, 1, 1)).topLeft();
    EXPECT_NE(image.pixelColor(highlighted), image.pixelColor(plain)) << "the match is drawn as any other text";

    // A hundred more lines through a ring already full: the match is a hundred lines further up.
    processes.sendInput(paneID, QStringLiteral("seq 1001 1100\r"));
    ASSERT_TRUE(processEventsUntil([&] { return anyRow(pane()->getTerminal(), [](const std::string& row) { return row.starts_with("1100"); }); }, 20000));
    ::Testing::drainPostedEvents();
    EXPECT_TRUE(pane()->selectionActive());
    EXPECT_EQ(pane()->selectedText(), std::optional<std::string>("needle-42")) << "the highlight left its text";

    // Another search moves it; closing the bar takes it away.
    ASSERT_TRUE(key(QStringLiteral("BackSpace")));
    EXPECT_TRUE(processEventsUntil([&] { return pane()->selectedText() == std::optional<std::string>("needle-4"); }));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(processEventsUntil([&] { return bar() == nullptr && !pane()->selectionActive(); }));
}

} // namespace
} // namespace Kavrello
