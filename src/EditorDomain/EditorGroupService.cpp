/*
 * Applies commands to one tab group and codes tabs and groups as JSON. `apply` hands a command to
 * the matching method, which changes the group in place. Activation goes through `select`, which
 * also moves the tab to the front of the most-recently-used list, and `close` picks the next
 * active tab from that list. Since `select` ignores ids of tabs not in the group, the methods
 * change the tabs first and then call `select` or `pruneMRU`. `EditorTabDragModel::targetIndex`
 * stands apart and turns a drag distance into a tab index.
 */
#include "EditorDomain/EditorGroupService.h"
#include "Common/Overloaded.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace EditorDomain {

namespace {

    // Keeps, in order, only ids of tabs still in the group.
    void pruneMRU(EditorGroup& group)
    {
        std::erase_if(group.mruTabIDs, [&](const QUuid& id) { return !group.containsTab(id); });
    }

using Common::Overloaded;

} // namespace

const EditorTab* EditorGroup::activeTab() const
{
    if (!activeTabID)
        return nullptr;
    const qsizetype index = indexOfTab(*activeTabID);
    // Points into `tabs`, so the result is good only until that vector changes.
    return index < 0 ? nullptr : &tabs[static_cast<size_t>(index)];
}

qsizetype EditorGroup::indexOfTab(const QUuid& tabID) const
{
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].id == tabID)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

QJsonValue toJson(const EditorTab& tab)
{
    return DomainCoding::writtenJsonValue(tab);
}

void writeJson(DomainCoding::JsonWriter& writer, const EditorTab& tab)
{
    // Keys go out in alphabetical order, here and in the group's writer; a new key belongs in its
    // sorted place.
    writer.beginObject();
    writer.key("bufferID"_L1);
    writer.url(tab.bufferID);
    writer.key("id"_L1);
    writer.uuid(tab.id);
    writer.key("isDirtySnapshot"_L1);
    writer.boolean(tab.isDirtySnapshot);
    writer.key("isPinned"_L1);
    writer.boolean(tab.isPinned);
    writer.key("isPreview"_L1);
    writer.boolean(tab.isPreview);
    writer.key("title"_L1);
    writer.string(tab.title);
    writer.endObject();
}

DomainCoding::Decoded<EditorTab> EditorTab::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorTab tab;
    tab.id = in.uuid(u"id");
    tab.bufferID = in.url(u"bufferID");
    tab.title = in.string(u"title");
    tab.isPinned = in.boolean(u"isPinned");
    tab.isPreview = in.boolean(u"isPreview");
    tab.isDirtySnapshot = in.boolean(u"isDirtySnapshot");
    return in.finish(std::move(tab));
}

QJsonValue toJson(const EditorGroup& group)
{
    return DomainCoding::writtenJsonValue(group);
}

void writeJson(DomainCoding::JsonWriter& writer, const EditorGroup& group)
{
    writer.beginObject();
    // Without an active tab the key is left out, and the decoder accordingly reads it with
    // `decodeIfPresent`.
    if (group.activeTabID) {
        writer.key("activeTabID"_L1);
        writer.uuid(*group.activeTabID);
    }
    writer.key("id"_L1);
    writer.uuid(group.id);
    writer.key("mruTabIDs"_L1);
    writer.beginArray();
    for (const QUuid& id : group.mruTabIDs)
        writer.uuid(id);
    writer.endArray();
    writer.key("tabs"_L1);
    writer.beginArray();
    for (const EditorTab& tab : group.tabs)
        writeJson(writer, tab);
    writer.endArray();
    writer.endObject();
}

DomainCoding::Decoded<EditorGroup> EditorGroup::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorGroup group;
    group.id = in.uuid(u"id");
    group.tabs = in.array<std::vector<EditorTab>>(u"tabs", EditorTab::fromJson);
    group.activeTabID = in.decodeIfPresent<QUuid>(u"activeTabID", DomainCoding::decodeUuid);
    group.mruTabIDs = in.array<std::vector<QUuid>>(u"mruTabIDs", DomainCoding::decodeUuid);
    return in.finish(std::move(group));
}

std::optional<EditorTab> EditorGroupService::apply(const EditorGroupCommand& command, EditorGroup& group) const
{
    using C = EditorGroupCommand;
    // `std::visit` needs one return type from all the lambdas, hence the spelled-out optional.
    // Only opening and closing one tab report a tab; the lists from `closeOthers` and
    // `closeToRight` are dropped here, so a caller who needs them must call those methods
    // directly.
    return std::visit(Overloaded {
                          [&](const C::Open& c) -> std::optional<EditorTab> { return open(c.tab, group); },
                          [&](const C::Select& c) -> std::optional<EditorTab> {
                              select(c.tabID, group);
                              return std::nullopt;
                          },
                          [&](const C::Close& c) { return close(c.tabID, group); },
                          [&](const C::Move& c) -> std::optional<EditorTab> {
                              move(c.tabID, c.to, group);
                              return std::nullopt;
                          },
                          [&](const C::MoveToGroup&) -> std::optional<EditorTab> { return std::nullopt; },
                          [&](const C::CloseOthers& c) -> std::optional<EditorTab> {
                              closeOthers(c.tabID, group);
                              return std::nullopt;
                          },
                          [&](const C::CloseToRight& c) -> std::optional<EditorTab> {
                              closeToRight(c.tabID, group);
                              return std::nullopt;
                          },
                      },
        command.value);
}

EditorTab EditorGroupService::open(EditorTab tab, EditorGroup& group) const
{
    // A buffer has one tab per group: if it is already open, that tab is activated and returned,
    // and the one passed in is discarded along with its id and title.
    for (const EditorTab& existing : group.tabs) {
        if (existing.bufferID == tab.bufferID) {
            const EditorTab found = existing;
            select(found.id, group);
            return found;
        }
    }
    group.tabs.push_back(tab);
    select(tab.id, group);
    return tab;
}

void EditorGroupService::select(std::optional<QUuid> tabID, EditorGroup& group) const
{
    // Clearing the selection keeps the usage order of the remaining tabs.
    if (!tabID) {
        group.activeTabID.reset();
        pruneMRU(group);
        return;
    }
    if (!group.containsTab(*tabID))
        return;
    group.activeTabID = *tabID;
    // Erasing before inserting moves the id without duplicating it: selecting C in [A, B, C] gives
    // [C, A, B].
    std::erase(group.mruTabIDs, *tabID);
    group.mruTabIDs.insert(group.mruTabIDs.begin(), *tabID);
    pruneMRU(group);
}

std::optional<EditorTab> EditorGroupService::close(QUuid tabID, EditorGroup& group) const
{
    const qsizetype index = group.indexOfTab(tabID);
    if (index < 0)
        return std::nullopt;
    // Copied out first, because the erase destroys the element.
    EditorTab closed = group.tabs[static_cast<size_t>(index)];
    group.tabs.erase(group.tabs.begin() + index);
    std::erase(group.mruTabIDs, tabID);

    // Closing a background tab leaves the active one alone.
    if (group.activeTabID != tabID) {
        pruneMRU(group);
        return closed;
    }
    // The successor is the most recently used tab still present, else the one that slid into the
    // closed tab's index, else the last. With no usage history, closing B in A B C activates C,
    // and closing C activates B. After the only tab is closed, `next` stays empty and `select`
    // clears the active id.
    std::optional<QUuid> next;
    for (const QUuid& id : group.mruTabIDs) {
        if (group.containsTab(id)) {
            next = id;
            break;
        }
    }
    if (!next && index < static_cast<qsizetype>(group.tabs.size()))
        next = group.tabs[static_cast<size_t>(index)].id;
    if (!next && !group.tabs.empty())
        next = group.tabs.back().id;
    select(next, group);
    return closed;
}

void EditorGroupService::move(QUuid tabID, qint64 to, EditorGroup& group) const
{
    const qsizetype from = group.indexOfTab(tabID);
    if (from < 0)
        return;
    const qint64 last = static_cast<qint64>(group.tabs.size()) - 1;
    // The tab was found, so `last` is at least 0 and the bounds are valid.
    const qint64 destination = std::clamp<qint64>(to, 0, last);
    if (destination == from)
        return;
    EditorTab tab = std::move(group.tabs[static_cast<size_t>(from)]);
    group.tabs.erase(group.tabs.begin() + from);
    // `destination` is the index in the finished order, so it needs no correction for the removal:
    // moving A to 2 in A B C D gives B C A D. The active id and the usage order refer to ids and
    // stay as they are.
    group.tabs.insert(group.tabs.begin() + destination, std::move(tab));
}

std::vector<EditorTab> EditorGroupService::closeOthers(QUuid tabID, EditorGroup& group) const
{
    const qsizetype index = group.indexOfTab(tabID);
    if (index < 0)
        return {};
    std::vector<EditorTab> removed;
    for (qsizetype i = 0; i < static_cast<qsizetype>(group.tabs.size()); ++i) {
        if (i != index)
            removed.push_back(group.tabs[static_cast<size_t>(i)]);
    }
    // The list copies the kept tab before the assignment replaces the vector. `select` then
    // activates it, even if another tab was active, and drops the removed ids from the usage
    // order.
    group.tabs = { group.tabs[static_cast<size_t>(index)] };
    select(tabID, group);
    return removed;
}

std::vector<EditorTab> EditorGroupService::closeToRight(QUuid tabID, EditorGroup& group) const
{
    const qsizetype index = group.indexOfTab(tabID);
    if (index < 0)
        return {};
    // Starts one past the named tab; for the rightmost tab the range is empty and nothing is
    // removed.
    std::vector<EditorTab> removed(group.tabs.begin() + index + 1, group.tabs.end());
    group.tabs.erase(group.tabs.begin() + index + 1, group.tabs.end());
    pruneMRU(group);
    // A surviving active tab stays active. Otherwise the named tab takes over, not the most
    // recently used one as in `close`.
    if (!group.activeTabID || !group.containsTab(*group.activeTabID))
        select(tabID, group);
    return removed;
}

qint64 EditorTabDragModel::targetIndex(qint64 currentIndex, qint64 tabCount, double translation, double tabWidth)
{
    if (tabCount <= 0)
        return 0;
    // A width of at least 1 prevents division by zero, and a negative width from reversing the
    // direction.
    const double width = std::max(tabWidth, 1.0);
    const double steps = translation / width;
    const qint64 last = tabCount - 1;
    // A drag of no finite length moves nowhere; an endless one goes to the end it points to.
    if (std::isnan(steps))
        return std::clamp<qint64>(currentIndex, 0, last);
    if (std::isinf(steps))
        return steps > 0 ? last : 0;
    // Summing and comparing as doubles keeps a huge drag from overflowing the integer conversion.
    // From index 1 of 5 tabs 100 wide, a drag of 250 is 2.5 steps, rounded to 3, and lands on 4; a
    // drag of -250 gives -2 and ends at 0.
    const double target = static_cast<double>(currentIndex) + std::round(steps); // halves away from zero
    if (target < 0)
        return 0;
    if (target > static_cast<double>(last))
        return last;
    return static_cast<qint64>(target);
}

} // namespace EditorDomain
