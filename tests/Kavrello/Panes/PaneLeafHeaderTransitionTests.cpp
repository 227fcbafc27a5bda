// A pane's header slides in from the top edge while fading in, and slides out while fading out:
// each transition ends in its own state whatever came before it, a reversal mid-way wins over the
// transition it interrupts, and a pane destroyed mid-way leaves nothing running.
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Terminal/TerminalProcesses.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using TerminalProcessDomain::ActivityStatus;

// The pane ID matches the leaf built in SetUp(), and only the title varies, so two calls with
// different titles describe the same pane with a changed record.
ProcessHeaderView::Inputs headerInputs(const QString& title = QStringLiteral("make test"))
{
    ProcessHeaderView::Inputs inputs;
    inputs.dto.paneID = QStringLiteral("P");
    inputs.dto.title = title;
    inputs.dto.status = ActivityStatus::running;
    return inputs;
}

ProcessStatusBarView::Inputs statusBarInputs()
{
    ProcessStatusBarView::Inputs inputs;
    inputs.dto.paneID = QStringLiteral("P");
    inputs.dto.folder = QStringLiteral("src");
    return inputs;
}

class PaneLeafHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        // The leaf becomes a child before the window is shown, so it appears together with the
        // window. A child added to a visible window stays hidden until its own show().
        leaf = new KavrelloPaneLeaf(TerminalDomain::TerminalPaneID { QStringLiteral("P") }, processes, {}, &window);
        leaf->setGeometry(0, 0, 600, 400);
        window.show();
    }

    void show() { leaf->setChrome(headerInputs(), statusBarInputs()); }
    // Two empty inputs take away the header and the status bar together.
    void hide() { leaf->setChrome(std::nullopt, std::nullopt); }

    // Moves the running transition's clock; tests never wait on the wall clock.
    void advanceTo(int milliseconds)
    {
        // An ASSERT in a helper returns from the helper only; the calling test goes on after the
        // failure.
        ASSERT_NE(leaf->headerTransition(), nullptr);
        // Setting the time applies the animated value at once, so position and opacity can be read
        // on the next line without running the event loop.
        leaf->headerTransition()->setCurrentTime(milliseconds);
    }
    void finish()
    {
        QVariantAnimation* transition = leaf->headerTransition();
        ASSERT_NE(transition, nullptr);
        // The end is read from the animation because a reversed transition is shorter than the
        // full 200 ms.
        transition->setCurrentTime(transition->duration());
        // Objects released with deleteLater() go only when this event is delivered. Sending just
        // this type destroys them now, so QPointer checks right after finish() see the result.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The header widget, also while it leaves (when `header()` no longer gives it).
    ProcessHeaderView* headerWidget() const { return leaf->findChild<ProcessHeaderView*>(QString(), Qt::FindDirectChildrenOnly); }
    // A header without an effect counts as fully opaque. The header widget must exist, since it is
    // dereferenced unchecked.
    double opacity() const
    {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(headerWidget()->graphicsEffect());
        return effect != nullptr ? effect->opacity() : 1.0;
    }

    void expectAtRestInPlace()
    {
        // Stops here when there is no header, because the lines below dereference it.
        ASSERT_NE(leaf->header(), nullptr);
        EXPECT_EQ(leaf->header(), headerWidget());
        EXPECT_EQ(leaf->headerTransition(), nullptr);
        EXPECT_EQ(leaf->header()->geometry(), QRect(0, 0, 600, ProcessHeaderView::minimumHeight));
        EXPECT_TRUE(leaf->header()->isVisible());
        EXPECT_EQ(leaf->header()->graphicsEffect(), nullptr) << "at rest it draws without the fade's offscreen pass";
        EXPECT_EQ(leaf->headerPresence(), 1.0);
    }

    // Members are destroyed in reverse order: the window takes its child leaf down while the
    // processes handed to that leaf still exist.
    Terminal::TerminalProcesses processes;
    QWidget window;
    KavrelloPaneLeaf* leaf = nullptr;
};

TEST_F(PaneLeafHeader, SlidesDownFromTheTopEdgeFadingInAndRestsInPlace)
{
    show();
    ASSERT_NE(leaf->header(), nullptr);
    ASSERT_NE(leaf->headerTransition(), nullptr);
    EXPECT_EQ(leaf->headerTransition()->duration(), 200);
    EXPECT_EQ(leaf->header()->y(), -ProcessHeaderView::minimumHeight) << "it starts just above the pane";
    EXPECT_EQ(opacity(), 0.0);

    // Ease-in-out: a quarter of the time covers an eighth of the way.
    advanceTo(50);
    // 50 of 200 ms is t = 0.25, and the first half of the curve is 2t², which gives 0.125. At 100
    // ms, t = 0.5 gives 0.5, so the header is still half its height above the edge.
    EXPECT_NEAR(leaf->headerPresence(), 0.125, 1e-6);
    advanceTo(100);
    EXPECT_NEAR(leaf->headerPresence(), 0.5, 1e-6);
    EXPECT_EQ(leaf->header()->y(), -ProcessHeaderView::minimumHeight / 2);
    EXPECT_NEAR(opacity(), 0.5, 1e-6);

    finish();
    expectAtRestInPlace();

    // Every store write hands the chrome again: a header already in place does not move.
    show();
    EXPECT_EQ(leaf->headerTransition(), nullptr);
    expectAtRestInPlace();
}

TEST_F(PaneLeafHeader, ARepeatedShowKeepsTheRunningSlide)
{
    show();
    // 120 of 200 ms is t = 0.6, past the middle, where presence is 1 - 2 × 0.4² = 0.68. A restart
    // would drop it to 0.
    advanceTo(120);
    QVariantAnimation* running = leaf->headerTransition();
    const double presence = leaf->headerPresence();
    leaf->setChrome(headerInputs(QStringLiteral("new title")), statusBarInputs());
    EXPECT_EQ(leaf->headerTransition(), running) << "a new record does not restart the slide";
    // Exact equality holds because no event runs between the two reads, so nothing else moves the
    // clock.
    EXPECT_EQ(leaf->headerPresence(), presence);
    EXPECT_EQ(leaf->header()->displayedTitle(), QStringLiteral("new title"));
    finish();
    expectAtRestInPlace();
}

TEST_F(PaneLeafHeader, SlidesUpFadingOutAndIsGone)
{
    show();
    finish();
    // The QPointer turns null on deletion, which is how the test sees the widget die; header()
    // stops giving it as soon as the hide starts.
    QPointer<ProcessHeaderView> leaving = leaf->header();

    hide();
    EXPECT_EQ(leaf->header(), nullptr) << "a leaving header is no longer the pane's header";
    ASSERT_EQ(headerWidget(), leaving.data()) << "but it stays on screen while it slides";
    EXPECT_EQ(leaf->statusBar(), nullptr);
    advanceTo(100);
    EXPECT_EQ(leaving->y(), -ProcessHeaderView::minimumHeight / 2);
    EXPECT_NEAR(opacity(), 0.5, 1e-6);

    finish();
    EXPECT_TRUE(leaving.isNull()) << "the header is deleted once out of sight";
    EXPECT_EQ(headerWidget(), nullptr);
    EXPECT_EQ(leaf->headerTransition(), nullptr);
    EXPECT_EQ(leaf->headerPresence(), 0.0);
}

TEST_F(PaneLeafHeader, AReversalMidWayWinsOverTheTransitionItInterrupts)
{
    show();
    finish();
    hide();
    advanceTo(100);
    QPointer<QVariantAnimation> hiding = leaf->headerTransition();
    QPointer<ProcessHeaderView> widget = headerWidget();

    show();
    // No event runs during show(), so the old animation must be deleted directly; a deferred
    // delete would still be pending here.
    EXPECT_TRUE(hiding.isNull()) << "the hide is stopped and deleted before the show starts";
    ASSERT_NE(leaf->headerTransition(), nullptr);
    EXPECT_EQ(leaf->header(), widget.data()) << "the leaving header comes back from where it is";
    EXPECT_NEAR(leaf->headerPresence(), 0.5, 1e-6);
    // The hide stopped half way, so the show has 200 × 0.5 = 100 ms to run. A full 200 ms would
    // bring the header back at half speed.
    EXPECT_EQ(leaf->headerTransition()->duration(), 100) << "only the part of the way left";
    finish();
    expectAtRestInPlace();
    // Nothing of the hide is left to fire later.
    QCoreApplication::processEvents();
    expectAtRestInPlace();

    // And the other way: a hide during a show ends with no header.
    hide();
    // At t = 0.3 the hide has covered 2 × 0.3² = 0.18 of the way. The last hide then interrupts a
    // show that had itself interrupted a hide.
    advanceTo(60);
    show();
    advanceTo(20);
    hide();
    finish();
    EXPECT_EQ(headerWidget(), nullptr);
    EXPECT_EQ(leaf->header(), nullptr);
}

TEST_F(PaneLeafHeader, APaneOffScreenShowsAndDropsItsHeaderAtOnce)
{
    // Hiding the window makes the leaf invisible too, and the header then goes straight to its end
    // state, with no animation and no opacity effect.
    window.hide();
    show();
    EXPECT_EQ(leaf->headerTransition(), nullptr);
    ASSERT_NE(leaf->header(), nullptr);
    EXPECT_EQ(leaf->header()->geometry(), QRect(0, 0, 600, ProcessHeaderView::minimumHeight));
    EXPECT_EQ(leaf->header()->graphicsEffect(), nullptr);
    hide();
    EXPECT_EQ(leaf->headerTransition(), nullptr);
    // No deferred deletes are run before this check, so the header has to be gone as soon as
    // hide() returns.
    EXPECT_EQ(headerWidget(), nullptr);
}

TEST_F(PaneLeafHeader, DestroyingThePaneMidTransitionLeavesNothingRunning)
{
    for (const bool midHide : { false, true }) {
        SCOPED_TRACE(midHide ? "mid-hide" : "mid-show");
        // The first round uses the leaf from SetUp(). The second finds the pointer cleared by the
        // round before and builds a new pane.
        if (leaf == nullptr) {
            leaf = new KavrelloPaneLeaf(TerminalDomain::TerminalPaneID { QStringLiteral("P") }, processes, {}, &window);
            leaf->setGeometry(0, 0, 600, 400);
            // The window is already on screen, so the new child needs its own show(). Without it
            // the header would appear at once and there would be no transition to advance.
            leaf->show();
        }
        show();
        if (midHide) {
            // Completing the show first makes the hide start from a header fully in place.
            finish();
            hide();
        }
        advanceTo(80);
        QPointer<QVariantAnimation> transition = leaf->headerTransition();
        QPointer<ProcessHeaderView> header = headerWidget();
        QPointer<QGraphicsEffect> fade = header->graphicsEffect();
        // Proves that a fade exists mid-way; otherwise the null check after the delete would pass
        // without testing anything.
        ASSERT_FALSE(fade.isNull());

        // Deleting a child also removes it from its parent, so the window will not delete it a
        // second time.
        delete leaf;
        leaf = nullptr;
        EXPECT_TRUE(transition.isNull());
        EXPECT_TRUE(header.isNull());
        EXPECT_TRUE(fade.isNull());
        // The animation driver ticks on: nothing of the pane may be reached from it.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace Kavrello
