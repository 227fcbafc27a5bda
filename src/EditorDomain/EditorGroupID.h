#pragma once

#include "DomainCoding/JsonWriter.h"
#include "DomainCoding/KeyedDecoder.h"

#include <QHash>
#include <QUuid>

namespace EditorDomain {

// The identity of a group: the same UUID as the group's own id. The key of the group table and
// the leaf of the layout tree.
struct EditorGroupID {
    QUuid rawValue;

    EditorGroupID() = default;
    explicit EditorGroupID(QUuid rawValue) : rawValue(rawValue) { }

    // The UUID's canonical text.
    QString description() const { return DomainCoding::encodeUuid(rawValue); }

    bool operator==(const EditorGroupID&) const = default;
    bool operator<(const EditorGroupID& other) const { return rawValue < other.rawValue; }

    static DomainCoding::Decoded<EditorGroupID> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

inline size_t qHash(const EditorGroupID& id, size_t seed = 0)
{
    return qHash(id.rawValue, seed);
}

// An object {"rawValue": "UUID"}, unlike a document id.
QJsonValue toJson(const EditorGroupID& id);
void writeJson(DomainCoding::JsonWriter& writer, const EditorGroupID& id);

} // namespace EditorDomain
