/*
 * Changes the window state of the editor area, repairs a damaged one, and turns it into JSON bytes
 * and back. The operations work on four parts that must agree: the layout tree, the map of groups,
 * the focused group and the groups' order of use. In a sound state each group in the map has one
 * leaf in the tree, and the focused group comes first in the order of use. decode does not repair
 * what it reads; that takes a separate call to repaired.
 */
#include "EditorDomain/EditorLayoutService.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace EditorDomain {

namespace {

    Q_LOGGING_CATEGORY(lcRestore, "tolva.session-persistence", QtWarningMsg)

    EditorGroupID newGroupID()
    {
        return EditorGroupID(QUuid::createUuid());
    }

    // Takes the id by value: erase shifts the elements, so a reference into the same vector could
    // change meaning before the insert.
    void prependUnique(std::vector<EditorGroupID>& ids, EditorGroupID id)
    {
        std::erase(ids, id);
        ids.insert(ids.begin(), id);
    }

    void leafOrder(const EditorLayout& layout, std::vector<EditorGroupID>& out)
    {
        if (const auto* id = layout.groupID()) {
            out.push_back(*id);
            return;
        }
        for (const EditorLayout& child : layout.splitNode()->children)
            leafOrder(child, out);
    }

    // A non-finite scroll offset has no JSON form; writing it would make the file unreadable.
    bool hasFiniteOffsets(const EditorWindowState& state)
    {
        return std::all_of(state.viewStates.cbegin(), state.viewStates.cend(),
            [](const EditorViewState& view) { return std::isfinite(view.scrollHorizontal) && std::isfinite(view.scrollVertical); });
    }

    // Brings a window state into the shape the service relies on. placed_ records the groups whose
    // leaf was kept. An object is good for one run, since run moves the state out.
    class Repairer {
    public:
        Repairer(EditorWindowState state, QStringList* repairs) : state_(std::move(state)), repairs_(repairs) { }

        EditorWindowState run()
        {
            // The order matters: repairLayout fills placed_, which dropGroupsWithoutLeaf needs.
            // Starting over comes after that drop, because the fresh group isn't in placed_ and
            // would be erased. Tabs, focus and order of use come last, when the set of groups is
            // final.
            rekeyGroups();
            repairLayout();
            dropGroupsWithoutLeaf();
            if (!state_.layout.firstGroupID())
                startOver();
            for (auto it = state_.groups.begin(); it != state_.groups.end(); ++it)
                repairTabs(it.value());
            repairFocus();
            repairGroupOrder();
            return std::move(state_);
        }

    private:
        void note(const QString& text)
        {
            qCWarning(lcRestore).noquote() << "editor window state repaired:" << text;
            if (repairs_)
                repairs_->append(text);
        }

        void rekeyGroups()
        {
            // The map key wins over the id stored inside the group, since leaves and the order of
            // use refer to the key.
            for (auto it = state_.groups.begin(); it != state_.groups.end(); ++it) {
                if (it.value().id != it.key().rawValue) {
                    note(QStringLiteral("group %1 carried the id %2").arg(it.key().description(), DomainCoding::encodeUuid(it.value().id)));
                    it.value().id = it.key().rawValue;
                }
            }
        }

        // Returns the subtree without leaves that name a missing group or repeat one already
        // placed; the first in display order stays. With groups A and C, split(A, split(B, C), A)
        // loses B and the second A, the inner split collapses to C, and split(A, C) remains.
        std::optional<EditorLayout> clean(const EditorLayout& node)
        {
            if (const auto* id = node.groupID()) {
                if (!state_.groups.contains(*id)) {
                    note(QStringLiteral("dropped a leaf naming the missing group %1").arg(id->description()));
                    return std::nullopt;
                }
                if (placed_.contains(*id)) {
                    note(QStringLiteral("dropped a second leaf of group %1").arg(id->description()));
                    return std::nullopt;
                }
                placed_.insert(*id);
                return node;
            }
            const auto& split = *node.splitNode();
            std::vector<EditorLayout> kept;
            for (const EditorLayout& child : split.children) {
                if (auto cleaned = clean(child))
                    kept.push_back(std::move(*cleaned));
            }
            if (kept.empty()) {
                note(QStringLiteral("dropped a split without groups"));
                return std::nullopt;
            }
            if (kept.size() == 1) {
                note(QStringLiteral("collapsed a split with one child"));
                return std::move(kept.front());
            }
            return EditorLayout::split(split.orientation, std::move(kept));
        }

        void repairLayout()
        {
            // When nothing survives, an empty split stands in. It has no leaf, so firstGroupID
            // finds none and run starts over.
            if (auto cleaned = clean(state_.layout))
                state_.layout = std::move(*cleaned);
            else
                state_.layout = EditorLayout::split(EditorSplitOrientation::horizontal, {});
        }

        void dropGroupsWithoutLeaf()
        {
            for (auto it = state_.groups.begin(); it != state_.groups.end();) {
                if (placed_.contains(it.key())) {
                    ++it;
                    continue;
                }
                note(QStringLiteral("dropped group %1, which no leaf shows").arg(it.key().description()));
                it = state_.groups.erase(it);
            }
        }

        void startOver()
        {
            const EditorGroupID id = newGroupID();
            note(QStringLiteral("the layout held no group; started over with group %1").arg(id.description()));
            state_.layout = EditorLayout::group(id);
            state_.groups.insert(id, EditorGroup { id.rawValue, {}, std::nullopt, {} });
        }

        void repairTabs(EditorGroup& group)
        {
            const QString name = DomainCoding::encodeUuid(group.id);
            std::vector<QUuid> order;
            // Entries for missing tabs and repeats go, then tabs not yet listed follow in strip
            // order. With tabs a, b, c, order x, b, b and active tab c, this gives b, a, c, and
            // moving the active tab to the front makes it c, b, a.
            for (const QUuid& id : group.mruTabIDs) {
                if (group.containsTab(id) && std::find(order.begin(), order.end(), id) == order.end())
                    order.push_back(id);
            }
            for (const EditorTab& tab : group.tabs) {
                if (std::find(order.begin(), order.end(), tab.id) == order.end())
                    order.push_back(tab.id);
            }
            // An unset active tab is left unset; one that names no tab falls back to the most
            // recent remaining tab, or to none in an empty group.
            if (group.activeTabID && !group.containsTab(*group.activeTabID)) {
                note(QStringLiteral("group %1: the active tab %2 is not in the group").arg(name, DomainCoding::encodeUuid(*group.activeTabID)));
                group.activeTabID = order.empty() ? std::nullopt : std::optional(order.front());
            }
            if (group.activeTabID) {
                std::erase(order, *group.activeTabID);
                order.insert(order.begin(), *group.activeTabID);
            }
            if (order != group.mruTabIDs) {
                note(QStringLiteral("group %1: rebuilt the tabs' order of use").arg(name));
                group.mruTabIDs = std::move(order);
            }
        }

        void repairFocus()
        {
            if (state_.focusedGroupID && state_.groups.contains(*state_.focusedGroupID))
                return;
            std::optional<EditorGroupID> next;
            for (const EditorGroupID& id : state_.mruGroupIDs) {
                if (state_.groups.contains(id)) {
                    next = id;
                    break;
                }
            }
            // The layout has at least one leaf by now, thanks to startOver, so next is set before
            // it is dereferenced.
            if (!next)
                next = state_.layout.firstGroupID();
            note(QStringLiteral("focus moved to group %1").arg(next->description()));
            state_.focusedGroupID = next;
        }

        void repairGroupOrder()
        {
            // Needs repairFocus to have run, since the focused group is dereferenced and put
            // first. With focus on B, order A, A and leaves A, B, C, the result is B, A, C.
            std::vector<EditorGroupID> order { *state_.focusedGroupID };
            for (const EditorGroupID& id : state_.mruGroupIDs) {
                if (state_.groups.contains(id) && std::find(order.begin(), order.end(), id) == order.end())
                    order.push_back(id);
            }
            std::vector<EditorGroupID> leaves;
            leafOrder(state_.layout, leaves);
            for (const EditorGroupID& id : leaves) {
                if (std::find(order.begin(), order.end(), id) == order.end())
                    order.push_back(id);
            }
            if (order != state_.mruGroupIDs) {
                note(QStringLiteral("rebuilt the groups' order of use"));
                state_.mruGroupIDs = std::move(order);
            }
        }

        EditorWindowState state_;
        QStringList* repairs_;
        QSet<EditorGroupID> placed_;
    };

} // namespace

// One empty group serves as the only leaf, the focus and the whole order of use, so the parts
// agree from the start.
EditorWindowState EditorLayoutService::makeInitialState()
{
    const EditorGroupID id = newGroupID();
    EditorWindowState state;
    state.layout = EditorLayout::group(id);
    state.groups.insert(id, EditorGroup { id.rawValue, {}, std::nullopt, {} });
    state.focusedGroupID = id;
    state.mruGroupIDs = { id };
    return state;
}

// Does nothing for an unknown id. openTab, split and moveTab end with it, so their group must be
// in the map before they call it.
void EditorLayoutService::focusGroup(EditorGroupID id, EditorWindowState& state) const
{
    if (!state.groups.contains(id))
        return;
    state.focusedGroupID = id;
    prependUnique(state.mruGroupIDs, id);
}

std::optional<EditorTab> EditorLayoutService::openTab(EditorTab tab, EditorGroupID groupID, EditorWindowState& state) const
{
    const auto it = state.groups.find(groupID);
    if (it == state.groups.end())
        return std::nullopt;
    EditorTab opened = groupService.open(tab, it.value());
    focusGroup(groupID, state);
    return opened;
}

std::optional<EditorGroupID> EditorLayoutService::split(EditorSplitOrientation orientation, EditorWindowState& state) const
{
    // The first leaf is used only when no group has focus; a focused id missing from the map gives
    // none instead.
    const std::optional<EditorGroupID> source = state.focusedGroupID ? state.focusedGroupID : state.layout.firstGroupID();
    if (!source || !state.groups.contains(*source))
        return std::nullopt;
    const EditorGroupID id = newGroupID();
    state.groups.insert(id, EditorGroup { id.rawValue, {}, std::nullopt, {} });
    // The source leaf becomes a split of itself and the new group, which lands to the right or
    // below. Splitting B in split(A, B) nests: split(A, split(B, new)). If no leaf names the
    // source, the group added above is taken out again.
    if (!state.layout.replaceGroup(*source, EditorLayout::split(orientation, { EditorLayout::group(*source), EditorLayout::group(id) }))) {
        state.groups.remove(id);
        return std::nullopt;
    }
    focusGroup(id, state);
    return id;
}

bool EditorLayoutService::moveTab(QUuid tabID, EditorGroupID sourceID, EditorGroupID targetID, std::optional<qint64> index,
    EditorWindowState& state) const
{
    if (sourceID == targetID || !state.groups.contains(sourceID) || !state.groups.contains(targetID))
        return false;
    EditorGroup source = state.groups.value(sourceID);
    const qsizetype from = source.indexOfTab(tabID);
    if (from < 0)
        return false;

    const EditorTab tab = source.tabs[static_cast<size_t>(from)];
    source.tabs.erase(source.tabs.begin() + from);
    std::erase(source.mruTabIDs, tabID);
    // A source that loses its active tab selects its most recently used remaining tab, or its
    // first one when the order of use offers none.
    if (source.activeTabID == tabID) {
        source.activeTabID.reset();
        for (const QUuid& id : source.mruTabIDs) {
            if (source.containsTab(id)) {
                source.activeTabID = id;
                break;
            }
        }
        if (!source.activeTabID && !source.tabs.empty())
            source.activeTabID = source.tabs.front().id;
    }

    EditorGroup target = state.groups.value(targetID);
    const qint64 count = static_cast<qint64>(target.tabs.size());
    // Without an index the tab goes to the end. With 3 tabs, index 9 becomes 3 and -1 becomes 0.
    const qint64 at = index ? std::clamp<qint64>(*index, 0, count) : count;
    target.tabs.insert(target.tabs.begin() + at, tab);
    target.activeTabID = tab.id;
    std::erase(target.mruTabIDs, tab.id);
    target.mruTabIDs.insert(target.mruTabIDs.begin(), tab.id);

    const bool sourceEmptied = source.tabs.empty();
    state.groups.insert(sourceID, std::move(source));
    state.groups.insert(targetID, std::move(target));
    // Must follow the write-back, because closeGroup refuses a group that still has tabs in the
    // state. It may also move the focus, so the target is focused afterwards.
    if (sourceEmptied)
        closeGroup(sourceID, state);
    focusGroup(targetID, state);
    return true;
}

bool EditorLayoutService::closeGroup(EditorGroupID id, EditorWindowState& state) const
{
    const auto it = state.groups.find(id);
    if (it == state.groups.end() || !it.value().tabs.empty())
        return false;
    state.groups.erase(it);

    auto reduced = state.layout.removingGroup(id);
    // The last leaf is gone: a fresh empty group replaces it, so the window is left with one
    // group.
    if (!reduced) {
        const EditorGroupID fresh = newGroupID();
        state.layout = EditorLayout::group(fresh);
        state.groups.insert(fresh, EditorGroup { fresh.rawValue, {}, std::nullopt, {} });
        state.focusedGroupID = fresh;
        state.mruGroupIDs = { fresh };
        return true;
    }
    state.layout = std::move(*reduced);

    // The closed group has left the map already, so the search through the order of use skips it.
    if (state.focusedGroupID == id) {
        std::optional<EditorGroupID> next;
        for (const EditorGroupID& candidate : state.mruGroupIDs) {
            if (state.groups.contains(candidate)) {
                next = candidate;
                break;
            }
        }
        if (!next)
            next = state.layout.firstGroupID();
        if (next)
            focusGroup(*next, state);
    }
    std::erase_if(state.mruGroupIDs, [&](const EditorGroupID& candidate) { return !state.groups.contains(candidate); });
    return true;
}

std::optional<QByteArray> EditorLayoutService::encode(const EditorWindowState& state)
{
    if (!hasFiniteOffsets(state))
        return std::nullopt;
    // Written straight from the values (keys in ascending order), as QJsonDocument would write them.
    DomainCoding::JsonWriter writer(DomainCoding::JsonWriter::Style::indented);
    qsizetype tabs = 0;
    for (const EditorGroup& group : state.groups)
        tabs += static_cast<qsizetype>(group.tabs.size());
    // An estimate from the counts: 2 groups, 3 tabs and 1 view state reserve 1024 + 1400 + 1500 +
    // 400 = 4324.
    writer.reserve(1024 + 700 * state.groups.size() + 500 * tabs + 400 * state.viewStates.size());
    writeJson(writer, state);
    return writer.take();
}

std::optional<EditorWindowState> EditorLayoutService::decode(const QByteArray& data)
{
    // The form this system writes is read straight from the text; anything else goes through
    // the full reader, which decides.
    if (auto state = EditorWindowState::fromJsonText(data))
        return state;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Text that isn't JSON, a top-level array and an object that fails to decode all end in none,
    // without the reason.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    auto state = EditorWindowState::fromJson(document.object(), {});
    if (!state)
        return std::nullopt;
    return std::move(*state);
}

EditorWindowState EditorLayoutService::repaired(const EditorWindowState& state, QStringList* repairs)
{
    // Repairer takes a copy, so the caller's state stays as it was. repairs may be null; the notes
    // then go to the log alone.
    return Repairer(state, repairs).run();
}

} // namespace EditorDomain
