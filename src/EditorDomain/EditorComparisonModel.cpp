#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorDomain/EditorComparisonRequest.h"
#include "EditorDomain/EditorDeletionBlock.h"
#include "EditorDomain/EditorLineDecoration.h"

#include <QHash>

namespace EditorDomain {

namespace {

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

size_t qHash(const EditorLineRange& range, size_t seed)
{
    return qHashMulti(seed, range.start, range.end);
}

QJsonValue toJson(const EditorLineRange& range)
{
    return QJsonObject { { QLatin1String("start"), range.start }, { QLatin1String("end"), range.end } };
}

DomainCoding::Decoded<EditorLineRange> EditorLineRange::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    return in.finish(EditorLineRange { in.integer(u"start"), in.integer(u"end") });
}

QJsonValue toJson(const EditorComparisonLine& line)
{
    QJsonObject object { { QLatin1String("id"), line.id }, { QLatin1String("kind"), DomainCoding::rawValue(line.kind) }, { QLatin1String("text"), line.text } };
    insertOptional(object, "oldLine", line.oldLine);
    insertOptional(object, "newLine", line.newLine);
    return object;
}

DomainCoding::Decoded<EditorComparisonLine> EditorComparisonLine::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorComparisonLine line;
    line.id = in.string(u"id");
    line.kind = in.decode<EditorComparisonLineKind>(u"kind", DomainCoding::decodeRawValue<EditorComparisonLineKind>);
    line.oldLine = in.decodeIfPresent<qint64>(u"oldLine", DomainCoding::decodeInt64);
    line.newLine = in.decodeIfPresent<qint64>(u"newLine", DomainCoding::decodeInt64);
    line.text = in.string(u"text");
    return in.finish(std::move(line));
}

QJsonValue toJson(const EditorComparisonHunk& hunk)
{
    return QJsonObject {
        { QLatin1String("id"), hunk.id },
        { QLatin1String("header"), hunk.header },
        { QLatin1String("oldRange"), toJson(hunk.oldRange) },
        { QLatin1String("newRange"), toJson(hunk.newRange) },
        { QLatin1String("lines"), DomainCoding::encodeArray(hunk.lines, [](const auto& each) { return toJson(each); }) },
    };
}

DomainCoding::Decoded<EditorComparisonHunk> EditorComparisonHunk::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorComparisonHunk hunk;
    hunk.id = in.string(u"id");
    hunk.header = in.string(u"header");
    hunk.oldRange = in.decode<EditorLineRange>(u"oldRange", EditorLineRange::fromJson);
    hunk.newRange = in.decode<EditorLineRange>(u"newRange", EditorLineRange::fromJson);
    hunk.lines = in.array<std::vector<EditorComparisonLine>>(u"lines", EditorComparisonLine::fromJson);
    return in.finish(std::move(hunk));
}

QJsonValue toJson(const EditorComparisonSide& side)
{
    QJsonObject object { { QLatin1String("title"), side.title }, { QLatin1String("text"), side.text } };
    insertOptional(object, "documentID", side.documentID);
    insertOptional(object, "editableDocumentID", side.editableDocumentID);
    return object;
}

DomainCoding::Decoded<EditorComparisonSide> EditorComparisonSide::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorComparisonSide side;
    side.title = in.string(u"title");
    side.text = in.string(u"text");
    side.documentID = in.decodeIfPresent<EditorDocumentID>(u"documentID", EditorDocumentID::fromJson);
    side.editableDocumentID = in.decodeIfPresent<EditorDocumentID>(u"editableDocumentID", EditorDocumentID::fromJson);
    return in.finish(std::move(side));
}

QJsonValue toJson(const EditorComparisonDocument::ChangeCounts& counts)
{
    return QJsonObject { { QLatin1String("added"), counts.added }, { QLatin1String("removed"), counts.removed } };
}

DomainCoding::Decoded<EditorComparisonDocument::ChangeCounts> EditorComparisonDocument::ChangeCounts::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    return in.finish(EditorComparisonDocument::ChangeCounts { in.integer(u"added"), in.integer(u"removed") });
}

QJsonValue toJson(const EditorComparisonDocument& document)
{
    QJsonObject object {
        { QLatin1String("id"), document.id },
        { QLatin1String("title"), document.title },
        { QLatin1String("left"), toJson(document.left) },
        { QLatin1String("right"), toJson(document.right) },
        { QLatin1String("hunks"), DomainCoding::encodeArray(document.hunks, [](const auto& each) { return toJson(each); }) },
        { QLatin1String("isBinary"), document.isBinary },
    };
    if (document.collapsedChangeCounts)
        object.insert(QLatin1String("collapsedChangeCounts"), toJson(*document.collapsedChangeCounts));
    return object;
}

DomainCoding::Decoded<EditorComparisonDocument> EditorComparisonDocument::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorComparisonDocument document;
    document.id = in.string(u"id");
    document.title = in.string(u"title");
    document.left = in.decode<EditorComparisonSide>(u"left", EditorComparisonSide::fromJson);
    document.right = in.decode<EditorComparisonSide>(u"right", EditorComparisonSide::fromJson);
    document.hunks = in.array<std::vector<EditorComparisonHunk>>(u"hunks", EditorComparisonHunk::fromJson);
    document.isBinary = in.boolean(u"isBinary");
    document.collapsedChangeCounts = in.decodeIfPresent<EditorComparisonDocument::ChangeCounts>(u"collapsedChangeCounts", EditorComparisonDocument::ChangeCounts::fromJson);
    return in.finish(std::move(document));
}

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
        flipped.oldRange = hunk.newRange;
        flipped.newRange = hunk.oldRange;
        flipped.lines.reserve(hunk.lines.size());
        for (const EditorComparisonLine& line : hunk.lines)
            flipped.lines.push_back({ line.id, EditorDomain::reversed(line.kind), line.newLine, line.oldLine, line.text });
        result.hunks.push_back(std::move(flipped));
    }
    if (collapsedChangeCounts)
        result.collapsedChangeCounts = ChangeCounts { collapsedChangeCounts->removed, collapsedChangeCounts->added };
    return result;
}

std::optional<EditorDocumentID> EditorComparisonDocument::preferredDocumentID() const
{
    return right.documentID ? right.documentID : left.documentID;
}

QJsonValue toJson(const EditorComparisonBundle& bundle)
{
    return QJsonObject {
        { QLatin1String("id"), bundle.id },
        { QLatin1String("title"), bundle.title },
        { QLatin1String("documents"), DomainCoding::encodeArray(bundle.documents, [](const auto& each) { return toJson(each); }) },
    };
}

DomainCoding::Decoded<EditorComparisonBundle> EditorComparisonBundle::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorComparisonBundle bundle;
    bundle.id = in.string(u"id");
    bundle.title = in.string(u"title");
    bundle.documents = in.array<std::vector<EditorComparisonDocument>>(u"documents", EditorComparisonDocument::fromJson);
    return in.finish(std::move(bundle));
}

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

DomainCoding::Decoded<EditorComparisonRequest> EditorComparisonRequest::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    return in.finish(EditorComparisonRequest { in.string(u"id"), in.string(u"title"), in.string(u"leftTitle"), in.string(u"rightTitle") });
}

size_t qHash(const EditorColumnRange& range, size_t seed)
{
    return qHashMulti(seed, range.start, range.end);
}

QJsonValue toJson(const EditorColumnRange& range)
{
    return QJsonObject { { QLatin1String("start"), range.start }, { QLatin1String("end"), range.end } };
}

DomainCoding::Decoded<EditorColumnRange> EditorColumnRange::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorColumnRange range;
    range.start = in.integer(u"start");
    range.end = in.integer(u"end");
    return in.finish(std::move(range));
}

QJsonValue toJson(const EditorLineDecoration& decoration)
{
    return QJsonObject {
        { QLatin1String("line"), decoration.line },
        { QLatin1String("kind"), DomainCoding::rawValue(decoration.kind) },
        { QLatin1String("inlineRanges"), DomainCoding::encodeArray(decoration.inlineRanges, [](const auto& each) { return toJson(each); }) },
    };
}

DomainCoding::Decoded<EditorLineDecoration> EditorLineDecoration::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorLineDecoration decoration;
    decoration.line = in.integer(u"line");
    decoration.kind = in.decode<EditorDiffDecorationKind>(u"kind", DomainCoding::decodeRawValue<EditorDiffDecorationKind>);
    decoration.inlineRanges = in.array<std::vector<EditorColumnRange>>(u"inlineRanges", EditorColumnRange::fromJson);
    return in.finish(std::move(decoration));
}

QJsonValue toJson(const EditorDeletionBlock& block)
{
    return QJsonObject { { QLatin1String("anchorLine"), block.anchorLine }, { QLatin1String("lines"), QJsonArray::fromStringList(block.lines) } };
}

DomainCoding::Decoded<EditorDeletionBlock> EditorDeletionBlock::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorDeletionBlock block;
    block.anchorLine = in.integer(u"anchorLine");
    block.lines = in.array<QStringList>(u"lines", DomainCoding::decodeString);
    return in.finish(std::move(block));
}

} // namespace EditorDomain
