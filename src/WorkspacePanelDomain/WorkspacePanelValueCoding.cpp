// The coded forms of the panel's values. Nothing stores them yet; they are fixed here so that
// they are the same wherever they come to be used.
#include "WorkspacePanelDomain/WorkspacePanelInlineEditState.h"
#include "WorkspacePanelDomain/WorkspacePanelItem.h"
#include "WorkspacePanelDomain/WorkspacePanelRootDescriptor.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchQuery.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchResult.h"
#include "WorkspacePanelDomain/WorkspacePanelSelectionState.h"

#include "DomainCoding/KeyedDecoder.h"
#include "DomainCoding/RawValues.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace WorkspacePanelDomain {

using DomainCoding::CodingPath;
using DomainCoding::Decoded;
using DomainCoding::DecodingError;
using DomainCoding::KeyedDecoder;

namespace {

// Turns a JSON string into a GitChangeStatus. It can fail in two ways: a value that decodeString
// rejects passes its error on, and a string that matches no raw value becomes a data-corrupted
// error that carries the coding path and the string itself. An unknown status therefore never
// falls back to a default.
Decoded<GitDomain::GitChangeStatus> decodeChangeStatus(const QJsonValue& value, const CodingPath& codingPath)
{
    auto text = DomainCoding::decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    if (auto status = GitDomain::fromRawValue<GitDomain::GitChangeStatus>(*text))
        return *status;
    return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(),
        QStringLiteral("Cannot initialize GitChangeStatus from invalid String value %1").arg(*text)));
}

// Keeps the order of the list it is given, so a caller that needs stable output has to sort first,
// as the selection state does.
QJsonArray idArray(const QList<WorkspacePanelItemID>& ids)
{
    return DomainCoding::encodeArray(ids, [](const WorkspacePanelItemID& id) { return id.toJson(); });
}

} // namespace

Decoded<WorkspacePanelItemID> WorkspacePanelItemID::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    auto text = DomainCoding::decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    return WorkspacePanelItemID { std::move(*text) };
}

QJsonObject WorkspacePanelRootDescriptor::toJson() const
{
    return { { u"id"_s, id.toJson() }, { u"url"_s, DomainCoding::encodeUrl(url) }, { u"displayName"_s, displayName } };
}

// The reads on the decoder return plain values rather than results, so a failed read shows only
// when finish is asked for the outcome. Until then root may hold placeholder members and must not
// be used. The members are set one by one, so url is taken as decoded, without the path clean-up
// done by the constructor that takes an id, a url and a name.
Decoded<WorkspacePanelRootDescriptor> WorkspacePanelRootDescriptor::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    WorkspacePanelRootDescriptor root;
    root.id = in.decode<WorkspacePanelItemID>(u"id", WorkspacePanelItemID::fromJson);
    root.url = in.url(u"url");
    root.displayName = in.string(u"displayName");
    return in.finish(std::move(root));
}

QJsonObject WorkspacePanelGitDecoration::toJson() const
{
    return { { u"badge"_s, badge }, { u"status"_s, GitDomain::toJson(status) }, { u"containsChanges"_s, containsChanges } };
}

Decoded<WorkspacePanelGitDecoration> WorkspacePanelGitDecoration::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    WorkspacePanelGitDecoration decoration;
    decoration.badge = in.string(u"badge");
    // The status goes through the helper above, so a bad one is reported with the decoder's path
    // for this key.
    decoration.status = in.decode<GitDomain::GitChangeStatus>(u"status", decodeChangeStatus);
    decoration.containsChanges = in.boolean(u"containsChanges");
    return in.finish(std::move(decoration));
}

// Writes the item with its whole subtree: each child is coded by this same method, so the
// recursion goes as deep as the tree.
QJsonObject WorkspacePanelItem::toJson() const
{
    QJsonObject object { { u"id"_s, id.toJson() }, { u"name"_s, name }, { u"kind"_s, rawValue(kind) },
        { u"children"_s, DomainCoding::encodeArray(children, [](const WorkspacePanelItem& child) { return child.toJson(); }) },
        { u"folderLoadState"_s, rawValue(folderLoadState) } };
    // The two optional parts are left out rather than written as null or as an empty string.
    // Reading mirrors this: a missing gitDecoration stays unset and a missing loadFailure becomes
    // an empty string.
    if (gitDecoration)
        object.insert(u"gitDecoration", gitDecoration->toJson());
    if (!loadFailure.isEmpty())
        object.insert(u"loadFailure", loadFailure);
    return object;
}

Decoded<WorkspacePanelItem> WorkspacePanelItem::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    WorkspacePanelItem item;
    item.id = in.decode<WorkspacePanelItemID>(u"id", WorkspacePanelItemID::fromJson);
    item.name = in.string(u"name");
    item.kind = in.decode<WorkspacePanelItemKind>(u"kind", DomainCoding::decodeRawValue<WorkspacePanelItemKind>);
    // Children are decoded by recursion, each with the path the decoder hands over, so an error
    // deep in the tree can tell where it arose.
    item.children = in.array<QList<WorkspacePanelItem>>(u"children", [](const QJsonValue& child, const CodingPath& path) {
        return WorkspacePanelItem::fromJson(child, path);
    });
    item.gitDecoration = in.decodeIfPresent<WorkspacePanelGitDecoration>(u"gitDecoration", [](const QJsonValue& decoration, const CodingPath& path) {
        return WorkspacePanelGitDecoration::fromJson(decoration, path);
    });
    item.folderLoadState = in.decode<WorkspacePanelFolderLoadState>(u"folderLoadState",
        DomainCoding::decodeRawValue<WorkspacePanelFolderLoadState>);
    // An absent message and an empty one mean the same thing, no failure text, so both end up as
    // an empty string and the item survives a round trip unchanged.
    item.loadFailure = in.optionalString(u"loadFailure").value_or(QString());
    return in.finish(std::move(item));
}

QJsonObject WorkspacePanelSelectionState::toJson() const
{
    // The set promises no order of its own. Sorting by raw value makes equal selections give equal
    // arrays: ids "b" and "a" are written as "a", "b" however they were added.
    QJsonObject object { { u"selectedIDs"_s, idArray(sortedIDs(selectedIDs)) } };
    if (editingID)
        object.insert(u"editingID", editingID->toJson());
    return object;
}

Decoded<WorkspacePanelSelectionState> WorkspacePanelSelectionState::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    const auto ids = in.array<QList<WorkspacePanelItemID>>(u"selectedIDs", [](const QJsonValue& id, const CodingPath& path) {
        return WorkspacePanelItemID::fromJson(id, path);
    });
    std::optional<WorkspacePanelItemID> editingID = in.decodeIfPresent<WorkspacePanelItemID>(u"editingID",
        [](const QJsonValue& id, const CodingPath& path) { return WorkspacePanelItemID::fromJson(id, path); });
    // Going from the list to a set drops the array's order and merges repeated ids, so "a", "b",
    // "a" gives a selection of two.
    WorkspacePanelSelectionState selection { WorkspacePanelItemIDSet(ids.cbegin(), ids.cend()), std::move(editingID) };
    return in.finish(std::move(selection));
}

// The mode is coded as an object with a single key that names the case, its values nested below.
// Renaming item "a" from "x" gives {"rename": {"item": "a", "originalName": "x"}}. The key names
// here and in fromJson have to stay the same.
QJsonObject WorkspacePanelInlineEditMode::toJson() const
{
    if (const auto* file = as<CreateFile>())
        return { { u"createFile"_s, QJsonObject { { u"parent"_s, file->parent.toJson() } } } };
    if (const auto* folder = as<CreateFolder>())
        return { { u"createFolder"_s, QJsonObject { { u"parent"_s, folder->parent.toJson() } } } };
    // With the two create cases ruled out, only Rename can be held. A further case added to the
    // variant needs its own branch above, or std::get throws std::bad_variant_access here.
    const auto& rename = std::get<Rename>(value);
    return { { u"rename"_s, QJsonObject { { u"item"_s, rename.item.toJson() }, { u"originalName"_s, rename.originalName } } } };
}

Decoded<WorkspacePanelInlineEditMode> WorkspacePanelInlineEditMode::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    // The index that comes back is the position in this list, and the switch below relies on it: 0
    // is createFile, 1 is createFolder and the default branch is rename. Reorder or extend the
    // list and the switch together.
    auto key = DomainCoding::decodeCaseKey(value, codingPath, { u"createFile", u"createFolder", u"rename" });
    if (!key)
        return std::unexpected(std::move(key.error()));
    // The case key becomes part of the path, so an error in the payload is placed below
    // "createFile", "createFolder" or "rename" and not at the mode itself.
    const CodingPath casePath(codingPath, key->key);
    KeyedDecoder in(key->payload, casePath);
    const auto id = [&in](QStringView name) { return in.decode<WorkspacePanelItemID>(name, WorkspacePanelItemID::fromJson); };
    switch (key->index) {
    case 0: {
        WorkspacePanelItemID parent = id(u"parent");
        return in.finish(WorkspacePanelInlineEditMode(CreateFile { std::move(parent) }));
    }
    case 1: {
        WorkspacePanelItemID parent = id(u"parent");
        return in.finish(WorkspacePanelInlineEditMode(CreateFolder { std::move(parent) }));
    }
    default: {
        WorkspacePanelItemID item = id(u"item");
        QString originalName = in.string(u"originalName");
        return in.finish(WorkspacePanelInlineEditMode(Rename { std::move(item), std::move(originalName) }));
    }
    }
}

QJsonObject WorkspacePanelInlineEditState::toJson() const
{
    return { { u"itemID"_s, itemID.toJson() }, { u"draftName"_s, draftName }, { u"mode"_s, mode.toJson() } };
}

Decoded<WorkspacePanelInlineEditState> WorkspacePanelInlineEditState::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    WorkspacePanelItemID itemID = in.decode<WorkspacePanelItemID>(u"itemID", WorkspacePanelItemID::fromJson);
    QString draftName = in.string(u"draftName");
    // A read has to return some value even when it fails, and there is no neutral edit mode to
    // return. The optional gives it an empty one, which is why the lambda wraps the decoded mode.
    std::optional<WorkspacePanelInlineEditMode> mode = in.decode<std::optional<WorkspacePanelInlineEditMode>>(u"mode",
        [](const QJsonValue& mode, const CodingPath& path) -> Decoded<std::optional<WorkspacePanelInlineEditMode>> {
            auto decoded = WorkspacePanelInlineEditMode::fromJson(mode, path);
            if (!decoded)
                return std::unexpected(std::move(decoded.error()));
            return std::move(*decoded);
        });
    // This check must come before the return: after a failed read mode may be empty, and
    // dereferencing it would be undefined. It stands in for finish, which would need the complete
    // state built beforehand.
    if (in.failed())
        return std::unexpected(in.error());
    return WorkspacePanelInlineEditState { std::move(itemID), std::move(draftName), std::move(*mode) };
}

QJsonObject WorkspacePanelSearchQuery::toJson() const
{
    return { { u"text"_s, text }, { u"isCaseSensitive"_s, isCaseSensitive } };
}

Decoded<WorkspacePanelSearchQuery> WorkspacePanelSearchQuery::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    WorkspacePanelSearchQuery query;
    query.text = in.string(u"text");
    query.isCaseSensitive = in.boolean(u"isCaseSensitive");
    return in.finish(std::move(query));
}

QJsonObject WorkspacePanelSearchResult::toJson() const
{
    return { { u"id"_s, id }, { u"path"_s, path }, { u"line"_s, line }, { u"preview"_s, preview } };
}

// The id is read back as it was written and not rebuilt from path and line, so a result keeps its
// identity across coding.
Decoded<WorkspacePanelSearchResult> WorkspacePanelSearchResult::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    WorkspacePanelSearchResult result;
    result.id = in.string(u"id");
    result.path = in.string(u"path");
    result.line = in.integer(u"line");
    result.preview = in.string(u"preview");
    return in.finish(std::move(result));
}

} // namespace WorkspacePanelDomain
