/*
 * Saves and restores a workspace's editor area as JSON. One writer streams the persisted form, and
 * two readers take it back: fromJson walks a parsed QJsonValue through KeyedDecoder, while
 * fromJsonText pulls values directly from the text with the small read overloads in the second
 * unnamed namespace. The direct reader answers only yes or no, and on the first no the whole
 * attempt is dropped, so a half-filled value never leaves it. A change to the persisted form has
 * to be made in the writer and in both readers, or they stop agreeing.
 */
#include "EditorDomain/EditorWindowState.h"

#include "DomainCoding/JsonReader.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace EditorDomain {

// The pointer leads into the groups map, so it must not be kept across a change to that map or
// beyond the life of the state.
const EditorGroup* EditorWindowState::focusedGroup() const
{
    if (!focusedGroupID)
        return nullptr;
    const auto it = groups.constFind(*focusedGroupID);
    return it == groups.constEnd() ? nullptr : &*it;
}

QJsonValue toJson(const EditorViewState& state)
{
    return DomainCoding::writtenJsonValue(state);
}

// Keys go out in alphabetical order, the order in which the direct reader further down lists them.
void writeJson(DomainCoding::JsonWriter& writer, const EditorViewState& state)
{
    writer.beginObject();
    writer.key("scrollHorizontal"_L1);
    writer.number(state.scrollHorizontal);
    writer.key("scrollVertical"_L1);
    writer.number(state.scrollVertical);
    writer.key("selection"_L1);
    writeJson(writer, state.selection);
    writer.endObject();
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
    return DomainCoding::writtenJsonValue(state);
}

void writeJson(DomainCoding::JsonWriter& writer, const EditorWindowState& state)
{
    writer.beginObject();
    // No focus means no key at all, not a null. Both readers treat the key as optional.
    if (state.focusedGroupID) {
        writer.key("focusedGroupID"_L1);
        writeJson(writer, *state.focusedGroupID);
    }
    writer.key("groups"_L1);
    writer.beginArray();
    // The map's key is not written, since the group carries its own id. Readers rebuild the key
    // from that id, so an entry stored under a different key would come back under the group's id.
    for (const EditorGroup& group : state.groups) {
        writer.beginObject();
        writer.key("group"_L1);
        writeJson(writer, group);
        writer.endObject();
    }
    writer.endArray();
    writer.key("layout"_L1);
    writeJson(writer, state.layout);
    writer.key("mruGroupIDs"_L1);
    writer.beginArray();
    for (const EditorGroupID& id : state.mruGroupIDs)
        writeJson(writer, id);
    writer.endArray();
    writer.key("viewStates"_L1);
    writer.beginArray();
    // QMap iterates in ascending key order, so the same state gives the same text whatever order
    // its entries were added in.
    for (auto it = state.viewStates.cbegin(); it != state.viewStates.cend(); ++it) {
        writer.beginObject();
        writer.key("state"_L1);
        writeJson(writer, it.value());
        writer.key("url"_L1);
        writer.url(it.key());
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
}

namespace {

    struct ViewStateEntry {
        QUrl url;
        EditorViewState state;
    };

    // Unwraps one {"group": …} object of the groups array, with a decoder of its own so that the
    // entry has its own coding path.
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
    // Of two entries for one group or one URL, the later wins. Entries come in key order as
    // written, so the end is the place to insert.
    for (EditorGroup& group : in.array<std::vector<EditorGroup>>(u"groups", decodeGroupEntry)) {
        // The key is built before the group is handed over with std::move, so it does not depend
        // on the order in which the arguments of insert are evaluated.
        const EditorGroupID key(group.id);
        state.groups.insert(state.groups.cend(), key, std::move(group));
    }
    for (ViewStateEntry& entry : in.array<std::vector<ViewStateEntry>>(u"viewStates", decodeViewStateEntry))
        state.viewStates.insert(state.viewStates.cend(), entry.url, std::move(entry.state));
    return in.finish(std::move(state));
}

namespace {

    using DomainCoding::JsonReader;

    // The pattern of the read overloads: the callback gets the key's index in the list, and seen
    // collects one bit per key met, bit 0 for the first. Here 0b11 means both keys came; an object
    // with only "location" leaves 0b10 and is refused. The comparison must stand to the right of
    // &&, because seen is filled by the call on the left.
    bool read(JsonReader& in, EditorSelection& selection)
    {
        unsigned seen = 0;
        return in.object({ "length", "location" }, seen, [&](unsigned key) { return in.integer(key == 0 ? selection.length : selection.location); })
            && seen == 0b11;
    }

    bool read(JsonReader& in, EditorViewState& state)
    {
        unsigned seen = 0;
        return in.object({ "scrollHorizontal", "scrollVertical", "selection" }, seen,
                   [&](unsigned key) {
                       // The case numbers are positions in the key list above, and the mask below
                       // has one bit for each. A new key changes list, cases and mask together.
                       switch (key) {
                       case 0:
                           return in.number(state.scrollHorizontal);
                       case 1:
                           return in.number(state.scrollVertical);
                       default:
                           return read(in, state.selection);
                       }
                   })
            && seen == 0b111;
    }

    bool read(JsonReader& in, EditorGroupID& id)
    {
        unsigned seen = 0;
        return in.object({ "rawValue" }, seen, [&](unsigned) { return in.uuid(id.rawValue); }) && seen == 1;
    }

    // A layout node is an object with a single key naming its case. A leaf looks like
    // {"group":{"_0":{"rawValue":…}}}; a split holds its children and an orientation, and each
    // child is read by this same function.
    bool read(JsonReader& in, EditorLayout& layout)
    {
        // Bit 0 stands for a group and bit 1 for a split, so an empty object leaves 0 and one with
        // both keys 0b11, and neither passes the test at the end. The inner object counts its keys
        // separately.
        unsigned seen = 0;
        const bool ok = in.object({ "group", "split" }, seen, [&](unsigned key) {
            unsigned inner = 0;
            if (key == 0) {
                EditorGroupID id;
                if (!in.object({ "_0" }, inner, [&](unsigned) { return read(in, id); }) || inner != 1)
                    return false;
                layout = EditorLayout::group(id);
                return true;
            }
            EditorLayout::Split split;
            const bool splitRead = in.object({ "children", "orientation" }, inner, [&](unsigned member) {
                if (member == 1) {
                    QString raw;
                    if (!in.string(raw))
                        return false;
                    // An orientation string outside the enum's raw values fails the read instead
                    // of leaving the default in place.
                    const auto orientation = DomainCoding::fromRawValue<EditorSplitOrientation>(raw);
                    if (orientation)
                        split.orientation = *orientation;
                    return orientation.has_value();
                }
                if (!in.beginArray())
                    return false;
                while (in.nextElement()) {
                    // The child is appended first and filled in place. The reference stays valid
                    // during the nested call, as that call adds only to the child's own list.
                    if (!read(in, split.children.emplace_back()))
                        return false;
                }
                // The loop stops at the end of the array and on an error alike; failed() tells the
                // two apart.
                return !in.failed();
            });
            if (!splitRead || inner != 0b11)
                return false;
            layout.node = std::move(split);
            return true;
        });
        // Exactly one case key.
        return ok && (seen == 0b01 || seen == 0b10);
    }

    bool read(JsonReader& in, EditorTab& tab)
    {
        unsigned seen = 0;
        return in.object({ "bufferID", "id", "isDirtySnapshot", "isPinned", "isPreview", "title" }, seen,
                   [&](unsigned key) {
                       switch (key) {
                       case 0: {
                           QString text;
                           if (!in.string(text))
                               return false;
                           auto url = DomainCoding::urlFromString(text);
                           if (url)
                               tab.bufferID = std::move(*url);
                           // Moving the URL out leaves the optional engaged, so has_value() still
                           // reports whether the text was accepted as a URL.
                           return url.has_value();
                       }
                       case 1:
                           return in.uuid(tab.id);
                       case 2:
                           return in.boolean(tab.isDirtySnapshot);
                       case 3:
                           return in.boolean(tab.isPinned);
                       case 4:
                           return in.boolean(tab.isPreview);
                       default:
                           return in.string(tab.title);
                       }
                   })
            && seen == 0b111111;
    }

    // Elements of an array, each read into a new value at the back.
    template <typename Container, typename Read>
    bool readArray(JsonReader& in, Container& values, Read&& readOne)
    {
        if (!in.beginArray())
            return false;
        while (in.nextElement()) {
            if (!readOne(values.emplace_back()))
                return false;
        }
        return !in.failed();
    }

    bool read(JsonReader& in, EditorGroup& group)
    {
        unsigned seen = 0;
        return in.object({ "activeTabID", "id", "mruTabIDs", "tabs" }, seen,
                   [&](unsigned key) {
                       switch (key) {
                       case 0:
                           // The optional is engaged before its id is read. This does no harm on
                           // failure, since the false result makes the caller drop the group.
                           return in.uuid(group.activeTabID.emplace());
                       case 1:
                           return in.uuid(group.id);
                       case 2:
                           return readArray(in, group.mruTabIDs, [&](QUuid& id) { return in.uuid(id); });
                       default:
                           return readArray(in, group.tabs, [&](EditorTab& tab) { return read(in, tab); });
                       }
                   })
            && (seen & 0b1110) == 0b1110;
    }

} // namespace

std::optional<EditorWindowState> EditorWindowState::fromJsonText(QByteArrayView text)
{
    JsonReader in(text);
    EditorWindowState state;
    unsigned seen = 0;
    const bool ok = in.object({ "focusedGroupID", "groups", "layout", "mruGroupIDs", "viewStates" }, seen, [&](unsigned key) {
        switch (key) {
        case 0:
            return EditorDomain::read(in, state.focusedGroupID.emplace());
        case 1: {
            if (!in.beginArray())
                return false;
            while (in.nextElement()) {
                // A new group for each entry, so nothing such as an active tab carries over from
                // the entry before. The values go into a map, which is why readArray is not used.
                EditorGroup group;
                unsigned entry = 0;
                if (!in.object({ "group" }, entry, [&](unsigned) { return EditorDomain::read(in, group); }) || entry != 1)
                    return false;
                const EditorGroupID id(group.id);
                state.groups.insert(state.groups.cend(), id, std::move(group));
            }
            return !in.failed();
        }
        case 2:
            return EditorDomain::read(in, state.layout);
        case 3:
            return readArray(in, state.mruGroupIDs, [&](EditorGroupID& id) { return EditorDomain::read(in, id); });
        default: {
            if (!in.beginArray())
                return false;
            while (in.nextElement()) {
                // "state" is written ahead of "url", so the view is held here until the key it
                // belongs under is known.
                EditorViewState view;
                std::optional<QUrl> url;
                unsigned entry = 0;
                const bool entryRead = in.object({ "state", "url" }, entry, [&](unsigned member) {
                    if (member == 0)
                        return EditorDomain::read(in, view);
                    QString raw;
                    if (!in.string(raw))
                        return false;
                    url = DomainCoding::urlFromString(raw);
                    return url.has_value();
                });
                if (!entryRead || entry != 0b11)
                    return false;
                // The mask check above guarantees that url holds a value here. The end position is
                // only a hint to QMap: an entry out of order still lands in its sorted place.
                state.viewStates.insert(state.viewStates.cend(), *url, view);
            }
            return !in.failed();
        }
        }
    });
    // The mask leaves out bit 0, the optional focus. A text without "layout" gives 0b11011, which
    // masks to 0b11010 and is refused. atEnd() also turns down text that goes on after the closing
    // brace.
    if (!ok || (seen & 0b11110) != 0b11110 || !in.atEnd())
        return std::nullopt;
    return state;
}

} // namespace EditorDomain
