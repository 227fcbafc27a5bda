#include "EditorDomain/EditorWindowState.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace EditorDomain {

const EditorGroup* EditorWindowState::focusedGroup() const
{
    if (!focusedGroupID)
        return nullptr;
    const auto it = groups.constFind(*focusedGroupID);
    return it == groups.constEnd() ? nullptr : &*it;
}

QJsonValue toJson(const EditorViewState& state)
{
    return QJsonObject {
        { u"scrollHorizontal"_s, state.scrollHorizontal },
        { u"scrollVertical"_s, state.scrollVertical },
        { u"selection"_s, toJson(state.selection) },
    };
}

DomainCoding::Decoded<EditorViewState> EditorViewState::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorViewState state;
    state.selection = in.decode<EditorSelection>(u"selection", EditorSelection::fromJson);
    state.scrollHorizontal = in.number(u"scrollHorizontal");
    state.scrollVertical = in.number(u"scrollVertical");
    return in.finish(std::move(state));
}

QJsonValue toJson(const EditorWindowState& state)
{
    QJsonArray groups;
    for (const EditorGroup& group : state.groups)
        groups.append(QJsonObject { { u"group"_s, toJson(group) } });
    QJsonArray viewStates;
    for (auto it = state.viewStates.cbegin(); it != state.viewStates.cend(); ++it)
        viewStates.append(QJsonObject { { u"state"_s, toJson(it.value()) }, { u"url"_s, DomainCoding::encodeUrl(it.key()) } });
    QJsonObject json {
        { u"groups"_s, groups },
        { u"layout"_s, toJson(state.layout) },
        { u"mruGroupIDs"_s, DomainCoding::encodeArray(state.mruGroupIDs, [](const EditorGroupID& id) { return toJson(id); }) },
        { u"viewStates"_s, viewStates },
    };
    if (state.focusedGroupID)
        json.insert(u"focusedGroupID"_s, toJson(*state.focusedGroupID));
    return json;
}

namespace {

    struct ViewStateEntry {
        QUrl url;
        EditorViewState state;
    };

    DomainCoding::Decoded<EditorGroup> decodeGroupEntry(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
    {
        DomainCoding::KeyedDecoder in(value, codingPath);
        EditorGroup group = in.decode<EditorGroup>(u"group", EditorGroup::fromJson);
        return in.finish(std::move(group));
    }

    DomainCoding::Decoded<ViewStateEntry> decodeViewStateEntry(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
    {
        DomainCoding::KeyedDecoder in(value, codingPath);
        ViewStateEntry entry;
        entry.url = in.url(u"url");
        entry.state = in.decode<EditorViewState>(u"state", EditorViewState::fromJson);
        return in.finish(std::move(entry));
    }

} // namespace

DomainCoding::Decoded<EditorWindowState> EditorWindowState::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorWindowState state;
    state.layout = in.decode<EditorLayout>(u"layout", EditorLayout::fromJson);
    state.focusedGroupID = in.decodeIfPresent<EditorGroupID>(u"focusedGroupID", EditorGroupID::fromJson);
    state.mruGroupIDs = in.array<std::vector<EditorGroupID>>(u"mruGroupIDs", EditorGroupID::fromJson);
    // Of two entries for one group or one URL, the later wins.
    for (EditorGroup& group : in.array<std::vector<EditorGroup>>(u"groups", decodeGroupEntry)) {
        const EditorGroupID key(group.id);
        state.groups.insert(key, std::move(group));
    }
    for (ViewStateEntry& entry : in.array<std::vector<ViewStateEntry>>(u"viewStates", decodeViewStateEntry))
        state.viewStates.insert(entry.url, std::move(entry.state));
    return in.finish(std::move(state));
}

} // namespace EditorDomain
