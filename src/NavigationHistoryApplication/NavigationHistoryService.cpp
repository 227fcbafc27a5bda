/*
 * Works out how a history snapshot changes for each command. apply tests the command's cases one
 * after another and edits the caller's snapshot, moving places between the back list, the current
 * slot and the forward list. The branches that can lengthen a list call trim before they build the
 * event, so the lists are within the limits by then. retainLocations prunes the same kind of
 * snapshot by a predicate, and coalesces decides whether a visit overwrites the current place.
 */
#include "NavigationHistoryApplication/NavigationHistoryService.h"

#include <algorithm>

namespace NavigationHistoryApplication {

namespace {

using NavigationHistoryDomain::NavigationLocationID;
using NavigationHistoryDomain::NavigationSelection;
using C = NavigationHistoryCommand;
using E = NavigationHistoryEvent;

// Gives the first match only: the oldest one in a back list, the nearest one in a forward list, or
// -1 when there is none.
qsizetype indexOf(const QList<NavigationLocation>& locations, const NavigationLocationID& id)
{
    for (qsizetype i = 0; i < locations.size(); ++i) {
        if (locations[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

// Cuts each list at the end farthest from the current place: the front of the back list, the tail
// of the forward list. With a limit of 3, five back entries lose their first two.
void NavigationHistoryService::trim(NavigationHistorySnapshot& snapshot) const
{
    const qsizetype limit = qsizetype(policy_.maximumEntries);
    if (snapshot.backStack.size() > limit)
        snapshot.backStack.remove(0, snapshot.backStack.size() - limit);
    if (snapshot.forwardStack.size() > limit)
        snapshot.forwardStack.resize(limit);
}

bool NavigationHistoryService::coalesces(const NavigationLocation& current, const NavigationLocation& next) const
{
    if (current.target != next.target || current.kind != next.kind)
        return false;
    if (!current.selection && !next.selection)
        return true;
    if (!current.selection || !next.selection)
        return false;
    // A selection of another kind has no line here and so does not coalesce.
    const auto firstLine = [](const NavigationSelection& selection) -> std::optional<qint64> {
        if (const auto* text = selection.as<NavigationSelection::Text>())
            return text->line;
        if (const auto* range = selection.as<NavigationSelection::Range>())
            return range->startLine;
        return std::nullopt;
    };
    // Text against text or range against range only.
    if (current.selection->value.index() != next.selection->value.index())
        return false;
    const auto a = firstLine(*current.selection);
    const auto b = firstLine(*next.selection);
    if (!a || !b)
        return false;
    // The distance of two 64-bit lines fits an unsigned 64-bit value.
    const quint64 distance = quint64(std::max(*a, *b)) - quint64(std::min(*a, *b));
    // Lines -3 and 4 are 7 apart even though the unsigned subtraction wraps, so they coalesce when
    // the limit is 7 or more.
    return distance <= quint64(policy_.coalescingLineDistance);
}

std::optional<NavigationHistoryEvent> NavigationHistoryService::apply(const NavigationHistoryCommand& command,
    NavigationHistorySnapshot& snapshot) const
{
    if (const auto* visit = std::get_if<C::Visit>(&command.value)) {
        if (snapshot.current && coalesces(*snapshot.current, visit->location)) {
            snapshot.current = visit->location;
            return E::HistoryChanged { snapshot };
        }
        if (snapshot.current)
            snapshot.backStack.append(*snapshot.current);
        snapshot.current = visit->location;
        snapshot.forwardStack.clear();
        trim(snapshot);
        return E::HistoryChanged { snapshot };
    }
    if (const auto* replace = std::get_if<C::ReplaceCurrent>(&command.value)) {
        snapshot.current = replace->location;
        trim(snapshot);
        return E::CurrentChanged { snapshot.current };
    }
    if (const auto* jump = std::get_if<C::JumpTo>(&command.value)) {
        if (snapshot.current && snapshot.current->id == jump->id)
            return E::NavigationRequested { *snapshot.current };
        // Only the found entry leaves the list, and the ones jumped over stay in it. With back A,
        // B, C, current D and forward E, a jump to A gives back B, C, current A and forward D, E.
        if (const qsizetype back = indexOf(snapshot.backStack, jump->id); back >= 0) {
            NavigationLocation found = snapshot.backStack.takeAt(back);
            if (snapshot.current)
                snapshot.forwardStack.prepend(*snapshot.current);
            snapshot.current = found;
            trim(snapshot);
            return E::NavigationRequested { std::move(found) };
        }
        if (const qsizetype forward = indexOf(snapshot.forwardStack, jump->id); forward >= 0) {
            NavigationLocation found = snapshot.forwardStack.takeAt(forward);
            if (snapshot.current)
                snapshot.backStack.append(*snapshot.current);
            snapshot.current = found;
            trim(snapshot);
            return E::NavigationRequested { std::move(found) };
        }
        return std::nullopt;
    }
    if (std::holds_alternative<C::GoBack>(command.value)) {
        if (snapshot.backStack.isEmpty())
            return std::nullopt;
        NavigationLocation previous = snapshot.backStack.takeLast();
        if (snapshot.current)
            snapshot.forwardStack.prepend(*snapshot.current);
        // current takes a copy, because the event below moves from previous.
        snapshot.current = previous;
        trim(snapshot);
        return E::NavigationRequested { std::move(previous) };
    }
    if (std::holds_alternative<C::GoForward>(command.value)) {
        if (snapshot.forwardStack.isEmpty())
            return std::nullopt;
        NavigationLocation next = snapshot.forwardStack.takeFirst();
        if (snapshot.current)
            snapshot.backStack.append(*snapshot.current);
        snapshot.current = next;
        trim(snapshot);
        return E::NavigationRequested { std::move(next) };
    }
    if (std::holds_alternative<C::Clear>(command.value)) {
        snapshot = {};
        return E::HistoryChanged { snapshot };
    }
    // Reached by ClearForward, the one case left. A new command case needs its own branch above,
    // or it would clear the forward list here.
    snapshot.forwardStack.clear();
    return E::HistoryChanged { snapshot };
}

std::optional<NavigationHistoryEvent> NavigationHistoryService::retainLocations(const std::function<bool(const NavigationLocation&)>& keep,
    NavigationHistorySnapshot& snapshot) const
{
    const NavigationHistorySnapshot before = snapshot;
    const auto filtered = [&](const QList<NavigationLocation>& locations) {
        QList<NavigationLocation> kept;
        kept.reserve(locations.size());
        for (const NavigationLocation& location : locations) {
            if (keep(location))
                kept.append(location);
        }
        return kept;
    };
    // The back list is filtered before the current place is tested, so an entry that takes over as
    // current has already passed keep.
    snapshot.backStack = filtered(snapshot.backStack);
    snapshot.forwardStack = filtered(snapshot.forwardStack);
    if (snapshot.current && !keep(*snapshot.current)) {
        // With no back entry left, current becomes absent even if forward places remain.
        if (!snapshot.backStack.isEmpty())
            snapshot.current = snapshot.backStack.takeLast();
        else
            snapshot.current.reset();
    }
    if (snapshot == before)
        return std::nullopt;
    return E::HistoryChanged { snapshot };
}

} // namespace NavigationHistoryApplication
