/*
 * Applies one layout command at a time to a state owned by the caller. `apply` visits the command
 * with a short-lived `Apply`, whose overloads edit three things that must agree: the pane records,
 * the split tree and the focused identifier. Adding to an existing tree goes through column form
 * and ends in `addFocused`. A command that names an unknown pane, or a move that is not possible,
 * leaves the state as it was.
 */
#include "TerminalDomain/TerminalLayoutService.h"

#include "TerminalDomain/StandardizedUrl.h"
#include "TerminalDomain/TerminalGrid.h"

#include <QDir>

namespace TerminalDomain {

using Command = TerminalLayoutCommand;

// The overload set for `std::visit`: a new command alternative needs an overload here, or the
// visit does not compile.
struct TerminalLayoutService::Apply {
    const TerminalLayoutService& service;
    TerminalLayoutState& state;

    // A record for a new pane: "Terminal" for an area's first, then "Terminal N" for the Nth.
    TerminalPane makePane(const QUrl& cwdURL) const
    {
        // The number counts the records present now, so it must be taken before the new one is
        // inserted: with two records the title is `Terminal 3`. Titles can repeat after panes are
        // closed; the identifier tells panes apart.
        const qsizetype count = state.panes.size();
        TerminalPaneID id = service.idGenerator_->makePaneID();
        QString title = count == 0 ? QStringLiteral("Terminal") : QStringLiteral("Terminal %1").arg(count + 1);
        return TerminalPane(std::move(id), std::move(title), cwdURL);
    }

    // The focused pane's record and place, when the focus names a pane of the tree.
    std::optional<std::pair<TerminalGrid::Columns, TerminalGrid::Position>> focusedPlace() const
    {
        if (!state.focusedPaneID || !state.panes.contains(*state.focusedPaneID) || !state.root)
            return std::nullopt;
        TerminalGrid::Columns columns = TerminalGrid::columns(*state.root);
        const auto at = TerminalGrid::position(*state.focusedPaneID, columns);
        if (!at)
            return std::nullopt;
        return std::pair { std::move(columns), *at };
    }

    void addFocused(TerminalPane pane, const TerminalGrid::Columns& columns)
    {
        // Copied first, since `pane` is moved from on the next line and the focus still needs the
        // identifier. `columns` must already hold it.
        TerminalPaneID id = pane.id;
        state.panes.insert(id, std::move(pane));
        state.root = TerminalGrid::node(columns);
        state.focusedPaneID = std::move(id);
    }

    void operator()(const Command::OpenTerminal& c)
    {
        TerminalPane pane = makePane(c.cwdURL);
        if (!state.root) {
            state.root = TerminalLayoutNode::pane(pane.id);
            state.panes.insert(pane.id, pane);
            state.focusedPaneID = pane.id;
            return;
        }
        auto place = focusedPlace();
        TerminalGrid::Columns columns = place ? std::move(place->first) : TerminalGrid::columns(*state.root);
        // Focus in column 0 of [a], [b] puts the new pane between them, at index 1; without a
        // usable focus it goes to the far right.
        const qsizetype index = place ? place->second.column + 1 : columns.size();
        columns.insert(index, TerminalGrid::Column { pane.id });
        addFocused(std::move(pane), columns);
    }

    void operator()(const Command::SplitFocusedPane& c)
    {
        auto place = focusedPlace();
        if (!place)
            return (*this)(Command::OpenTerminal { service.homeDirectory_ });
        auto& [columns, at] = *place;
        TerminalPane pane = makePane(state.panes.value(*state.focusedPaneID).cwdURL);
        // When a has the focus in [a, b], a horizontal split gives [a, n, b] and a vertical one
        // gives [a, b], [n], beside the whole column.
        if (c.axis == TerminalSplitAxis::horizontal)
            columns[at.column].insert(at.row + 1, pane.id);
        else
            columns.insert(at.column + 1, TerminalGrid::Column { pane.id });
        addFocused(std::move(pane), columns);
    }

    void operator()(const Command::MoveFocusedPane& c)
    {
        if (!state.focusedPaneID || !state.panes.contains(*state.focusedPaneID) || !state.root)
            return;
        // Focus needs no change, as it names the pane and not its place.
        if (auto moved = TerminalGrid::moving(*state.focusedPaneID, c.direction, *state.root))
            state.root = std::move(moved);
    }

    void operator()(const Command::FocusPane& c)
    {
        if (state.panes.contains(c.id))
            state.focusedPaneID = c.id;
    }

    void operator()(const Command::ClosePane& c)
    {
        if (!state.panes.remove(c.id))
            return;
        if (state.root)
            state.root = state.root->removing(c.id);
        if (!state.focusedPaneID)
            return;
        // Focus on a surviving pane stays; otherwise it goes to the first leaf, or to none once
        // the tree is empty.
        if (*state.focusedPaneID == c.id || !state.panes.contains(*state.focusedPaneID)) {
            state.focusedPaneID = state.root ? std::optional(state.root->firstPaneID()) : std::nullopt;
        }
    }

    void operator()(const Command::UpdatePaneWorkingDirectory& c)
    {
        const auto record = state.panes.find(c.id);
        if (record != state.panes.end())
            record->cwdURL = standardizedUrl(c.cwdURL);
    }

    void operator()(const Command::UpdatePaneTitle& c)
    {
        const QString title = c.title.trimmed();
        if (title.isEmpty())
            return;
        const auto record = state.panes.find(c.id);
        if (record != state.panes.end() && record->title != title)
            record->title = title;
    }
};

// `idGenerator` must not be null, as `makePane` calls it without a check.
TerminalLayoutService::TerminalLayoutService(std::shared_ptr<TerminalPaneIDGenerating> idGenerator, QUrl homeDirectory)
    : idGenerator_(std::move(idGenerator))
    , homeDirectory_(std::move(homeDirectory))
{
}

void TerminalLayoutService::apply(const TerminalLayoutCommand& command, TerminalLayoutState& state) const
{
    std::visit(Apply { *this, state }, command.value);
}

QUrl TerminalLayoutService::currentUserHomeDirectory()
{
    QString home = QDir::homePath();
    // Without the final slash, resolving `x` against `/home/u` would give `/home/x`, as the last
    // segment would count as a file.
    if (!home.endsWith(u'/'))
        home += u'/';
    return QUrl::fromLocalFile(home);
}

} // namespace TerminalDomain
