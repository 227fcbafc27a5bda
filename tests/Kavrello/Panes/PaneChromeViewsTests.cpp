/*
 * Checks the pane header, the status bar, the spinner clock and the pane menu by feeding them
 * plain records and reading back what they show. The usual path is to build a record, put it in an
 * Inputs value with callbacks, call setInputs, then compare getters or count callback calls.
 * Pointer input is synthetic and sent straight to a widget, so the real cursor plays no part. Two
 * things outlive a single test, the menu's exec function and the shared spinner clock's time
 * source. A test that replaces either must put it back before its locals go away, because the
 * replacements hold references to them.
 */
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "Kavrello/Panes/Views/BrailleSpinnerClock.h"
#include "Kavrello/Panes/Views/HeaderChrome.h"
#include "Kavrello/Panes/Views/PaneChromeColors.h"
#include "Kavrello/Panes/Views/ProcessHeaderView.h"
#include "Kavrello/Panes/Views/ProcessStatusBarView.h"
#include "Kavrello/Panes/Views/StatusSegment.h"
#include "Kavrello/Panes/Views/TerminalPaneContextMenu.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <limits>

namespace Kavrello {
namespace {

using TerminalProcessDomain::ActivityStatus;
using TerminalProcessDomain::TerminalActivityDTO;

// Sets only what the tests share. Additions, deletions, branch and pull request keep their
// defaults, and the status bar test relies on those defaults meaning that a segment is absent.
TerminalActivityDTO record(ActivityStatus status, bool isAgent = false, std::optional<QString> agent = std::nullopt)
{
    TerminalActivityDTO dto;
    dto.paneID = QStringLiteral("P");
    dto.title = QStringLiteral("make test");
    dto.status = status;
    dto.isAgent = isAgent;
    dto.agentName = std::move(agent);
    dto.folder = QStringLiteral("src");
    return dto;
}

// sendEvent delivers synchronously, so hover state can be checked on the next line without running
// the event loop.
void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Both events go to the given widget without hit testing, so they reach it even where a real click
// would land on something else. A click that must do nothing is therefore refused by the widget
// itself.
void click(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The buttons argument is the state after the event: left is still held after the press, and
    // nothing is held after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

TEST(HeaderChrome, InsetsOnlyAtTheTopAndOnlyPastTheControls)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The numbers share the frame's coordinates: left is where controls on the left end, right is
    // where controls on the right begin, and infinity means none there. An inset is the overlap
    // plus a gap of 8. Controls ending at 78 over a frame starting at 0 give 86, and a frame
    // ending at 400 with controls from 350 gives 50 + 8 = 58. Without overlap the inset is 0, not
    // 8, as for the frame starting at 100. A top of 1.5 still counts as the top, while 2 does not.
    struct Case {
        QRectF frame;
        double left;
        double right;
        HeaderChrome expected;
    };
    const std::vector<Case> cases {
        { QRectF(0, 1.5, 400, 34), 78, inf, { true, 86, 0 } },
        { QRectF(0, 2, 400, 34), 78, inf, { false, 0, 0 } },
        { QRectF(100, 0, 400, 34), 78, inf, { true, 0, 0 } },
        { QRectF(0, 0, 400, 34), 0, 350, { true, 0, 58 } },
        // The Linux window passes the defaults: the window manager draws its buttons elsewhere.
        { QRectF(0, 0, 400, 34), 0, inf, { true, 0, 0 } },
    };
    for (const Case& each : cases)
        EXPECT_EQ(HeaderChrome::compute(each.frame, each.left, each.right), each.expected);
}

TEST(ProcessHeaderView, StatusDrawsSpinnerOrIconInTheStatusColour)
{
    ProcessHeaderView header;
    header.resize(500, 34);
    ProcessHeaderView::Inputs inputs;
    inputs.dto = record(ActivityStatus::running);
    header.setInputs(inputs);
    // Asserted rather than expected, because the spinner is dereferenced below.
    ASSERT_NE(header.spinner(), nullptr);
    EXPECT_EQ(header.statusColor(), PaneChromeColors::secondary().resolved(&header)) << "a plain command spins in grey";
    EXPECT_EQ(header.spinner()->color(), PaneChromeColors::withOpacity(header.statusColor(), 0.8));

    // The status is unchanged, so the move from grey to blue comes from the record being an
    // agent's.
    inputs.dto = record(ActivityStatus::running, true, QStringLiteral("claude"));
    header.setInputs(inputs);
    EXPECT_EQ(header.statusColor(), PaneChromeColors::blue().resolved(&header));
    EXPECT_EQ(header.agentIconColor(), PaneChromeColors::blue().resolved(&header));
    EXPECT_EQ(header.agentIconName(), QStringLiteral("ai-claude"));

    const std::vector<std::pair<ActivityStatus, QColor>> tints {
        { ActivityStatus::needsAttention, PaneChromeColors::orange().resolved(&header) },
        { ActivityStatus::succeeded, PaneChromeColors::green().resolved(&header) },
        { ActivityStatus::failed, PaneChromeColors::red().resolved(&header) },
        { ActivityStatus::interrupted, PaneChromeColors::secondary().resolved(&header) },
        { ActivityStatus::idle, PaneChromeColors::secondary().resolved(&header) },
    };
    // The same header is reused, so the first pass also proves that setInputs removes the spinner
    // left over from the running state.
    for (const auto& [status, tint] : tints) {
        inputs.dto = record(status, true, QStringLiteral("claude"));
        header.setInputs(inputs);
        EXPECT_EQ(header.spinner(), nullptr);
        EXPECT_EQ(header.statusColor(), tint);
    }
}

TEST(ProcessHeaderView, AgentIconsByKind)
{
    // "Codex" shows that case is ignored, and "github-copilot" that the name need not equal the
    // icon's suffix. A named agent without its own icon gets the general one, while no name at all
    // gives no icon.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases {
        { QStringLiteral("claude"), QStringLiteral("ai-claude") },
        { QStringLiteral("Codex"), QStringLiteral("ai-codex") },
        { QStringLiteral("grok"), QStringLiteral("ai-grok") },
        { QStringLiteral("github-copilot"), QStringLiteral("ai-copilot") },
        { QStringLiteral("gemini"), QStringLiteral("ai-agent") },
        { QStringLiteral("somethingelse"), QStringLiteral("ai-agent") },
        { std::nullopt, std::nullopt },
    };
    for (const auto& [name, icon] : cases)
        EXPECT_EQ(ProcessHeaderView::agentIconName(name), icon) << name.value_or("none").toStdString();
}

TEST(ProcessHeaderView, MenuCloseAndDragFollowTheirInputs)
{
    QWidget window;
    window.resize(600, 300);
    // The window owns the header. A parent is needed here because the header's place within the
    // window decides its chrome.
    auto* header = new ProcessHeaderView(&window);
    header->setGeometry(0, 0, 600, 34);
    window.show();
    int closes = 0;
    ProcessHeaderView::Inputs inputs;
    inputs.dto = record(ActivityStatus::idle);
    inputs.onClose = [&] { ++closes; };
    header->setInputs(inputs);
    EXPECT_EQ(header->menuButton(), nullptr) << "no menu without an action callback";
    EXPECT_EQ(header->dragSurface(), nullptr) << "no drag surface without the window space";
    // Taken while close is not offered, to compare with the capsule's position once it is.
    const QRect capsuleWithoutClose = header->titleCapsuleGeometry();

    hover(header, true);
    EXPECT_FALSE(header->isCloseShown()) << "showsClose false: never, even hovered";
    // onClose is already set, so only showsClose being false can keep the count at 0.
    click(header->closeButton());
    EXPECT_EQ(closes, 0);

    inputs.showsClose = true;
    inputs.windowDragSpace = QStringLiteral("kavrelloWindow");
    std::optional<TerminalChromeAction> chosen;
    inputs.onChromeAction = [&](const TerminalChromeAction& action) { chosen = action; };
    // The header is still hovered from the earlier enter event, so the close button has to appear
    // on new inputs alone, without another enter.
    header->setInputs(inputs);
    EXPECT_TRUE(header->isCloseShown());
    EXPECT_EQ(header->titleCapsuleGeometry().center().x(), capsuleWithoutClose.center().x() + 0)
        << "the title stays centred: the close slot is always there";
    click(header->closeButton());
    EXPECT_EQ(closes, 1);
    hover(header, false);
    EXPECT_FALSE(header->isCloseShown());
    // A button that is not shown must also let the mouse through to what lies beneath it.
    EXPECT_TRUE(header->closeButton()->testAttribute(Qt::WA_TransparentForMouseEvents));

    ASSERT_NE(header->menuButton(), nullptr);
    EXPECT_EQ(header->menuButton()->toolTip(), QStringLiteral("Split, add or move terminal"));
    EXPECT_TRUE(header->chrome().atTop);
    ASSERT_NE(header->dragSurface(), nullptr);
    EXPECT_TRUE(header->dragSurface()->doubleClickZooms());

    // Choosing from the menu reports the action after the menu closed.
    bool menuOpen = false;
    // exec is a replaceable function shared by all callers. The reference lets the test swap it,
    // since a real menu would wait for a user, and saved is a copy that survives the swap.
    auto& exec = TerminalPaneContextMenu::exec();
    const auto saved = exec;
    exec = [&](QMenu& menu, const QPoint&) {
        menuOpen = true;
        // The action is looked up by object name, a fixed prefix followed by the menu title, so
        // renaming an entry breaks this lookup.
        menu.findChild<QAction*>(QStringLiteral("kavrello.paneMenu.Split Down"))->trigger();
        // The trigger has already run at this point, so the choice has to be held until exec
        // returns and only then reported.
        EXPECT_FALSE(chosen.has_value()) << "not from inside the menu";
        menuOpen = false;
    };
    click(header->menuButton());
    exec = saved;
    EXPECT_FALSE(menuOpen);
    // Split Down is reported as the horizontal axis; swapping the two axes would fail here.
    EXPECT_EQ(chosen, (TerminalChromeAction { TerminalChromeAction::Split { TerminalDomain::TerminalSplitAxis::horizontal } }));

    // Lower in the window the header neither drags nor insets.
    header->setGeometry(0, 100, 600, 34);
    // The inputs are the same and still name a drag space, so the new position alone removes the
    // drag surface.
    header->setInputs(inputs);
    EXPECT_FALSE(header->chrome().atTop);
    EXPECT_EQ(header->dragSurface(), nullptr);
}

TEST(ProcessHeaderView, TitlesShowEmphasisButLinksAsText)
{
    ProcessHeaderView header;
    ProcessHeaderView::Inputs inputs;
    inputs.dto = record(ActivityStatus::idle);
    // Emphasis and code marks are dropped, but the link keeps its brackets and address, so a title
    // cannot hide where a link leads.
    inputs.dto.title = QStringLiteral("**Fix** [docs](https://example.com) `x`");
    header.setInputs(inputs);
    EXPECT_EQ(header.displayedTitle(), QStringLiteral("Fix [docs](https://example.com) x"));
}

TEST(ProcessHeaderView, ALongTitleEndsInAnEllipsisWhereverItIsCut)
{
    const QString titles[] = { QStringLiteral("Refactoring the parser module to handle wide characters"),
        QStringLiteral("**Fix** the `parser` bug in module foo"), QStringLiteral("\u2733 Refactor the tokenizer and parser"),
        QStringLiteral("npm run build -- --watch --verbose") };
    for (const QString& title : titles) {
        ProcessHeaderView header;
        ProcessHeaderView::Inputs inputs;
        inputs.dto = record(ActivityStatus::running, true, QStringLiteral("claude"));
        inputs.dto.title = title;
        // An empty callback is enough to bring up the menu button, which then competes with the
        // title for width.
        inputs.onChromeAction = [](const TerminalChromeAction&) {};
        header.setInputs(inputs);
        header.show();
        const QString full = header.displayedTitle();
        // Guards against an empty pass: if every width showed the full title or nothing, the
        // checks in the loop would never run.
        bool sawCut = false;
        // Every width from too narrow for any text to wide enough for all of it.
        for (int width = 150; width <= 600; width += 3) {
            header.resize(width, ProcessHeaderView::minimumHeight);
            const QString shown = header.visibleTitle();
            // Nothing at all where not even "…" fits.
            if (shown == full || shown.isEmpty())
                continue;
            const std::string at = title.toStdString() + " at " + std::to_string(width);
            // This has to hold first, because the next two checks drop the last character on the
            // assumption that it is the ellipsis.
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << "cut without an ellipsis: " << shown.toStdString() << " for " << at;
            // The prefix is compared with the displayed title, where markup is already gone, so a
            // cut may not bring back a stray "**" or backtick.
            EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString() << " for " << at;
            // Spaces before the cut are trimmed: "Fix the…", not "Fix the …".
            EXPECT_FALSE(shown.chopped(1).endsWith(u' ')) << at;
            sawCut = true;
        }
        EXPECT_TRUE(sawCut) << title.toStdString();
        header.resize(2000, ProcessHeaderView::minimumHeight);
        EXPECT_EQ(header.visibleTitle(), full) << "with room, all of it";
    }
}

TEST(ProcessStatusBarView, SegmentsFollowTheRecord)
{
    ProcessStatusBarView bar;
    int folders = 0;
    ProcessStatusBarView::Inputs inputs;
    inputs.dto = record(ActivityStatus::idle);
    // Only additions are set, so the missing deletions must read as 0. The expected text uses the
    // minus sign U+2212, not a hyphen.
    inputs.dto.additions = 3;
    inputs.onOpenFolder = [&] { ++folders; };
    bar.setInputs(inputs);
    ASSERT_NE(bar.diffSegment(), nullptr);
    EXPECT_EQ(bar.diffSegment()->text(), QStringLiteral("+3\u22120"));
    EXPECT_EQ(bar.branchSegment(), nullptr);
    EXPECT_EQ(bar.pullRequestSegment(), nullptr);
    EXPECT_EQ(bar.folderSegment()->text(), QStringLiteral("src"));
    click(bar.folderSegment());
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(bar.folderSegment()->cursor().shape(), Qt::PointingHandCursor);

    // Both counts are now present but zero, which hides the segment, unlike the 3 and nothing
    // above.
    inputs.dto.additions = 0;
    inputs.dto.deletions = 0;
    // An empty string is a value, unlike the unset branch earlier, so the segment exists with no
    // text.
    inputs.dto.branch = QString();
    // Seven digits show that the number is written without group separators.
    inputs.dto.pr = TerminalProcessDomain::PullRequestRef { 1234567, QStringLiteral("https://example.com/pr") };
    bar.setInputs(inputs);
    EXPECT_EQ(bar.diffSegment(), nullptr);
    ASSERT_NE(bar.branchSegment(), nullptr) << "an empty branch still shows";
    EXPECT_EQ(bar.branchSegment()->text(), QString());
    ASSERT_NE(bar.pullRequestSegment(), nullptr);
    EXPECT_EQ(bar.pullRequestSegment()->text(), QStringLiteral("#1234567"));
    // Without its callback a segment is disabled and shows no hover.
    EXPECT_FALSE(bar.pullRequestSegment()->isEnabled());
    hover(bar.pullRequestSegment(), true);
    EXPECT_FALSE(bar.pullRequestSegment()->hasAction());
}

TEST(BrailleSpinnerClock, FramesComeFromTheWallClock)
{
    // Each of the ten frames lasts 100 ms: 1,999 ms is step 19, hence frame 9, and 2,000 ms is
    // step 20, hence frame 0.
    EXPECT_EQ(BrailleSpinnerClock::frameIndex(0), 0);
    EXPECT_EQ(BrailleSpinnerClock::frameIndex(99), 0);
    EXPECT_EQ(BrailleSpinnerClock::frameIndex(100), 1);
    EXPECT_EQ(BrailleSpinnerClock::frameIndex(1'999), 9);
    EXPECT_EQ(BrailleSpinnerClock::frameIndex(2'000), 0);
    // Times before zero must round down: -50 ms is step -1, which wraps to frame 9. Plain integer
    // division would give 0 and make the spinner stutter there.
    EXPECT_EQ(BrailleSpinnerClock::frameIndex(-50), 9);
    // The 2001 epoch lies 978,307,200 s after 1970: the same frame either way.
    EXPECT_EQ(BrailleSpinnerClock::frameIndex(978'307'200'000 + 700), 7);
    EXPECT_EQ(BrailleSpinnerClock::frame(0), QChar(0x280B));
    EXPECT_EQ(BrailleSpinnerClock::frame(9), QChar(0x280F));
}

TEST(BrailleSpinnerClock, RunsOnlyWhileASpinnerIsOnScreen)
{
    BrailleSpinnerClock& clock = BrailleSpinnerClock::shared();
    qint64 now = 0;
    // Time now moves only when the test changes this variable, so frame numbers are exact.
    clock.setWallClock([&] { return now; });
    {
        // The inner scope destroys the window, and with it the tab and both spinners, while the
        // clock is still being checked.
        QWidget window;
        auto* tab = new QWidget(&window);
        auto* first = new BrailleSpinner(tab);
        auto* second = new BrailleSpinner(tab);
        EXPECT_FALSE(clock.isRunning()) << "not shown yet";
        window.show();
        EXPECT_TRUE(clock.isRunning());
        EXPECT_EQ(clock.visibleSpinnerCount(), 2);

        now = 300;
        // Advanced by hand instead of waiting for a tick. Both spinners land on 300 / 100 = 3
        // because they read one clock.
        clock.advance();
        EXPECT_EQ(first->frameIndex(), 3);
        EXPECT_EQ(second->frameIndex(), 3);

        // Only the parent is hidden, so the spinners have to notice that they are no longer
        // visible through it.
        tab->hide();
        EXPECT_FALSE(clock.isRunning()) << "a hidden tab wakes nothing";
        tab->show();
        EXPECT_TRUE(clock.isRunning());
        window.showMinimized();
        // A window state change may arrive through the event queue, so it is processed before the
        // clock is checked.
        QApplication::processEvents();
        EXPECT_FALSE(clock.isRunning()) << "a minimised window wakes nothing";
        window.showNormal();
        QApplication::processEvents();
        EXPECT_TRUE(clock.isRunning());
    }
    EXPECT_FALSE(clock.isRunning()) << "no spinner left";
    // Drops the lambda that refers to the local time variable before that variable goes out of
    // scope.
    clock.setWallClock({});
}

TEST(TerminalPaneContextMenu, ShowsAtTheViewsCornerAndActsAfterClosing)
{
    QWidget view;
    view.setGeometry(50, 60, 300, 200);
    view.show();
    auto& exec = TerminalPaneContextMenu::exec();
    const auto saved = exec;
    QPoint shownAt;
    QStringList titles;
    bool inside = false;
    std::optional<TerminalChromeAction> performed;
    // Records the position and entries, then picks one while the menu counts as open, which lets
    // the callback below detect being called too early.
    exec = [&](QMenu& menu, const QPoint& at) {
        shownAt = at;
        for (QAction* action : menu.actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        inside = true;
        menu.findChild<QAction*>(QStringLiteral("kavrello.paneMenu.Move to New Window"))->trigger();
        inside = false;
    };
    TerminalPaneContextMenu::present({}, false, &view, [&](const TerminalChromeAction& action) {
        EXPECT_FALSE(inside);
        performed = action;
    });
    // The menu opens at the view's top edge, 8 pixels in from the left, in global coordinates.
    EXPECT_EQ(shownAt, view.mapToGlobal(QPoint(8, 0)));
    EXPECT_EQ(titles, (QStringList { "Split Right", "Split Down", "New Terminal", "-", "Move to New Window" }));
    EXPECT_EQ(performed, (TerminalChromeAction { TerminalChromeAction::Relocate { TerminalRelocation::newWindow } }));

    // Dismissed: nothing is carried out.
    performed.reset();
    // Returning without triggering any action is what a dismissed menu looks like to present.
    exec = [](QMenu&, const QPoint&) { };
    TerminalPaneContextMenu::present({}, true, &view, [&](const TerminalChromeAction& action) { performed = action; });
    EXPECT_FALSE(performed.has_value());
    exec = saved;
}

} // namespace
} // namespace Kavrello
