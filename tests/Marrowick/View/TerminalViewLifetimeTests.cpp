// Replacing or removing a view's terminal: nothing keeps reading the terminal that went away.
#include "ViewTestSupport.h"

#include "Marrowick/Core/SelectionService.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::SendRecorder;

// Swaps or removes the terminal under a live view, then checks that selection, search, titles,
// input and painting use the new terminal or cope with none. The tests share one view, a client
// that records what the view passes on, and a scheduler advanced by hand. Each test first feeds
// text and selects it, so the view holds state tied to the old terminal when setTerminal runs.
class TerminalViewLifetime : public ::testing::Test {
protected:
    void SetUp() override { view.setTerminalDelegate(&client); }

    // The terminal starts with a null delegate and is fed before the view gets it, so its text is
    // already on screen at the handover.
    std::unique_ptr<Terminal> freshTerminal(const std::string& text)
    {
        TerminalOptions options;
        options.cols = 20;
        options.rows = 5;
        auto terminal = std::make_unique<Terminal>(nullptr, options);
        terminal->feed(std::string_view(text));
        return terminal;
    }

    // Every kind of input the view takes from Qt.
    void sendEveryInput()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&view, &key);
        QKeyEvent control(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
        QCoreApplication::sendEvent(&view, &control);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&view, &release);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("é"));
        QCoreApplication::sendEvent(&view, &commit);
        // With cells of 10 x 20, the point (15, 25) falls in the second column of the second row,
        // inside the grid.
        const QPointF at(15, 25);
        for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease }) {
            QMouseEvent mouse(type, at, view.mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &mouse);
        }
        QMouseEvent middle(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &middle);
        // The pixel delta is null, so only the angle delta of 120, one notch of a common wheel,
        // carries the scroll.
        QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
    }

    // Members are destroyed in reverse order, so the scheduler and the client must stay declared
    // before the view that uses them.
    ManualScheduler scheduler;
    SendRecorder client;
    // The width is 20 columns of 10 plus 15 for the scroller, the height 5 rows of 20, matching
    // the 20 x 5 of freshTerminal.
    FixedCellView<> view { QSizeF(10, 20), 1.0, QRect(0, 0, 20 * 10 + 15, 5 * 20), std::nullopt, nullptr,
        scheduler.timing() };
};

TEST_F(TerminalViewLifetime, AReplacedTerminalTakesTheServicesAlong)
{
    view.feed("old text");
    view.selectAll();

    view.setTerminal(freshTerminal("new text"));
    Terminal& terminal = view.getTerminal();
    EXPECT_EQ(&view.selection()->terminal(), &terminal);

    view.selectAll();
    ASSERT_TRUE(view.selectedText().has_value());
    // The two texts differ only in their first word, so the prefix tells which terminal was read.
    EXPECT_TRUE(view.selectedText()->starts_with("new text"));
    EXPECT_TRUE(view.findNext(QStringLiteral("text"), {}, true));
    EXPECT_EQ(view.selection()->start(), (Position { 4, 0 }));

    // The view is the new terminal's delegate and redraws it.
    terminal.feed("\x1b]2;title\x07");
    EXPECT_EQ(client.titles, std::vector<std::string> { "title" });
    scheduler.advanceMs(20);
    const QImage image = view.grab().toImage();
    EXPECT_FALSE(image.isNull());
}

TEST_F(TerminalViewLifetime, WithoutATerminalTheViewDrawsItsBackgroundAndIgnoresInput)
{
    view.feed("text");
    view.selectAll();
    view.setTerminal(nullptr);
    EXPECT_EQ(view.terminal(), nullptr);
    EXPECT_EQ(view.selection(), nullptr);

    sendEveryInput();
    view.feed("more");
    view.send(std::string_view("x"));
    view.pageUp();
    view.scrollToPosition(0.5);
    view.selectAll();
    view.copy();
    view.paste();
    EXPECT_FALSE(view.findNext(QStringLiteral("text"), {}, true));
    EXPECT_FALSE(view.selectedText().has_value());
    view.resize(300, 200);
    // Lets work that the input or the resize may have scheduled come due while there is no
    // terminal.
    scheduler.advanceMs(1000);
    // Only the explicit send reached the client: no input became bytes.
    EXPECT_EQ(client.sent, "x");

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta marks pixels that render leaves untouched, so the check below passes only if the
    // background was painted.
    image.fill(Qt::magenta);
    view.render(&image);
    EXPECT_EQ(image.pixelColor(5, 5), view.nativeBackgroundColor());
}

} // namespace
} // namespace Marrowick
