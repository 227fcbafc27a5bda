#pragma once

#include "Kavrello/Worktrees/BranchNodeVM.h"
#include "WorktreeActivityDomain/WorktreeTaskState.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

namespace Kavrello {

// One row of the worktrees panel drawn from its node: chevron, icon and name, the badge line
// (current, worktree or "Open worktree", pull request), the diff statistics at the top right,
// and for a worktree with a recorded agent its phase and its goal or question. The row only
// draws and answers where a point falls; the list turns hits into calls.
struct BranchNodeRow {
    enum class Hit { none, chevron, name, openWorktree, pullRequest, agent };
    enum class Tone { primary, secondary, tertiary, green, red, orange, purple, accent };
    struct Styled {
        QString text;
        Tone tone = Tone::secondary;
        qreal opacity = 1;
        bool operator==(const Styled&) const = default;
    };
    // Where each part lies, from the row's top-left corner.
    struct Layout {
        int height = 0;
        int contentLeft = 0;
        std::optional<QRect> chevron;
        QRect nameArea;
        QRect nameText;
        std::optional<QRect> currentBadge;
        std::optional<QRect> worktreeBadge;
        std::optional<QRect> openWorktree;
        std::optional<QRect> pullRequest;
        std::optional<QRect> agentLine;
        std::optional<QRect> detail;
        std::optional<QRect> diffStats;
    };

    BranchNodeVM node;
    bool isSelected = false;
    bool isCollapsed = false;
    std::optional<WorktreeActivityDomain::WorktreeTaskState> task;
    bool searching = false;
    bool isHovering = false;

    bool hasAgentActivity() const { return node.worktreePath.has_value() && task.has_value(); }
    bool hasDiffStats() const { return node.diffLoaded && (node.additions > 0 || node.deletions > 0); }
    bool showsChevron() const { return node.hasChildren && !searching; }
    QString baseBranchLabel() const;
    std::optional<Styled> detailLine() const;
    static Styled phaseStyle(WorktreeActivityDomain::WorktreeTaskPhase phase);
    static std::optional<QString> agentIconName(const std::optional<QString>& agentKind);
    // The texts shown on hover, verbatim.
    QString helpText(Hit hit) const;
    // Whether the pointer turns into a pointing hand there.
    bool isPointing(Hit hit) const { return hit != Hit::none && !(hit == Hit::name && node.isTrunk && !node.hasChildren); }

    Layout layout(int width) const;
    // The layout's height alone, without placing the parts: what the list asks of every row.
    int height(int width) const;
    // A row with no agent line: every row but a worktree's with an agent's state.
    static int plainHeight();
    Hit hitAt(const QPoint& point, int width) const;
    void paint(QPainter& painter, const QRect& rect, const QWidget* widget) const;
};

} // namespace Kavrello
