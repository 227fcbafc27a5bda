/*
 * Turns the comparison types into JSON and back, and holds their hash functions and the methods
 * that reverse a comparison or pick its document. Each type has a toJson and a fromJson that share
 * their key names, and the larger types are built from the functions of their parts: bundle,
 * document, hunk, line. Optional members are left out of the object when absent and read back
 * through optionalAs. Because the two directions are written separately, a new member has to be
 * added to both, and in a document or a hunk to reversed() too.
 */
#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorDomain/EditorComparisonRequest.h"
#include "EditorDomain/EditorDeletionBlock.h"
#include "EditorDomain/EditorLineDecoration.h"

#include <QHash>

namespace EditorDomain {

namespace {

    // Leaves the key out when there is no value. The test is for presence, so a line number of 0
    // is still written.
    void insertOptional(QJsonObject& object, const char* key, const std::optional<qint64>& value)
    {
        if (value)
            object.insert(QLatin1String(key), *value);
    }

    void insertOptional(QJsonObject& object, const char* key, const std::optional<EditorDocumentID>& value)
    {
        if (value)
            object.insert(QLatin1String(key), toJson(*value));
    }

} // namespace

// Mixes both ends in order, so {1, 5} and {5, 1} are hashed as different sequences.
size_t qHash(const EditorLineRange& range, size_t seed)
{
    return qHashMulti(seed, range.start, range.end);
}

QJsonValue toJson(const EditorLineRange& range)
{
    return QJsonObject { { QLatin1String("start"), range.start }, { QLatin1String("end"), range.end } };
}

// Filled by position: the first value becomes start, the second end.
EditorLineRange fromJson(const JsonNode& node, std::type_identity<EditorLineRange>)
{
    return { node[u"start"].integer(), node[u"end"].integer() };
}

QJsonValue toJson(const EditorComparisonLine& line)
{
    QJsonObject object { { QLatin1String("id"), line.id }, { QLatin1String("kind"), toJson(line.kind) }, { QLatin1String("text"), line.text } };
    // An insertion normally has no old line and a deletion no new one, so one of these two keys is
    // usually missing from a changed line.
    insertOptional(object, "oldLine", line.oldLine);
    insertOptional(object, "newLine", line.newLine);
    return object;
}

EditorComparisonLine fromJson(const JsonNode& node, std::type_identity<EditorComparisonLine>)
{
    EditorComparisonLine line;
    line.id = node[u"id"].string();
    line.kind = node[u"kind"].as<EditorComparisonLineKind>();
    // Counterpart of insertOptional: these two keys may be missing.
    line.oldLine = node.optionalAs<qint64>(u"oldLine");
    line.newLine = node.optionalAs<qint64>(u"newLine");
    line.text = node[u"text"].string();
    return line;
}

QJsonValue toJson(const EditorComparisonHunk& hunk)
{
    return QJsonObject {
        { QLatin1String("id"), hunk.id },
        { QLatin1String("header"), hunk.header },
        { QLatin1String("oldRange"), toJson(hunk.oldRange) },
        { QLatin1String("newRange"), toJson(hunk.newRange) },
        { QLatin1String("lines"), toJsonArray(hunk.lines) },
    };
}

EditorComparisonHunk fromJson(const JsonNode& node, std::type_identity<EditorComparisonHunk>)
{
    EditorComparisonHunk hunk;
    hunk.id = node[u"id"].string();
    hunk.header = node[u"header"].string();
    hunk.oldRange = node[u"oldRange"].as<EditorLineRange>();
    hunk.newRange = node[u"newRange"].as<EditorLineRange>();
    // The order of the array is the diff order, which aligned() and the diff builder depend on.
    hunk.lines = node[u"lines"].array<EditorComparisonLine>();
    return hunk;
}

QJsonValue toJson(const EditorComparisonSide& side)
{
    QJsonObject object { { QLatin1String("title"), side.title }, { QLatin1String("text"), side.text } };
    // Two separate keys: a read-only side can still name the document that holds it.
    insertOptional(object, "documentID", side.documentID);
    insertOptional(object, "editableDocumentID", side.editableDocumentID);
    return object;
}

EditorComparisonSide fromJson(const JsonNode& node, std::type_identity<EditorComparisonSide>)
{
    EditorComparisonSide side;
    side.title = node[u"title"].string();
    side.text = node[u"text"].string();
    side.documentID = node.optionalAs<EditorDocumentID>(u"documentID");
    side.editableDocumentID = node.optionalAs<EditorDocumentID>(u"editableDocumentID");
    return side;
}

QJsonValue toJson(const EditorComparisonDocument::ChangeCounts& counts)
{
    return QJsonObject { { QLatin1String("added"), counts.added }, { QLatin1String("removed"), counts.removed } };
}

// Both counts have the same type, so exchanging them here would compile and silently swap added
// and removed.
EditorComparisonDocument::ChangeCounts fromJson(const JsonNode& node, std::type_identity<EditorComparisonDocument::ChangeCounts>)
{
    return { node[u"added"].integer(), node[u"removed"].integer() };
}

QJsonValue toJson(const EditorComparisonDocument& document)
{
    QJsonObject object {
        { QLatin1String("id"), document.id },
        { QLatin1String("title"), document.title },
        { QLatin1String("left"), toJson(document.left) },
        { QLatin1String("right"), toJson(document.right) },
        { QLatin1String("hunks"), toJsonArray(document.hunks) },
        { QLatin1String("isBinary"), document.isBinary },
    };
    // A missing key means the lines themselves were given. Counts of 0 and 0 are still written,
    // since only presence is tested.
    if (document.collapsedChangeCounts)
        object.insert(QLatin1String("collapsedChangeCounts"), toJson(*document.collapsedChangeCounts));
    return object;
}

EditorComparisonDocument fromJson(const JsonNode& node, std::type_identity<EditorComparisonDocument>)
{
    EditorComparisonDocument document;
    document.id = node[u"id"].string();
    document.title = node[u"title"].string();
    document.left = node[u"left"].as<EditorComparisonSide>();
    document.right = node[u"right"].as<EditorComparisonSide>();
    document.hunks = node[u"hunks"].array<EditorComparisonHunk>();
    document.isBinary = node[u"isBinary"].boolean();
    document.collapsedChangeCounts = node.optionalAs<EditorComparisonDocument::ChangeCounts>(u"collapsedChangeCounts");
    return document;
}

// Builds a new value and leaves this one alone. The lines of a hunk keep their order, so a
// deletion followed by its insertion becomes an insertion followed by a deletion; code that reads
// a reversed document must accept changes in that order.
EditorComparisonDocument EditorComparisonDocument::reversed() const
{
    EditorComparisonDocument result;
    result.id = id;
    result.title = title;
    result.left = right;
    result.right = left;
    result.isBinary = isBinary;
    result.hunks.reserve(hunks.size());
    for (const EditorComparisonHunk& hunk : hunks) {
        EditorComparisonHunk flipped;
        flipped.id = hunk.id;
        flipped.header = hunk.header;
        // The ranges swap along with the sides, while the header is copied as it is and still
        // describes the original direction.
        flipped.oldRange = hunk.newRange;
        flipped.newRange = hunk.oldRange;
        flipped.lines.reserve(hunk.lines.size());
        for (const EditorComparisonLine& line : hunk.lines)
            flipped.lines.push_back({ line.id, EditorDomain::reversed(line.kind), line.newLine, line.oldLine, line.text });
        result.hunks.push_back(std::move(flipped));
    }
    // Swaps the two counts: 5 added and 2 removed become 2 added and 5 removed. Absent counts stay
    // absent.
    if (collapsedChangeCounts)
        result.collapsedChangeCounts = ChangeCounts { collapsedChangeCounts->removed, collapsedChangeCounts->added };
    return result;
}

// Looks at documentID alone, not at editableDocumentID, and returns nothing when neither side has
// one.
std::optional<EditorDocumentID> EditorComparisonDocument::preferredDocumentID() const
{
    return right.documentID ? right.documentID : left.documentID;
}

QJsonValue toJson(const EditorComparisonBundle& bundle)
{
    return QJsonObject {
        { QLatin1String("id"), bundle.id },
        { QLatin1String("title"), bundle.title },
        { QLatin1String("documents"), toJsonArray(bundle.documents) },
    };
}

// The documents keep the order of the array, which is their display order.
EditorComparisonBundle fromJson(const JsonNode& node, std::type_identity<EditorComparisonBundle>)
{
    EditorComparisonBundle bundle;
    bundle.id = node[u"id"].string();
    bundle.title = node[u"title"].string();
    bundle.documents = node[u"documents"].array<EditorComparisonDocument>();
    return bundle;
}

// Covers the same four members that the defaulted equality compares, so equal requests hash alike.
// A member added to the struct should be added here too.
size_t qHash(const EditorComparisonRequest& request, size_t seed)
{
    return qHashMulti(seed, request.id, request.title, request.leftTitle, request.rightTitle);
}

QJsonValue toJson(const EditorComparisonRequest& request)
{
    return QJsonObject {
        { QLatin1String("id"), request.id },
        { QLatin1String("title"), request.title },
        { QLatin1String("leftTitle"), request.leftTitle },
        { QLatin1String("rightTitle"), request.rightTitle },
    };
}

// Four strings filled by position, in the order the struct declares them; a reordered member would
// compile and end up under the wrong name.
EditorComparisonRequest fromJson(const JsonNode& node, std::type_identity<EditorComparisonRequest>)
{
    return { node[u"id"].string(), node[u"title"].string(), node[u"leftTitle"].string(), node[u"rightTitle"].string() };
}

size_t qHash(const EditorColumnRange& range, size_t seed)
{
    return qHashMulti(seed, range.start, range.end);
}

QJsonValue toJson(const EditorColumnRange& range)
{
    return QJsonObject { { QLatin1String("start"), range.start }, { QLatin1String("end"), range.end } };
}

EditorColumnRange fromJson(const JsonNode& node, std::type_identity<EditorColumnRange>)
{
    EditorColumnRange range;
    range.start = node[u"start"].integer();
    range.end = node[u"end"].integer();
    return range;
}

// inlineRanges is written even when it is empty, as an empty array.
QJsonValue toJson(const EditorLineDecoration& decoration)
{
    return QJsonObject {
        { QLatin1String("line"), decoration.line },
        { QLatin1String("kind"), toJson(decoration.kind) },
        { QLatin1String("inlineRanges"), toJsonArray(decoration.inlineRanges) },
    };
}

EditorLineDecoration fromJson(const JsonNode& node, std::type_identity<EditorLineDecoration>)
{
    EditorLineDecoration decoration;
    decoration.line = node[u"line"].integer();
    decoration.kind = node[u"kind"].as<EditorDiffDecorationKind>();
    decoration.inlineRanges = node[u"inlineRanges"].array<EditorColumnRange>();
    return decoration;
}

// The lines are plain strings, so Qt's own list conversion is enough.
QJsonValue toJson(const EditorDeletionBlock& block)
{
    return QJsonObject { { QLatin1String("anchorLine"), block.anchorLine }, { QLatin1String("lines"), QJsonArray::fromStringList(block.lines) } };
}

EditorDeletionBlock fromJson(const JsonNode& node, std::type_identity<EditorDeletionBlock>)
{
    EditorDeletionBlock block;
    block.anchorLine = node[u"anchorLine"].integer();
    // The other arrays here are assigned to vectors in one step; this member is a QStringList and
    // is filled line by line in the array's order.
    for (const QString& line : node[u"lines"].array<QString>())
        block.lines.append(line);
    return block;
}

} // namespace EditorDomain
