/*
 * Lays out, measures, hit-tests and paints one branch row without being a widget. layout() turns a
 * width into rectangles that both paint() and hitAt() read, so what is drawn and what can be
 * clicked agree. height() adds up the same vertical steps on its own, so a change to them has to
 * be made in both places. Fonts and agent images are kept in static caches without a lock, so the
 * calls belong on one thread.
 */
#include "Kavrello/Worktrees/BranchNodeRow.h"

#include "Shell/ShellIconImage.h"
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace Kavrello {

using WorktreeActivityDomain::WorktreeTaskPhase;
namespace Theme = WorkspacePanel::WorkspacePanelTheme;

namespace {

constexpr int padding = 10;
constexpr int indent = 16;
constexpr int titleHeight = 24;
constexpr int badgeLineHeight = 16;
constexpr int agentLineHeight = 14;
constexpr int lineSpacing = 2;
// Offset of the lines below the title from the row's indented edge. At depth 2 that edge is 2 * 16
// + 10 = 42, so the badges start at 59.
constexpr int badgeLeading = 17;
// A fixed reserve, so the room for the name does not change with the number of digits in the
// counts.
constexpr int statsRoom = 64;

// The reference points into the cache, and adding another kind of font may move the entries, so it
// should be used before a different kind is asked for.
const QFont& font(qreal pixels, QFont::Weight weight)
{
    // Rows are laid out for every frame: one font of each kind.
    static QHash<QPair<int, int>, QFont> fonts;
    // Sizes are kept in tenths of a pixel, so 9 and 9.5 stay apart as 90 and 95.
    const QPair<int, int> key(int(pixels * 10), int(weight));
    auto found = fonts.find(key);
    if (found == fonts.end())
        found = fonts.insert(key, Theme::font(pixels, weight));
    return *found;
}

int textWidth(const QString& text, qreal pixels, QFont::Weight weight)
{
    return QFontMetrics(font(pixels, weight)).horizontalAdvance(text);
}

// Left padding, symbol, gap, label and right padding. drawBadge() uses the same 5 + 7 + 3 to place
// the label, so the two have to change together.
int badgeWidth(const QString& label) { return 5 + 7 + 3 + textWidth(label, 9, QFont::DemiBold) + 5; }

QString prNumber(const GitInfrastructure::GitHubPR& pr) { return u'#' + QString::number(pr.number); }

// Text of 10 pixels reads only with more contrast than the secondary and tertiary tones give:
// the trunk's branch and "Open worktree" stay readable on either scheme.
constexpr qreal smallTextOpacity = 0.72;

QColor color(BranchNodeRow::Tone tone, const QWidget* widget, qreal opacity = 1)
{
    QColor resolved;
    switch (tone) {
    case BranchNodeRow::Tone::primary: resolved = Theme::primary().resolved(widget); break;
    case BranchNodeRow::Tone::secondary: resolved = Theme::secondary().resolved(widget); break;
    case BranchNodeRow::Tone::tertiary: resolved = Theme::tertiary().resolved(widget); break;
    case BranchNodeRow::Tone::green: resolved = Theme::green().resolved(widget); break;
    case BranchNodeRow::Tone::red: resolved = Theme::red().resolved(widget); break;
    case BranchNodeRow::Tone::orange: resolved = Theme::orange().resolved(widget); break;
    case BranchNodeRow::Tone::purple: resolved = QColor(175, 82, 222); break;
    case BranchNodeRow::Tone::accent: resolved = Theme::accent(); break;
    }
    // The opacity scales the tone's own alpha instead of replacing it: 0.5 with an opacity of 0.6
    // gives 0.3.
    return Theme::withAlpha(resolved, resolved.alphaF() * opacity);
}

// Reads each image from the resources once. A file that cannot be opened is remembered as an empty
// entry, so it is not tried again, and gives null. The pointer leads into the cache and is meant
// for immediate use, since adding another name may move the entries.
const Shell::ShellIconImage* agentImage(const QString& name)
{
    static QHash<QString, std::optional<Shell::ShellIconImage>> images;
    auto found = images.find(name);
    if (found == images.end()) {
        QFile file(QStringLiteral(":/tolva/agents/") + name + QStringLiteral(".svg"));
        std::optional<Shell::ShellIconImage> image;
        if (file.open(QIODevice::ReadOnly))
            image = Shell::ShellIconImage { Shell::ShellIconImage::Source::iconSet, name, file.readAll(), {} };
        found = images.insert(name, image);
    }
    return found->has_value() ? &**found : nullptr;
}

void drawText(QPainter& painter, const QRect& rect, const QString& text, const QFont& textFont, const QColor& tint,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(textFont);
    painter.setPen(tint);
    // The single-line flag turns line breaks into spaces, so a text that contains them stays on
    // its line.
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, text);
}

void drawBadge(QPainter& painter, const QRect& rect, const QString& symbol, const QString& label, const QColor& tint)
{
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    painter.fillPath(capsule, Theme::withAlpha(tint, 0.12));
    const QRect symbolRect(rect.left() + 5, rect.top(), 7, rect.height());
    // An empty symbol name asks for a dot of 5 pixels in the symbol's place, as the "current"
    // badge does.
    if (symbol.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(symbolRect.center().x() - 2.5, symbolRect.center().y() - 2, 5, 5));
        painter.setBrush(Qt::NoBrush);
    } else {
        WorkspacePanel::WorkspacePanelSymbols::draw(painter, symbolRect, symbol, 7, tint);
    }
    drawText(painter, rect.adjusted(5 + 7 + 3, 0, 0, 0), label, font(9, QFont::DemiBold), tint);
}

// At most two lines of the detail's font.
int detailHeight(const QString& text, int width)
{
    const QFontMetrics metrics(font(10, QFont::Normal));
    // The box is far higher than any row, so that only the width shapes the wrapping.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap, text);
    // Turns the wrapped height into a line count held between 1 and 2: a text of five lines gets
    // the height of two, an empty one that of one. The inner max avoids a division by zero.
    return std::clamp(bounds.height() / std::max(1, metrics.lineSpacing()), 1, 2) * metrics.lineSpacing();
}

} // namespace

// The pull request's base comes before the parent branch, and the word "parent" stands in when
// neither is known.
QString BranchNodeRow::baseBranchLabel() const
{
    if (node.pr)
        return node.pr->baseRefName;
    return node.parentBranch.value_or(QStringLiteral("parent"));
}

// A goal is shown in any phase; the task's detail only while the agent waits for the user and
// there is no goal. layout(), height() and paint() all ask here, so the text measured is the text
// drawn.
std::optional<BranchNodeRow::Styled> BranchNodeRow::detailLine() const
{
    if (!task)
        return std::nullopt;
    if (task->goal && !task->goal->isEmpty())
        return Styled { *task->goal, Tone::secondary, 1 };
    if ((task->phase == WorktreeTaskPhase::needsApproval || task->phase == WorktreeTaskPhase::yourTurn) && task->detail && !task->detail->isEmpty())
        return Styled { *task->detail, Tone::orange, 0.9 };
    return std::nullopt;
}

BranchNodeRow::Styled BranchNodeRow::phaseStyle(WorktreeTaskPhase phase)
{
    switch (phase) {
    case WorktreeTaskPhase::idle: return { QStringLiteral("Idle"), Tone::secondary, 1 };
    case WorktreeTaskPhase::working: return { QStringLiteral("Working"), Tone::green, 1 };
    case WorktreeTaskPhase::needsApproval: return { QStringLiteral("Needs approval"), Tone::red, 1 };
    case WorktreeTaskPhase::yourTurn: return { QStringLiteral("Your turn"), Tone::orange, 1 };
    // Shares its green with Working and is told apart by the lower opacity.
    case WorktreeTaskPhase::done: return { QStringLiteral("Done"), Tone::green, 0.7 };
    case WorktreeTaskPhase::error: return { QStringLiteral("Error"), Tone::red, 1 };
    }
    return {};
}

// Upper and lower case do not matter: "Claude" gives "ai-claude". A kind not in the list gives the
// general "ai-agent", and only a missing or empty kind gives no icon.
std::optional<QString> BranchNodeRow::agentIconName(const std::optional<QString>& agentKind)
{
    if (!agentKind || agentKind->isEmpty())
        return std::nullopt;
    const QString kind = agentKind->toLower();
    for (const char* known : { "claude", "codex", "grok", "copilot" }) {
        if (kind == QLatin1String(known))
            return QStringLiteral("ai-") + kind;
    }
    return QStringLiteral("ai-agent");
}

QString BranchNodeRow::helpText(Hit hit) const
{
    switch (hit) {
    case Hit::chevron: return isCollapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse");
    // The trunk's tip gives its branch name in full, as paint() may cut it; other rows name the
    // branch the diff compares with.
    case Hit::name: return node.isTrunk ? node.branch : QStringLiteral("Open diff vs ") + baseBranchLabel();
    // Says what it writes outside the worktree, so nothing changes behind git's back unsaid.
    case Hit::openWorktree:
        return QStringLiteral("Create a worktree for ") + node.branch
            + QStringLiteral(" under .worktrees/ and open a terminal there.\n\u201c/.worktrees/\u201d is listed in .git/info/exclude, "
                             "so git does not offer worktrees for committing.");
    case Hit::pullRequest:
        return node.pr ? (node.pr->isDraft ? QStringLiteral("Draft PR #") : QStringLiteral("PR #")) + QString::number(node.pr->number)
                + QStringLiteral(": ") + node.pr->title
                       : QString();
    case Hit::agent: return QStringLiteral("Reveal the running agent");
    case Hit::none: return {};
    }
    return {};
}

// The rectangles count from the row's own top left corner, so paint() moves the painter there and
// hitAt() needs a point in the same space. Parts the row does not show stay empty, and both test
// for that.
BranchNodeRow::Layout BranchNodeRow::layout(int width) const
{
    Layout layout;
    const int left = int(node.depth) * indent + padding;
    // Keeps at least 40 pixels of content however deep the row or narrow the view. At depth 10 and
    // width 180, left is 170 and right becomes 210, past the edge, rather than giving a negative
    // width.
    const int right = std::max(left + 40, width - padding);
    layout.contentLeft = left;
    int top = 5;
    if (showsChevron())
        layout.chevron = QRect(left, top, 16, titleHeight);
    // The chevron's 16 pixels are left free even when it is not shown, so names of the same depth
    // line up.
    const int nameLeft = left + 16 + 5;
    layout.nameArea = QRect(nameLeft, top, right - nameLeft, titleHeight);
    // The name area takes clicks from the icon to the right edge, counts included, while the text
    // begins after the 10-pixel icon and ends before the reserve for the counts.
    const int textLeft = nameLeft + 10 + 5;
    layout.nameText = QRect(textLeft, top, std::max(0, right - textLeft - (hasDiffStats() ? statsRoom : 0)), titleHeight);

    top += titleHeight + lineSpacing;
    int x = left + badgeLeading;
    // Places the next item at x and moves x on past it plus a gap of 5. With right at 200 and x at
    // 180, an item 50 wide is cut to 20; x still moves by the full 55, so the next item gets width
    // 0 instead of overlapping.
    const auto place = [&](int itemWidth) {
        const QRect rect(x, top + 1, std::min(itemWidth, std::max(0, right - x)), badgeLineHeight - 2);
        x += itemWidth + 5;
        return rect;
    };
    if (node.isCurrent)
        layout.currentBadge = place(badgeWidth(QStringLiteral("current")));
    if (node.isWorktree)
        layout.worktreeBadge = place(badgeWidth(QStringLiteral("worktree")));
    else if (!node.isTrunk)
        layout.openWorktree = place(10 + 3 + textWidth(QStringLiteral("Open worktree"), 10, QFont::Medium));
    if (node.pr) {
        // Everything in the badge but the base branch name, in the steps paint() takes: padding,
        // icon, number, arrow and the gaps between.
        const int fixed = 5 + 9 + 3 + textWidth(prNumber(*node.pr), 9, QFont::DemiBold) + 3 + 7 + 3 + 5;
        // The base name gets the room that is left, though not less than 24 pixels unless it is
        // shorter itself. With 100 pixels left and 60 of them fixed, a name 90 wide is held to 40.
        layout.pullRequest = place(fixed + std::min(textWidth(node.pr->baseRefName, 9, QFont::DemiBold), std::max(24, right - x - fixed)));
    }

    // Counted even when no badge was placed, as in plainHeight(), so rows without an agent share
    // one height.
    top += badgeLineHeight;
    if (hasAgentActivity()) {
        top += lineSpacing;
        // hasAgentActivity() has to imply that the task is set, because the task is read here and
        // in paint() without a test.
        const int iconWidth = agentIconName(task->agentKind) ? 11 + 5 : 0;
        layout.agentLine = QRect(left + badgeLeading, top, iconWidth + 6 + 5 + textWidth(phaseStyle(task->phase).text, 10, QFont::DemiBold),
            agentLineHeight);
        top += agentLineHeight;
        if (const auto detail = detailLine()) {
            top += lineSpacing;
            const int detailWidth = std::max(20, right - (left + badgeLeading));
            layout.detail = QRect(left + badgeLeading, top, detailWidth, detailHeight(detail->text, detailWidth));
            top += layout.detail->height();
        }
    }
    layout.height = top + 5;
    // The counts end at the row's right padding. A count of zero takes no width, and the gap of 4
    // is added only when both are shown.
    if (!node.isTrunk && hasDiffStats()) {
        const int statsWidth = (node.additions > 0 ? textWidth(u'+' + QString::number(node.additions), 10, QFont::DemiBold) : 0)
            + (node.additions > 0 && node.deletions > 0 ? 4 : 0)
            + (node.deletions > 0 ? textWidth(u'-' + QString::number(node.deletions), 10, QFont::DemiBold) : 0);
        layout.diffStats = QRect(width - padding - statsWidth, 6, statsWidth, 14);
    }
    return layout;
}

// Comes to 5 + 24 + 2 + 16 + 5 = 52 pixels.
int BranchNodeRow::plainHeight() { return 5 + titleHeight + lineSpacing + badgeLineHeight + 5; }

// Gives the height layout() would, without building the rectangles. An agent line makes it 52 + 2
// + 14 = 68, and a detail adds 2 plus its one or two lines.
int BranchNodeRow::height(int width) const
{
    int total = plainHeight();
    if (!hasAgentActivity())
        return total;
    total += lineSpacing + agentLineHeight;
    if (const auto detail = detailLine()) {
        // The same edges and the same minimum of 20 as in layout(): the width decides how the
        // detail wraps, so any difference would make the two heights disagree.
        const int left = int(node.depth) * indent + padding;
        const int right = std::max(left + 40, width - padding);
        total += lineSpacing + detailHeight(detail->text, std::max(20, right - (left + badgeLeading)));
    }
    return total;
}

// The first part that contains the point wins. The "current" and "worktree" badges and the detail
// text are not tested, so a point on them gives none.
BranchNodeRow::Hit BranchNodeRow::hitAt(const QPoint& point, int width) const
{
    const Layout parts = layout(width);
    if (parts.chevron && parts.chevron->contains(point))
        return Hit::chevron;
    if (parts.nameArea.contains(point))
        return Hit::name;
    if (parts.openWorktree && parts.openWorktree->contains(point))
        return Hit::openWorktree;
    if (parts.pullRequest && parts.pullRequest->contains(point))
        return Hit::pullRequest;
    if (parts.agentLine && parts.agentLine->contains(point))
        return Hit::agent;
    return Hit::none;
}

void BranchNodeRow::paint(QPainter& painter, const QRect& rect, const QWidget* widget) const
{
    painter.save();
    // Lets the layout's rectangles be used as they are, wherever the row lies in its view.
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = rect.width();
    const Layout parts = layout(width);
    // A selected row keeps its accent fill under the pointer; the hover fill is for the others.
    if (isSelected)
        painter.fillRect(QRect(0, 0, width, rect.height()), Theme::withAlpha(Theme::accent(), 0.18));
    else if (isHovering)
        painter.fillRect(QRect(0, 0, width, rect.height()), color(Tone::primary, widget, 0.05));

    if (parts.chevron) {
        WorkspacePanel::WorkspacePanelSymbols::draw(painter, *parts.chevron,
            isCollapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"), 9, color(isHovering ? Tone::primary : Tone::secondary, widget));
    }
    const QRect icon(parts.nameArea.left(), parts.nameArea.top(), 10, titleHeight);
    WorkspacePanel::WorkspacePanelSymbols::draw(painter, icon, node.isTrunk ? QStringLiteral("folder.fill") : QStringLiteral("arrow.triangle.branch"),
        10, color(Tone::secondary, widget, node.isTrunk ? 1 : 0.6));
    if (node.isTrunk) {
        const QFont& repoFont = font(12, QFont::Bold);
        // The repository name is fitted first and cut in the middle; the branch then gets only the
        // room left behind it, which may be none.
        const QString repo = QFontMetrics(repoFont).elidedText(node.repoName, Qt::ElideMiddle, parts.nameText.width());
        drawText(painter, parts.nameText, repo, repoFont, color(Tone::primary, widget));
        const int branchLeft = parts.nameText.left() + QFontMetrics(repoFont).horizontalAdvance(repo) + 5;
        const QRect branchRect(branchLeft, parts.nameText.top(), std::max(0, parts.nameText.right() - branchLeft), titleHeight);
        drawText(painter, branchRect, QFontMetrics(font(10, QFont::Normal)).elidedText(node.branch, Qt::ElideRight, branchRect.width()),
            font(10, QFont::Normal), color(Tone::primary, widget, smallTextOpacity));
    } else {
        const QFont& nameFont = font(12, node.isCurrent ? QFont::DemiBold : QFont::Normal);
        drawText(painter, parts.nameText, QFontMetrics(nameFont).elidedText(node.branch, Qt::ElideMiddle, parts.nameText.width()), nameFont,
            color(Tone::primary, widget));
    }

    if (parts.currentBadge)
        drawBadge(painter, *parts.currentBadge, QString(), QStringLiteral("current"), color(Tone::green, widget));
    if (parts.worktreeBadge)
        drawBadge(painter, *parts.worktreeBadge, QStringLiteral("square.split.2x1"), QStringLiteral("worktree"), color(Tone::accent, widget));
    if (parts.openWorktree) {
        // The tint follows the hover of the whole row, not just of this action.
        const QColor tint = isHovering ? color(Tone::accent, widget) : color(Tone::primary, widget, smallTextOpacity);
        WorkspacePanel::WorkspacePanelSymbols::draw(painter, QRect(parts.openWorktree->left(), parts.openWorktree->top(), 10, parts.openWorktree->height()),
            QStringLiteral("plus.square.on.square"), 10, tint);
        // The 13 is the icon's 10 pixels plus the gap of 3 that layout() counted in the width.
        drawText(painter, parts.openWorktree->adjusted(13, 0, 0, 0), QStringLiteral("Open worktree"), font(10, QFont::Medium), tint);
    }
    if (parts.pullRequest) {
        const QRect& badge = *parts.pullRequest;
        const QColor tint = color(node.pr->isDraft ? Tone::secondary : Tone::purple, widget);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(badge), badge.height() / 2.5, badge.height() / 2.5);
        painter.fillPath(capsule, Theme::withAlpha(tint, 0.12));
        int x = badge.left() + 5;
        WorkspacePanel::WorkspacePanelSymbols::draw(painter, QRect(x, badge.top(), 9, badge.height()), QStringLiteral("arrow.triangle.pull"), 9, tint);
        x += 9 + 3;
        const QString number = prNumber(*node.pr);
        drawText(painter, QRect(x, badge.top(), badge.right() - x, badge.height()), number, font(9, QFont::DemiBold), tint);
        x += textWidth(number, 9, QFont::DemiBold) + 3;
        WorkspacePanel::WorkspacePanelSymbols::draw(painter, QRect(x, badge.top(), 7, badge.height()), QStringLiteral("arrow.right"), 7, tint);
        x += 7 + 3;
        // QRect's right() is the last pixel inside, hence the + 1: a badge 100 wide at 0 has its
        // right at 99, and with x at 60 the name gets 99 - 5 - 60 + 1 = 35 pixels, leaving 5 of
        // padding.
        const QRect baseRect(x, badge.top(), std::max(0, badge.right() - 5 - x + 1), badge.height());
        drawText(painter, baseRect, QFontMetrics(font(9, QFont::DemiBold)).elidedText(node.pr->baseRefName, Qt::ElideMiddle, baseRect.width()),
            font(9, QFont::DemiBold), tint);
    }

    if (parts.agentLine) {
        const Styled phase = phaseStyle(task->phase);
        const QColor tint = color(phase.tone, widget, phase.opacity);
        int x = parts.agentLine->left();
        const int middle = parts.agentLine->center().y();
        if (const auto name = agentIconName(task->agentKind)) {
            if (const Shell::ShellIconImage* image = agentImage(*name))
                Shell::drawTemplateImage(painter, QRectF(x, middle - 5.5, 11, 11), *image, tint);
            // Moves on even when the image could not be loaded, because layout() reserves the
            // icon's room by its name alone.
            x += 11 + 5;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(x, middle - 3, 6, 6));
        painter.setBrush(Qt::NoBrush);
        x += 6 + 5;
        drawText(painter, QRect(x, parts.agentLine->top(), parts.agentLine->right() - x + 1, agentLineHeight), phase.text, font(10, QFont::DemiBold), tint);
    }
    if (parts.detail) {
        // layout() sets this part only when detailLine() has a value, so there is one to read
        // here.
        const Styled detail = *detailLine();
        painter.setFont(font(10, QFont::Normal));
        painter.setPen(color(detail.tone, widget, detail.opacity));
        // The text is cut to a little under two widths, since wrapping at words leaves part of the
        // first line empty. At 200 pixels and an average character of 6, that is 394.
        const QFontMetrics metrics(font(10, QFont::Normal));
        // Two lines at most; the second is cut with an ellipsis.
        const QString second = metrics.elidedText(detail.text, Qt::ElideRight, parts.detail->width() * 2 - metrics.averageCharWidth());
        painter.drawText(*parts.detail, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, second);
    }
    if (parts.diffStats) {
        int x = parts.diffStats->left();
        if (node.additions > 0) {
            const QString text = u'+' + QString::number(node.additions);
            drawText(painter, QRect(x, 6, parts.diffStats->right() - x + 1, 14), text, font(10, QFont::DemiBold), color(Tone::green, widget, 0.9));
            // The 4 is the gap layout() counts between the two numbers; without deletions nothing
            // is drawn after it.
            x += textWidth(text, 10, QFont::DemiBold) + 4;
        }
        if (node.deletions > 0) {
            drawText(painter, QRect(x, 6, parts.diffStats->right() - x + 1, 14), u'-' + QString::number(node.deletions), font(10, QFont::DemiBold),
                color(Tone::red, widget, 0.85));
        }
    }
    // Undoes the shift and the changed font, pen and brush, so the next row drawn with this
    // painter starts from the caller's settings.
    painter.restore();
}

} // namespace Kavrello
