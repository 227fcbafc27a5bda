/*
 * Converts nodes, search queries and search results to JSON and back, and holds the node
 * constructor and the text of system errors. Each `fromJson` opens a KeyedDecoder on the value,
 * reads its keys into a default-constructed object and leaves through `finish`, which yields the
 * Decoded answer. Keys are spelled out separately in both directions, so a change to one side must
 * be made in the other too.
 */
#include "DomainCoding/KeyedDecoder.h"
#include "FileSystemDomain/FileSystemNode.h"
#include "FileSystemDomain/FileSystemPlatformError.h"
#include "FileSystemDomain/FileSystemSearchQuery.h"
#include "FileSystemDomain/FileSystemSearchResult.h"

#include <QJsonArray>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace FileSystemDomain {

// The default depends on `kind` alone: a folder passed with children but no state still starts
// notLoaded, so a caller that has listed it must pass loaded.
FileSystemNode::FileSystemNode(FileSystemNodeID id, QString name, FileSystemNodeKind kind, std::vector<FileSystemNode> children,
    std::optional<FileSystemFolderLoadState> folderLoadState)
    : id(std::move(id))
    , name(std::move(name))
    , kind(kind)
    , children(std::move(children))
    , folderLoadState(folderLoadState.value_or(
          kind == FileSystemNodeKind::folder ? FileSystemFolderLoadState::notLoaded : FileSystemFolderLoadState::loaded))
{
}

// Writes the whole subtree by recursion, keeping the children's order; a node without children
// gets an empty array.
QJsonObject FileSystemNode::toJson() const
{
    QJsonArray childArray;
    for (const FileSystemNode& child : children)
        childArray.append(child.toJson());
    return { { u"id"_s, id.rawValue }, { u"name"_s, name }, { u"kind"_s, DomainCoding::rawValue(kind) },
        { u"children"_s, childArray }, { u"folderLoadState"_s, DomainCoding::rawValue(folderLoadState) } };
}

DomainCoding::Decoded<FileSystemNode> FileSystemNode::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    FileSystemNode node;
    node.id.rawValue = in.string(u"id");
    node.name = in.string(u"name");
    node.kind = in.decode<FileSystemNodeKind>(u"kind", DomainCoding::decodeRawValue<FileSystemNodeKind>);
    // Each element is decoded by this same function, so nesting follows the depth of the JSON.
    node.children = in.array<std::vector<FileSystemNode>>(u"children", &FileSystemNode::fromJson);
    // Taken from the JSON as written; the constructor's rule for a missing state plays no part
    // here.
    node.folderLoadState = in.decode<FileSystemFolderLoadState>(u"folderLoadState",
        DomainCoding::decodeRawValue<FileSystemFolderLoadState>);
    return in.finish(std::move(node));
}

QJsonObject FileSystemSearchQuery::toJson() const
{
    return { { u"text"_s, text }, { u"isCaseSensitive"_s, isCaseSensitive } };
}

DomainCoding::Decoded<FileSystemSearchQuery> FileSystemSearchQuery::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    FileSystemSearchQuery query;
    query.text = in.string(u"text");
    query.isCaseSensitive = in.boolean(u"isCaseSensitive");
    return in.finish(std::move(query));
}

QJsonObject FileSystemSearchResult::toJson() const
{
    return { { u"id"_s, id }, { u"path"_s, path }, { u"line"_s, line }, { u"preview"_s, preview } };
}

DomainCoding::Decoded<FileSystemSearchResult> FileSystemSearchResult::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    FileSystemSearchResult result;
    result.id = in.string(u"id");
    result.path = in.string(u"path");
    result.line = in.integer(u"line");
    result.preview = in.string(u"preview");
    return in.finish(std::move(result));
}

QString FileSystemPlatformError::message() const
{
    // This GNU function returns null for a code it does not know, which the fallback below covers.
    // Its text is not translated to the user's language.
    const char* text = ::strerrordesc_np(code);
    return QString::fromLocal8Bit(text ? text : "Unknown error");
}

} // namespace FileSystemDomain
