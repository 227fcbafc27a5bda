// Links under the pointer: which clicks open them in each highlight mode, hover highlighting,
// the URL preview while Ctrl (the link modifier) is held, and pointer tracking.
#include "MouseTestSupport.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <string>

namespace Marrowick {
namespace {

using Opened = Testing::LinkRecordingDelegate::Opened;
using Testing::cell;
using Testing::cellHeight;
using Testing::cellWidth;
using Testing::FixedCellView;
using Testing::LinkRecordingDelegate;
using Testing::ManualScheduler;
using Testing::Pointer;

constexpr int linkCols = 40;
constexpr int linkRows = 5;

// Row 0: "see " then an OSC 8 link over "docs" (columns 4 to 7); row 1: a plain URL from
// column 3 to 23.
const std::string screen = "see \x1b]8;id=doc:a=b=c:=x:k=1:k=2;https://example.com/docs\x1b\\docs\x1b]8;;\x1b\\ here\r\n"
                           "go https://example.org/page now";
// Both points lie inside their links, not on an edge: the "o" of "docs", and the sixth character
// of the URL.
const QPointF onExplicit = cell(5, 0);
const QPointF onImplicit = cell(8, 1);
// Of the parameters id=doc:a=b=c:=x:k=1:k=2, the entry with two equals signs and the one with an
// empty key are dropped, and the later k replaces the earlier.
const Opened explicitTarget { "https://example.com/docs", { { "id", "doc" }, { "k", "2" } } };
// A URL found in plain text carries no parameters, so its map is empty.
const Opened implicitTarget { "https://example.org/page", {} };

class MouseLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setTerminalDelegate(&client);
        view.feed(screen);
    }

    void key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }
    // The modifiers are the state after the key changed it: Control on the press, none on the
    // release.
    void pressCtrl() { key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier); }
    void releaseCtrl() { key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier); }
    // A key event carries no position, so a test that presses Ctrl without a mouse move first has
    // to put the system's pointer over the cell.
    void pointAt(QPointF local) { QCursor::setPos(view.mapToGlobal(local.toPoint())); }

    // Declared before the view, which takes its timing, so that it is built first and destroyed
    // last.
    ManualScheduler scheduler;
    // The scroller's width comes on top of the cells, so the grid keeps its full 40 columns.
    FixedCellView<> view { QSizeF(cellWidth, cellHeight), 1.0,
        QRect(0, 0, linkCols * static_cast<int>(cellWidth) + static_cast<int>(TerminalView::scrollerWidth),
            linkRows * static_cast<int>(cellHeight)),
        std::nullopt, nullptr, scheduler.timing() };
    LinkRecordingDelegate client;
    Pointer pointer { view };
};

TEST_F(MouseLinks, ClicksOpenLinksAsTheHighlightModeSays)
{
    using Mode = LinkHighlightMode;
    struct Case {
        Mode mode;
        bool ctrl;
        bool explicitOpens;
        bool implicitOpens;
    };
    // The hover modes open both kinds of link, the always modes only the explicit one, Ctrl or
    // not. The modes named for the modifier open nothing without it.
    const Case cases[] = {
        { Mode::hover, false, true, true },
        { Mode::hover, true, true, true },
        { Mode::hoverWithModifier, false, false, false },
        { Mode::hoverWithModifier, true, true, true },
        { Mode::always, false, true, false },
        { Mode::always, true, true, false },
        { Mode::alwaysWithModifier, false, false, false },
        { Mode::alwaysWithModifier, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << (c.ctrl ? " with Ctrl" : ""));
        view.setLinkHighlightMode(c.mode);
        const Qt::KeyboardModifiers modifiers = c.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        client.opened.clear();
        pointer.pause();
        pointer.click(onExplicit, modifiers);
        pointer.pause();
        pointer.click(onImplicit, modifiers);
        std::vector<Opened> expected;
        if (c.explicitOpens)
            expected.push_back(explicitTarget);
        if (c.implicitOpens)
            expected.push_back(implicitTarget);
        // The explicit link is clicked first, so the order counts too. Where neither opens, the
        // list must be empty.
        EXPECT_EQ(client.opened, expected);
        EXPECT_FALSE(view.selectionActive());
    }
}

TEST_F(MouseLinks, ClickOnALinkOpensItInsteadOfReportingTheRelease)
{
    view.setLinkHighlightMode(LinkHighlightMode::always);
    // Mode 1000 reports presses and releases, and 1006 selects the SGR form, in which a press ends
    // in "M" and a release in "m".
    view.feed("\x1b[?1000h\x1b[?1006h");
    client.sent.clear();
    pointer.click(onExplicit);
    // Button 0 at column 6, row 1: the cell (5, 0) counted from 1.
    EXPECT_EQ(client.sent, "\x1b[<0;6;1M") << "the press is reported, the release is not";
    EXPECT_EQ(client.opened, std::vector<Opened> { explicitTarget });
}

TEST_F(MouseLinks, ReleaseAfterDraggingASelectionNeverOpensALink)
{
    // In this mode a plain click on "docs" opens it, so only the drag can be what stops the
    // release from doing so.
    view.setLinkHighlightMode(LinkHighlightMode::always);
    pointer.press(cell(1, 0));
    pointer.move(onExplicit);
    pointer.release(onExplicit);
    EXPECT_TRUE(client.opened.empty());
    // The drag runs from column 1 to column 5 and the end is exclusive: columns 1 to 4 of "see
    // docs" are "ee d".
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("ee d"));

    // The next plain click opens it again.
    pointer.pause();
    pointer.click(onExplicit);
    EXPECT_EQ(client.opened, std::vector<Opened> { explicitTarget });
}

TEST_F(MouseLinks, HoverModeHighlightsUnderThePointerWithoutTheModifier)
{
    view.setLinkHighlightMode(LinkHighlightMode::hover);
    ASSERT_TRUE(view.hasMouseTracking()) << "hovering needs motion events from the start";
    pointer.move(onImplicit);
    // Column ranges are half-open: the URL's 24 characters start at column 3, so they fill columns
    // 3 to 26 and the range ends at 27.
    const std::vector<LinkMatch::RowRange> urlRanges { { 1, { 3, 27 } } };
    EXPECT_EQ(view.linkHighlightRange(), std::optional(urlRanges));
    // Column 30 is the "w" of "now", on the URL's row but past its end, so the row alone does not
    // keep the highlight.
    pointer.move(cell(30, 1));
    EXPECT_EQ(view.linkHighlightRange(), std::nullopt);
    pointer.move(onExplicit);
    EXPECT_EQ(view.linkHighlightRange(), std::optional(std::vector<LinkMatch::RowRange> { { 0, { 4, 8 } } }));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(view.linkHighlightRange(), std::nullopt);

    view.setLinkHighlightMode(LinkHighlightMode::hoverWithModifier);
    EXPECT_FALSE(view.hasMouseTracking());
    view.setLinkHighlightMode(LinkHighlightMode::hover);
    pointer.move(onImplicit);
    // Redrawing waits on the scheduler, and its clock moves only when the test advances it.
    scheduler.advanceMs(20);
    EXPECT_EQ(view.getTerminal().dirtyRange(), std::nullopt) << "the highlighted rows were redrawn";
}

TEST_F(MouseLinks, CtrlShowsTheTargetAndHighlightsUntilReleased)
{
    view.show();
    pointAt(onExplicit);
    ASSERT_EQ(view.mapFromGlobal(QCursor::pos()), onExplicit.toPoint()) << "the platform must place the pointer";

    // No mouse event has been sent yet: the key press alone must find the link under the pointer.
    pressCtrl();
    EXPECT_TRUE(view.commandActive());
    EXPECT_TRUE(view.hasMouseTracking());
    EXPECT_EQ(view.linkHighlightRange(), std::optional(std::vector<LinkMatch::RowRange> { { 0, { 4, 8 } } }));
    QLabel* preview = view.urlPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), QString("https://example.com/docs"));
    // QRect's bottom is the last row of pixels inside, so a label flush with the view's lower edge
    // ends at height() - 1.
    EXPECT_EQ(preview->geometry().bottomLeft(), QPoint(0, view.height() - 1)) << "at the bottom-left corner";
    // The view's colours are swapped, which sets the preview off from the terminal's text.
    EXPECT_EQ(preview->palette().color(QPalette::Window), view.nativeForegroundColor());
    EXPECT_EQ(preview->palette().color(QPalette::WindowText), view.nativeBackgroundColor());

    // Moving over a URL highlights it; moving off the link keeps the last target shown.
    pointer.move(onImplicit, Qt::ControlModifier);
    EXPECT_EQ(view.linkHighlightRange(), std::optional(std::vector<LinkMatch::RowRange> { { 1, { 3, 27 } } }));
    pointer.move(cell(35, 3), Qt::ControlModifier);
    EXPECT_EQ(view.linkHighlightRange(), std::nullopt);
    EXPECT_EQ(view.urlPreview(), preview);
    // The pointer has passed over the URL on row 1 since, which was highlighted but did not
    // replace the text.
    EXPECT_EQ(preview->text(), QString("https://example.com/docs"));

    // Back onto the link, so that a highlight exists again and releasing Ctrl is what removes it.
    pointer.move(onExplicit, Qt::ControlModifier);
    releaseCtrl();
    EXPECT_FALSE(view.commandActive());
    // The preview is gone from the view, so the pointer taken above must not be used from here on.
    EXPECT_EQ(view.urlPreview(), nullptr);
    EXPECT_EQ(view.linkHighlightRange(), std::nullopt);
    EXPECT_FALSE(view.hasMouseTracking());
}

TEST_F(MouseLinks, TrackingStaysWhileAnyReasonForItHolds)
{
    // Mode 1003 asks for all pointer motion, one reason to track; the held modifier is a second.
    // Each is dropped in turn, and tracking ends only with the last.
    view.feed("\x1b[?1003h");
    ASSERT_TRUE(view.hasMouseTracking());
    view.commandFlagChanged(true);
    view.feed("\x1b[?1003l");
    EXPECT_TRUE(view.hasMouseTracking()) << "Ctrl is still held";
    view.commandFlagChanged(false);
    EXPECT_FALSE(view.hasMouseTracking());

    // Leaving the view lets go of the modifier's hover state.
    view.commandFlagChanged(true);
    // No release of Ctrl is sent here: the leave event alone must end the modifier state and the
    // tracking it called for.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.commandActive());
    EXPECT_FALSE(view.hasMouseTracking());
}

} // namespace
} // namespace Marrowick
