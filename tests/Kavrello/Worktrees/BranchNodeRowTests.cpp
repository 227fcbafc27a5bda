/*
 * Checks one row of the branch tree as a value: a test fills in a BranchNodeRow, asks it for a
 * layout at a fixed width, and compares the rectangles, hit results, help texts and styles. Layout
 * and hit testing are checked against each other, since the centre of a laid-out part is fed back
 * to hitAt. The last test paints rows into an image and measures the contrast of the pixels inside
 * the rectangles that the layout reports.
 */
#include "Kavrello/Worktrees/BranchNodeRow.h"

#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using Kavrello::BranchNodeRow;
using Kavrello::BranchNodeVM;
using WorktreeActivityDomain::WorktreeTaskPhase;
using WorktreeActivityDomain::WorktreeTaskState;
using Hit = BranchNodeRow::Hit;
using Tone = BranchNodeRow::Tone;

namespace {

// A plain child branch: no children, no worktree, no pull request, diff not set as loaded. Tests
// change just the fields they are about, so a new default here shifts the expectations of several
// of them.
BranchNodeRow branchRow(qint64 depth = 1)
{
    BranchNodeRow row;
    row.node.branch = "feature/login";
    row.node.repoPath = QUrl::fromLocalFile("/repo");
    row.node.repoName = "repo";
    row.node.depth = depth;
    row.node.parentBranch = "main";
    return row;
}

// Right-aligned parts are expected relative to this width, and hitAt must get the same width as
// the layout it is compared with.
constexpr int width = 320;

TEST(BranchNodeRow, ContentStartsAtTheDepthsIndentAndTheChevronGivesWayToASpacerWhileSearching)
{
    // Each level adds 16 pixels to a left margin of 10, so depth 3 starts at 10 + 3 * 16 = 58.
    for (const auto& [depth, left] : { std::pair { 0, 10 }, std::pair { 3, 58 } }) {
        BranchNodeRow row = branchRow(depth);
        row.node.hasChildren = true;
        const auto layout = row.layout(width);
        EXPECT_EQ(layout.contentLeft, left);
        ASSERT_TRUE(layout.chevron);
        EXPECT_EQ(layout.chevron->left(), left);
        EXPECT_EQ(layout.chevron->size(), QSize(16, 24));
        row.searching = true;
        EXPECT_FALSE(row.layout(width).chevron);
        EXPECT_EQ(row.layout(width).nameArea, layout.nameArea) << "names of siblings stay aligned";
        // The place where the chevron was must not react while searching, although the space is
        // still kept.
        EXPECT_EQ(row.hitAt(layout.chevron->center(), width), Hit::none);
    }
}

TEST(BranchNodeRow, HelpTextsAndPointersAreThoseOfEachPart)
{
    BranchNodeRow row = branchRow();
    row.node.hasChildren = true;
    row.isCollapsed = true;
    const auto layout = row.layout(width);
    // The chevron's text names what a click would do, so a collapsed row says "Expand".
    EXPECT_EQ(row.helpText(row.hitAt(layout.chevron->center(), width)), "Expand");
    row.isCollapsed = false;
    EXPECT_EQ(row.helpText(Hit::chevron), "Collapse");
    EXPECT_EQ(row.helpText(row.hitAt(layout.nameText.center(), width)), "Open diff vs main");
    EXPECT_EQ(row.helpText(row.hitAt(layout.openWorktree->center(), width)), "Create a worktree for feature/login under .worktrees/ and open a terminal there.\n"
              "\u201c/.worktrees/\u201d is listed in .git/info/exclude, so git does not offer worktrees for committing.");
    // Without a known parent the text falls back to the word "parent", and the name still acts as
    // a link.
    row.node.parentBranch.reset();
    EXPECT_EQ(row.helpText(Hit::name), "Open diff vs parent");
    EXPECT_TRUE(row.isPointing(Hit::name));

    // The parent is still unset here, so "develop" can come from nowhere but the pull request's
    // base.
    row.node.pr = GitInfrastructure::GitHubPR { 42, "feature/login", "develop", false, "https://x/42", "Login" };
    EXPECT_EQ(row.helpText(Hit::name), "Open diff vs develop");
    EXPECT_EQ(row.helpText(Hit::pullRequest), "PR #42: Login");
    row.node.pr->isDraft = true;
    EXPECT_EQ(row.helpText(Hit::pullRequest), "Draft PR #42: Login");
    EXPECT_EQ(row.helpText(Hit::agent), "Reveal the running agent");

    // A trunk has nothing to be compared with, so its name shows just the branch; it becomes
    // clickable once there are children to collapse.
    BranchNodeRow trunk = branchRow(0);
    trunk.node.isTrunk = true;
    trunk.node.branch = "main";
    EXPECT_EQ(trunk.helpText(Hit::name), "main");
    EXPECT_FALSE(trunk.isPointing(Hit::name)) << "a trunk without children only selects";
    trunk.node.hasChildren = true;
    EXPECT_TRUE(trunk.isPointing(Hit::name));
}

TEST(BranchNodeRow, TheBadgeLineHoldsCurrentWorktreeOrOpenWorktreeAndThePullRequestInThatOrder)
{
    BranchNodeRow plain = branchRow();
    auto layout = plain.layout(width);
    EXPECT_TRUE(layout.openWorktree);
    EXPECT_FALSE(layout.currentBadge || layout.worktreeBadge || layout.pullRequest);
    // Depth 1 starts at 10 + 16 = 26, and the badge line begins 17 pixels further in, at 43.
    EXPECT_EQ(layout.openWorktree->left(), 10 + 16 + 17);

    BranchNodeRow trunk = branchRow(0);
    trunk.node.isTrunk = true;
    layout = trunk.layout(width);
    EXPECT_FALSE(layout.openWorktree || layout.currentBadge || layout.worktreeBadge || layout.pullRequest);

    BranchNodeRow busy = branchRow();
    busy.node.isCurrent = true;
    busy.node.isWorktree = true;
    busy.node.pr = GitInfrastructure::GitHubPR { 7, "feature/login", "main", false, "u", "t" };
    layout = busy.layout(width);
    // Stops the test here if a part is absent, because the lines below dereference all three.
    ASSERT_TRUE(layout.currentBadge && layout.worktreeBadge && layout.pullRequest);
    EXPECT_FALSE(layout.openWorktree);
    // QRect::right() is the last column inside the rectangle, so a strict comparison proves that
    // the badges do not overlap.
    EXPECT_LT(layout.currentBadge->right(), layout.worktreeBadge->left());
    EXPECT_LT(layout.worktreeBadge->right(), layout.pullRequest->left());
    EXPECT_EQ(busy.hitAt(layout.pullRequest->center(), width), Hit::pullRequest);
    EXPECT_EQ(busy.hitAt(layout.worktreeBadge->center(), width), Hit::none) << "a badge is no button";
}

TEST(BranchNodeRow, DiffStatisticsShowOnlyLoadedNonZeroCountsAndKeepRoomBesideTheName)
{
    struct Case {
        bool loaded;
        qint64 additions, deletions;
        bool shown;
    };
    // The name's width with no statistics, as the baseline for the room that they take.
    const int fullName = branchRow().layout(width).nameText.width();
    // One non-zero count is enough to show them. The last case has counts but is not loaded, so
    // numbers from an unfinished diff must stay hidden.
    for (const Case& c : { Case { true, 12, 0, true }, Case { true, 0, 3, true }, Case { true, 0, 0, false }, Case { false, 12, 3, false } }) {
        BranchNodeRow row = branchRow();
        row.node.diffLoaded = c.loaded;
        row.node.additions = c.additions;
        row.node.deletions = c.deletions;
        const auto layout = row.layout(width);
        EXPECT_EQ(layout.diffStats.has_value(), c.shown) << c.additions << "/" << c.deletions;
        // Shown statistics cost the name 64 pixels; hidden ones must give all of that room back.
        EXPECT_EQ(layout.nameText.width(), c.shown ? fullName - 64 : fullName);
        if (c.shown) {
            // The last column inside a right margin of 10: 320 - 10 - 1 = 309.
            EXPECT_EQ(layout.diffStats->right(), width - 10 - 1);
            EXPECT_EQ(layout.diffStats->top(), 6);
        }
    }
}

TEST(BranchNodeRow, TheAgentLineShowsPhaseAndImageAndTheDetailLineTheGoalOrAQuestion)
{
    struct Case {
        WorktreeTaskPhase phase;
        std::optional<QString> goal, detail;
        std::optional<BranchNodeRow::Styled> line;
    };
    // An agent that waits for the user shows its question, in orange. A working agent shows its
    // goal and not its current step, so "Reading" with an empty goal gives no line at all.
    const QList<Case> cases {
        { WorktreeTaskPhase::yourTurn, QString(), QString("Which file?"), BranchNodeRow::Styled { "Which file?", Tone::orange, 0.9 } },
        { WorktreeTaskPhase::needsApproval, std::nullopt, QString("Run rm?"), BranchNodeRow::Styled { "Run rm?", Tone::orange, 0.9 } },
        { WorktreeTaskPhase::working, QString(), QString("Reading"), std::nullopt },
        { WorktreeTaskPhase::working, QString("Fix login"), QString("Reading"), BranchNodeRow::Styled { "Fix login", Tone::secondary, 1 } },
    };
    for (const Case& c : cases) {
        BranchNodeRow row = branchRow();
        // The agent line needs a folder on the row; without this path the assertion on agentLine
        // would fail.
        row.node.worktreePath = QUrl::fromLocalFile("/repo/.worktrees/login");
        row.task = WorktreeTaskState { c.phase, c.goal, QString("Claude"), c.detail, QDateTime() };
        EXPECT_EQ(row.detailLine(), c.line);
        const auto layout = row.layout(width);
        ASSERT_TRUE(layout.agentLine);
        // The layout must reserve a detail line exactly when detailLine() has text, or the row
        // would have a gap or clipped text.
        EXPECT_EQ(layout.detail.has_value(), c.line.has_value());
        EXPECT_EQ(row.hitAt(layout.agentLine->center(), width), Hit::agent);
    }
    EXPECT_EQ(BranchNodeRow::phaseStyle(WorktreeTaskPhase::yourTurn), (BranchNodeRow::Styled { "Your turn", Tone::orange, 1 }));
    EXPECT_EQ(BranchNodeRow::phaseStyle(WorktreeTaskPhase::done), (BranchNodeRow::Styled { "Done", Tone::green, 0.7 }));
    EXPECT_EQ(BranchNodeRow::phaseStyle(WorktreeTaskPhase::needsApproval).text, "Needs approval");

    // Kinds match in any case, an unknown kind gets the general image, and an empty or absent kind
    // gets none.
    for (const auto& [kind, image] : { std::pair<std::optional<QString>, std::optional<QString>> { "Claude", "ai-claude" }, { "CODEX", "ai-codex" },
             { "Gemini", "ai-agent" }, { QString(), std::nullopt }, { std::nullopt, std::nullopt } })
        EXPECT_EQ(BranchNodeRow::agentIconName(kind), image);

    BranchNodeRow noFolder = branchRow();
    noFolder.task = WorktreeTaskState { WorktreeTaskPhase::working, {}, {}, {}, QDateTime() };
    EXPECT_FALSE(noFolder.layout(width).agentLine) << "activity shows only on a row with a folder";
    EXPECT_GT(branchRow().layout(width).height, 0);
}


// WCAG contrast of the strongest pixel inside `area` against the background it was drawn on.
double strongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    // Relative luminance from 0 for black to 1 for white: each channel is made linear first, then
    // weighted by how bright the eye sees it.
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double ground = luminance(background);
    // Starts at 1, the ratio of a colour to itself, which is what an area without any drawing
    // returns. Smoothed glyph edges blend into the background, so the strongest pixel stands for
    // the text's real colour. White on black would give 1.05 / 0.05 = 21.
    double best = 1;
    // QRect's bottom and right are inside the rectangle, hence the inclusive bounds.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = luminance(image.pixelColor(x, y));
            // The lighter of the two goes on top, so the same formula serves dark text on light
            // and light text on dark.
            best = std::max(best, (std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
        }
    }
    return best;
}

// The trunk's branch name and "Open worktree" are small texts: on either scheme they reach the
// contrast that small text needs (4.5:1) against the panel's background.
TEST(BranchNodeRow, TheTrunksBranchAndOpenWorktreeReadOnEitherScheme)
{
    for (const Shell::ColorScheme scheme : { Shell::ColorScheme::light, Shell::ColorScheme::dark }) {
        SCOPED_TRACE(scheme == Shell::ColorScheme::dark ? "dark" : "light");
        QWidget host;
        // The scheme is set on the widget that is handed to paint(), so the row has to resolve its
        // colours through it.
        Shell::ShellEnvironment::setColorScheme(&host, scheme);
        const QColor background = WorkspacePanel::WorkspacePanelTheme::controlBackground().resolved(scheme);

        BranchNodeRow trunk = branchRow(0);
        trunk.node.isTrunk = true;
        trunk.node.branch = "main";
        BranchNodeRow branch = branchRow();
        for (BranchNodeRow* row : { &trunk, &branch }) {
            // The image is exactly as large as the row and starts at 0,0, so the layout's
            // rectangles address its pixels directly.
            QImage image(width, row->height(width), QImage::Format_RGB32);
            image.fill(background);
            QPainter painter(&image);
            row->paint(painter, image.rect(), &host);
            painter.end();
            const BranchNodeRow::Layout parts = row->layout(width);
            if (row == &trunk) {
                // The branch follows the repository's name on the title line.
                const QFont repoFont = WorkspacePanel::WorkspacePanelTheme::font(12, QFont::Bold);
                // Skips the bold repository name and 7 pixels after it. Otherwise the strong
                // pixels of "repo" would pass the check on behalf of a faint "main".
                const int repoRight = parts.nameText.left() + QFontMetrics(repoFont).horizontalAdvance(QStringLiteral("repo")) + 5 + 2;
                const QRect branchText(repoRight, parts.nameText.top(), parts.nameText.right() - repoRight, parts.nameText.height());
                EXPECT_GE(strongestContrast(image, branchText, background), 4.5) << "\"main\"";
            } else {
                ASSERT_TRUE(parts.openWorktree.has_value());
                // Leaves out the button's first 13 pixels, so what is drawn there cannot stand in
                // for the words.
                EXPECT_GE(strongestContrast(image, parts.openWorktree->adjusted(13, 0, 0, 0), background), 4.5) << "\"Open worktree\"";
            }
        }
    }
}

} // namespace
