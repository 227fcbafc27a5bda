/*
 * Keeps the search tab's state and turns typing and key presses into commands on the shared bus.
 * Every change works on a copy of the state and goes through setState, which publishes it if it
 * differs. Typing updates the state at once and restarts one timer, whose callback sends the
 * search. Opening a result selects it first and then sends its id, so listeners see the new
 * selection before the command goes out.
 */
#include "WorkspacePanel/Stores/SearchPanelStore.h"

#include "AppMessaging/MainThread.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace WorkspacePanel {

SearchPanelStore::SearchPanelStore(SearchPanelState state, std::shared_ptr<WorkspacePanelCommandBus> commandBus,
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, QObject* parent)
    : QObject(parent)
    , state_(std::move(state))
    , commandBus_(std::move(commandBus))
    , searchDelay_(timers->makeTimer())
{
    Q_ASSERT(commandBus_);
}

void SearchPanelStore::setState(SearchPanelState state)
{
    Q_ASSERT(AppMessaging::isMainThread());
    // Setting an equal state emits nothing, so a listener that writes the same state back does not
    // start a loop.
    if (state == state_)
        return;
    state_ = std::move(state);
    Q_EMIT stateChanged();
}

void SearchPanelStore::setQueryText(const QString& text, quint64 debounceNanoseconds)
{
    SearchPanelState typed = state_;
    typed.query.text = text;
    setState(std::move(typed));
    // The copy is taken afresh because the first publish runs listeners, and a change they made
    // would be lost if the earlier copy were reused.
    SearchPanelState unselected = state_;
    unselected.selectedResultID.reset();
    setState(std::move(unselected));

    // Whole milliseconds, rounded up so a delay never ends early.
    const quint64 milliseconds = std::min<quint64>((debounceNanoseconds + 999'999) / 1'000'000, std::numeric_limits<int>::max());
    // Starting the timer again drops the pending search; the store may be gone when it fires.
    searchDelay_->start(int(milliseconds), [store = QPointer<SearchPanelStore>(this)] {
        if (store)
            store->commandBus_->send(WorkspacePanelCommand::Search { store->state_.query });
    });
}

void SearchPanelStore::moveSelection(int delta)
{
    const QList<WorkspacePanelSearchResult>& results = state_.results;
    if (results.isEmpty())
        return;
    const auto selected = std::find_if(results.cbegin(), results.cend(),
        [&](const WorkspacePanelSearchResult& result) { return result.id == state_.selectedResultID; });
    qsizetype current = selected - results.cbegin();
    // With nothing selected, or a selected id no longer listed, the start lies just outside the
    // list. With 5 results, a delta of 1 goes from -1 to 0, the first, and a delta of -1 goes from
    // 5 to 4, the last.
    if (selected == results.cend())
        current = delta > 0 ? -1 : results.size();
    SearchPanelState moved = state_;
    moved.selectedResultID = results.at(std::clamp<qsizetype>(current + delta, 0, results.size() - 1)).id;
    setState(std::move(moved));
}

void SearchPanelStore::openSelectedResult()
{
    if (!state_.selectedResultID)
        return;
    const auto found = std::find_if(state_.results.cbegin(), state_.results.cend(),
        [&](const WorkspacePanelSearchResult& result) { return result.id == *state_.selectedResultID; });
    if (found == state_.results.cend())
        return;
    // Copied out because setState replaces the list that the iterator points into.
    const QString id = found->id;
    SearchPanelState selected = state_;
    selected.selectedResultID = id;
    setState(std::move(selected));
    commandBus_->send(WorkspacePanelCommand::OpenSearchResult { id });
}

void SearchPanelStore::openResult(const WorkspacePanelSearchResult& result)
{
    SearchPanelState selected = state_;
    selected.selectedResultID = result.id;
    setState(std::move(selected));
    commandBus_->send(WorkspacePanelCommand::OpenSearchResult { result.id });
}

} // namespace WorkspacePanel
