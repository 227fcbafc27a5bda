#pragma once

#include "EditorDomain/JsonCoding.h"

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
};

class JsonWriter;

QJsonValue toJson(const EditorTab& tab);
void writeJson(JsonWriter& writer, const EditorTab& tab);
EditorTab fromJson(const JsonNode& node, std::type_identity<EditorTab>);

} // namespace EditorDomain
