/*
 * Builds a pane's menu as a list of plain values from what the caller says is possible. Fixed rows
 * come first, then the relocations, then the moves, picked from a constant table by membership in
 * the caller's set. No state is kept between calls.
 */
#include "Kavrello/Panes/TerminalPaneMenuEntry.h"

#include <array>

namespace Kavrello {

using TerminalDomain::TerminalMoveDirection;
using TerminalDomain::TerminalSplitAxis;

namespace {

struct MoveRow {
    TerminalMoveDirection direction;
    const char16_t* title;
    const char16_t* symbol;
};

// The menu's order, not the enumeration's.
constexpr std::array<MoveRow, 8> moveRows { {
    { TerminalMoveDirection::up, u"Move Up", u"arrow.up" },
    { TerminalMoveDirection::down, u"Move Down", u"arrow.down" },
    { TerminalMoveDirection::left, u"Move Left", u"arrow.left" },
    { TerminalMoveDirection::upLeft, u"Move Up-Left", u"arrow.up.left" },
    { TerminalMoveDirection::downLeft, u"Move Down-Left", u"arrow.down.left" },
    { TerminalMoveDirection::right, u"Move Right", u"arrow.right" },
    { TerminalMoveDirection::upRight, u"Move Up-Right", u"arrow.up.right" },
    { TerminalMoveDirection::downRight, u"Move Down-Right", u"arrow.down.right" },
} };

TerminalPaneMenuEntry entry(const QString& title, const QString& symbol, TerminalChromeAction action)
{
    return { false, title, symbol, std::move(action) };
}

} // namespace

QList<TerminalPaneMenuEntry> paneMenuEntries(const std::set<TerminalMoveDirection>& availableMoves, bool canMoveToNewTab)
{
    using A = TerminalChromeAction;
    // Split Right asks for the vertical axis and Split Down for the horizontal one: the axis
    // describes the line between the panes, not the side the new pane appears on.
    QList<TerminalPaneMenuEntry> entries {
        entry(QStringLiteral("Split Right"), QStringLiteral("rectangle.split.2x1"), { A::Split { TerminalSplitAxis::vertical } }),
        entry(QStringLiteral("Split Down"), QStringLiteral("rectangle.split.1x2"), { A::Split { TerminalSplitAxis::horizontal } }),
        entry(QStringLiteral("New Terminal"), QStringLiteral("plus"), { A::Plain::newTerminal }),
        TerminalPaneMenuEntry::separator(),
    };
    if (canMoveToNewTab)
        entries.append(entry(QStringLiteral("Move to New Tab"), QStringLiteral("plus.rectangle.on.rectangle"),
            { A::Relocate { TerminalRelocation::newTab } }));
    // Added unconditionally, so the separator above has a row below it even when a new tab is not
    // allowed.
    entries.append(
        entry(QStringLiteral("Move to New Window"), QStringLiteral("macwindow.badge.plus"), { A::Relocate { TerminalRelocation::newWindow } }));
    // The separator waits for the first available move, so an empty set leaves no stray line at
    // the end. With only right and left available, the rows added are separator, Move Left, Move
    // Right: the table decides the order, not the set.
    bool separated = false;
    for (const MoveRow& row : moveRows) {
        if (!availableMoves.contains(row.direction))
            continue;
        if (!separated) {
            entries.append(TerminalPaneMenuEntry::separator());
            separated = true;
        }
        entries.append(entry(QString::fromUtf16(row.title), QString::fromUtf16(row.symbol), { A::Move { row.direction } }));
    }
    return entries;
}

} // namespace Kavrello
