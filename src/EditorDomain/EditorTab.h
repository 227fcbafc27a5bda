#pragma once

#include "DomainCoding/JsonWriter.h"
#include "DomainCoding/KeyedDecoder.h"

#include <QUrl>
#include <QUuid>

namespace EditorDomain {

// One tab: what it shows (a file's URL, or a URL standing for a virtual document) and three marks
// that are data only.
struct EditorTab {
    QUuid id;
    QUrl bufferID;
    QString title;
    bool isPinned = false;
    bool isPreview = false;
    bool isDirtySnapshot = false; // the buffer's last known unsaved-changes state

    bool operator==(const EditorTab&) const = default;

    static DomainCoding::Decoded<EditorTab> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};


QJsonValue toJson(const EditorTab& tab);
void writeJson(DomainCoding::JsonWriter& writer, const EditorTab& tab);

} // namespace EditorDomain
