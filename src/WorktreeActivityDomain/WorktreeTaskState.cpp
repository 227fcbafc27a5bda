/*
 * Compares task states and converts them to and from JSON; what toJson leaves out, fromJson reads
 * back as an absent string.
 */
#include "WorktreeActivityDomain/WorktreeTaskState.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

namespace WorktreeActivityDomain {

namespace {

// The outer optional says whether the field is acceptable, the inner one whether it is there. A
// missing key gives an empty inner string; a number or an explicit null gives no outer value.
std::optional<std::optional<QString>> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return std::optional<QString> {};
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

} // namespace

bool WorktreeTaskState::differsIgnoringTimestamp(const WorktreeTaskState& other) const
{
    return phase != other.phase || goal != other.goal || agentKind != other.agentKind || detail != other.detail;
}

QJsonObject WorktreeTaskState::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("phase"), rawValue(phase));
    // Converted to UTC first, because the Z is only literal text in the format. Fractions are
    // dropped: 12:00:00.900 is stored as 12:00:00.
    object.insert(QStringLiteral("lastUpdated"), lastUpdated.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")));
    if (goal)
        object.insert(QStringLiteral("goal"), *goal);
    if (agentKind)
        object.insert(QStringLiteral("agentKind"), *agentKind);
    if (detail)
        object.insert(QStringLiteral("detail"), *detail);
    return object;
}

std::optional<WorktreeTaskState> WorktreeTaskState::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<WorktreeTaskPhase> phase = worktreeTaskPhase(object.value(QStringLiteral("phase")).toString());
    const QJsonValue date = object.value(QStringLiteral("lastUpdated"));
    static const QRegularExpression dateForm(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    // The pattern fixes only the shape. Month 13 passes it and is left to the validity check after
    // parsing.
    if (!phase || !object.value(QStringLiteral("phase")).isString() || !date.isString() || !dateForm.match(date.toString()).hasMatch())
        return std::nullopt;
    QDateTime lastUpdated = QDateTime::fromString(date.toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
    if (!lastUpdated.isValid())
        return std::nullopt;
    // The quoted Z is not read as a zone, so the parsed time counts as local. This relabels it
    // without shifting the clock: 09:30 stays 09:30, now in UTC.
    lastUpdated.setTimeSpec(Qt::UTC);
    const auto goal = optionalString(object, QStringLiteral("goal"));
    const auto agentKind = optionalString(object, QStringLiteral("agentKind"));
    const auto detail = optionalString(object, QStringLiteral("detail"));
    if (!goal || !agentKind || !detail)
        return std::nullopt;
    return WorktreeTaskState { *phase, *goal, *agentKind, *detail, lastUpdated };
}

} // namespace WorktreeActivityDomain
