/*
 * Lays the visible regions out as rectangles and answers which one a focus move reaches.
 * buildPages turns the shell layout and the split tree into an ordered page list, and the two
 * target functions read that list: one steps through it cyclically, the other filters the pages
 * lying on the wanted side and takes the lowest score. Only relative positions matter, so the
 * frames are not pixel geometry. The order of the list decides both the cycle and the ties, so
 * reordering it changes where focus goes.
 */
#include "Kavrello/Focus/KavrelloFocusNavigationMap.h"

#include <cmath>
#include <limits>

namespace Kavrello {

using TerminalDomain::TerminalLayoutNode;
using TerminalDomain::TerminalSplitAxis;

QString caseName(KavrelloFocusDirection direction)
{
    switch (direction) {
    case KavrelloFocusDirection::left:
        return QStringLiteral("left");
    case KavrelloFocusDirection::right:
        return QStringLiteral("right");
    case KavrelloFocusDirection::up:
        return QStringLiteral("up");
    case KavrelloFocusDirection::down:
        return QStringLiteral("down");
    case KavrelloFocusDirection::next:
        return QStringLiteral("next");
    case KavrelloFocusDirection::previous:
        return QStringLiteral("previous");
    }
    return {};
}

namespace {

// Halves the rectangle at every split, whatever the divider's stored position.
void appendPanePages(const TerminalLayoutNode& node, const QRectF& rect, std::vector<KavrelloFocusPage>& pages)
{
    // A leaf takes the whole rectangle it was given. Any other node must be a split, whose two
    // children are dereferenced without a check.
    if (const auto* pane = node.paneID()) {
        pages.push_back({ KavrelloFocusTarget::terminalPane(*pane), rect });
        return;
    }
    const auto* split = node.asSplit();
    if (split->axis == TerminalSplitAxis::vertical) {
        const double half = rect.width() / 2;
        // Leading goes before trailing, so cycling visits panes depth first. A vertical split of
        // (0, 0, 1, 1) gives (0, 0, 0.5, 1) and (0.5, 0, 0.5, 1); a further split of the second
        // along the other axis gives (0.5, 0, 0.5, 0.5) above (0.5, 0.5, 0.5, 0.5).
        appendPanePages(*split->leading, QRectF(rect.x(), rect.y(), half, rect.height()), pages);
        appendPanePages(*split->trailing, QRectF(rect.center().x(), rect.y(), half, rect.height()), pages);
    } else {
        const double half = rect.height() / 2;
        appendPanePages(*split->leading, QRectF(rect.x(), rect.y(), rect.width(), half), pages);
        appendPanePages(*split->trailing, QRectF(rect.x(), rect.center().y(), rect.width(), half), pages);
    }
}

// Touching edges count as lying on that side, which neighbouring panes need because they share an
// edge: a left half ending at 0.5 and a right half starting at 0.5 reach each other. A page that
// overlaps the current one along the direction of the move is excluded.
bool liesToward(const QRectF& page, const QRectF& current, KavrelloFocusDirection direction)
{
    switch (direction) {
    case KavrelloFocusDirection::left:
        return page.right() <= current.left();
    case KavrelloFocusDirection::right:
        return page.left() >= current.right();
    case KavrelloFocusDirection::up:
        return page.bottom() <= current.top();
    case KavrelloFocusDirection::down:
        return page.top() >= current.bottom();
    case KavrelloFocusDirection::next:
    case KavrelloFocusDirection::previous:
        return false;
    }
    return false;
}

// Lower is better. The gap is measured along the move and the overlap across it, both against the
// reference frame, while the sideways offset is measured between the candidate's centre and the
// origin.
double score(const QRectF& candidate, const QRectF& reference, const QPointF& origin, KavrelloFocusDirection direction)
{
    const bool sideways = direction == KavrelloFocusDirection::left || direction == KavrelloFocusDirection::right;
    double gap = 0;
    switch (direction) {
    case KavrelloFocusDirection::left:
        gap = reference.left() - candidate.right();
        break;
    case KavrelloFocusDirection::right:
        gap = candidate.left() - reference.right();
        break;
    case KavrelloFocusDirection::up:
        gap = reference.top() - candidate.bottom();
        break;
    case KavrelloFocusDirection::down:
        gap = candidate.top() - reference.bottom();
        break;
    case KavrelloFocusDirection::next:
    case KavrelloFocusDirection::previous:
        break;
    }
    const double overlap = sideways
        ? std::max(0.0, std::min(candidate.bottom(), reference.bottom()) - std::max(reference.top(), candidate.top()))
        : std::max(0.0, std::min(candidate.right(), reference.right()) - std::max(reference.left(), candidate.left()));
    const double offset = sideways ? std::abs(candidate.center().y() - origin.y()) : std::abs(candidate.center().x() - origin.x());
    // The weights let the gap dominate. Moving right from a top left quarter pane, the top right
    // one scores -0.5 (gap 0, overlap 0.5) and the bottom right one 50 (no overlap, offset 0.5).
    // The editor, 0.5 away, scores 500 less its overlap of 0.5, which is 499.5.
    return (gap >= 0 ? 1000 * gap : 0) + (overlap > 0 ? 0 : 100 * offset) - overlap;
}

} // namespace

std::vector<KavrelloFocusPage> KavrelloFocusNavigationMap::buildPages(
    const std::optional<TerminalLayoutNode>& areaRoot, const ShellDomain::ShellLayoutState& shellLayout, bool editorVisible)
{
    std::vector<KavrelloFocusPage> pages;
    // Pages are added from left to right, which makes that the cycling order: left panel, panes,
    // editor, right panel.
    if (shellLayout.leftPanel.isVisible)
        pages.push_back({ KavrelloFocusTarget::leftPanel(), QRectF(-1, 0, 1, 1) });
    if (areaRoot)
        appendPanePages(*areaRoot, QRectF(0, 0, 1, 1), pages);
    if (editorVisible)
        pages.push_back({ KavrelloFocusTarget::editorPanel(), QRectF(1, 0, 0.8, 1) });
    if (shellLayout.rightPanel.isVisible)
        pages.push_back({ KavrelloFocusTarget::rightPanel(), QRectF(2, 0, 1, 1) });
    return pages;
}

// The pointer refers into pages, so it is valid only until that vector changes.
const KavrelloFocusPage* KavrelloFocusNavigationMap::page(const KavrelloFocusTarget& target) const
{
    for (const KavrelloFocusPage& page : pages) {
        if (page.target == target)
            return &page;
    }
    return nullptr;
}

KavrelloFocusTarget KavrelloFocusNavigationMap::target(const std::optional<KavrelloFocusTarget>& from, int offset) const
{
    Q_ASSERT(!pages.empty());
    // Stays -1 when there is no starting target or it is on no page, so that a step of +1 lands on
    // index 0.
    long index = -1;
    if (from) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].target == *from) {
                index = static_cast<long>(i);
                break;
            }
        }
    }
    const long count = static_cast<long>(pages.size());
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder. With 4 pages, stepping back from index 0 gives -1, then 3; stepping on from 3
    // gives 0; stepping back from -1 gives -2, then 2.
    const long step = ((index + offset) % count + count) % count;
    return pages[static_cast<std::size_t>(step)].target;
}

std::optional<KavrelloFocusTarget> KavrelloFocusNavigationMap::target(
    const std::optional<KavrelloFocusTarget>& from, KavrelloFocusDirection toward) const
{
    if (!from)
        return std::nullopt;
    const KavrelloFocusPage* current = page(*from);
    if (current == nullptr)
        return std::nullopt;
    const QRectF currentFrame = current->frame;
    const QPointF origin = currentFrame.center();

    std::vector<const KavrelloFocusPage*> candidates;
    for (const KavrelloFocusPage& candidate : pages) {
        if (candidate.target != *from && liesToward(candidate.frame, currentFrame, toward))
            candidates.push_back(&candidate);
    }
    if (candidates.empty())
        return std::nullopt;
    if (candidates.size() == 1)
        return candidates.front()->target;

    // The reference is the page centred nearest the current one: itself, unless an earlier page
    // shares its centre.
    const KavrelloFocusPage* reference = nullptr;
    // The strict comparison keeps the earliest page at the smallest distance. The current page
    // itself is at distance 0, so a reference is found.
    double nearest = std::numeric_limits<double>::infinity();
    for (const KavrelloFocusPage& candidate : pages) {
        const QPointF delta = candidate.frame.center() - origin;
        const double distance = std::hypot(delta.x(), delta.y());
        if (distance < nearest) {
            nearest = distance;
            reference = &candidate;
        }
    }
    const KavrelloFocusPage* best = nullptr;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const KavrelloFocusPage* candidate : candidates) {
        const double candidateScore = score(candidate->frame, reference->frame, origin, toward);
        // Strict again, so the earlier page wins a tie: from a full-height left half, the upper
        // and lower right quarters both score -0.5 and the upper one, listed first, is chosen.
        if (candidateScore < bestScore) {
            bestScore = candidateScore;
            best = candidate;
        }
    }
    return best->target;
}

} // namespace Kavrello
