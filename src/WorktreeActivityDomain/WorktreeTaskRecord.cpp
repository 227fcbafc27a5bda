/*
 * Converts records to JSON bytes and back, leaving the inner "task" object to WorktreeTaskState.
 * Both directions must use the same two keys.
 */
#include "WorktreeActivityDomain/WorktreeTaskRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace WorktreeActivityDomain {

QByteArray WorktreeTaskRecord::encode(const QList<WorktreeTaskRecord>& records)
{
    QJsonArray array;
    for (const WorktreeTaskRecord& record : records)
        array.append(QJsonObject { { QStringLiteral("path"), record.path }, { QStringLiteral("task"), record.task.toJson() } });
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

std::optional<QList<WorktreeTaskRecord>> WorktreeTaskRecord::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Empty input is a parse error and gives nothing, while "[]" gives an empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<WorktreeTaskRecord> records;
    for (const QJsonValue& value : document.array()) {
        // A value that is no object turns into an empty one here, so the lookups are harmless and
        // the check below rejects it.
        const QJsonObject object = value.toObject();
        const QJsonValue path = object.value(QStringLiteral("path"));
        const std::optional<WorktreeTaskState> task = WorktreeTaskState::fromJson(object.value(QStringLiteral("task")));
        if (!value.isObject() || !path.isString() || !task)
            return std::nullopt;
        records.append({ path.toString(), *task });
    }
    return records;
}

} // namespace WorktreeActivityDomain
