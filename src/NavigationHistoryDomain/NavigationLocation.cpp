/*
 * Converts locations and whole history snapshots to and from JSON, and hashes a location. A
 * snapshot's two lists go through locationsArray and decodeLocations, which call the location's
 * own toJson and fromJson for the entries. Both fromJson methods read their fields through a
 * KeyedDecoder and hand the filled object to finish, whose result is a value or an error. The key
 * names written and read must stay in step.
 */
#include "NavigationHistoryDomain/NavigationLocation.h"
#include "NavigationHistoryDomain/NavigationHistorySnapshot.h"

#include "DomainCoding/KeyedDecoder.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace NavigationHistoryDomain {

namespace {

using DomainCoding::CodingPath;
using DomainCoding::Decoded;

QJsonArray locationsArray(const QList<NavigationLocation>& locations)
{
    QJsonArray array;
    for (const NavigationLocation& location : locations)
        array.append(location.toJson());
    return array;
}

// Reads the entries in order and gives up at the first bad one, returning its error and no partial
// list. Null and other non-array values get separate errors.
Decoded<QList<NavigationLocation>> decodeLocations(const QJsonValue& value, const CodingPath& codingPath)
{
    if (value.isNull())
        return std::unexpected(DomainCoding::DecodingError::valueNotFound(codingPath.toList(), u"Array<NavigationLocation>"));
    if (!value.isArray())
        return std::unexpected(DomainCoding::DecodingError::typeMismatch(codingPath.toList(), u"Array<NavigationLocation>", value));
    const QJsonArray array = value.toArray();
    QList<NavigationLocation> locations;
    locations.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The index joins the path, so an error in the third entry is placed under 2.
        auto location = NavigationLocation::fromJson(array.at(i), CodingPath(codingPath, i));
        if (!location)
            return std::unexpected(location.error());
        locations.append(std::move(*location));
    }
    return locations;
}

} // namespace

QJsonObject NavigationLocation::toJson() const
{
    QJsonObject object {
        { u"id"_s, id.rawValue },
        { u"kind"_s, DomainCoding::rawValue(kind) },
        { u"title"_s, title },
        { u"target"_s, target.toJson() },
        { u"metadata"_s, metadata.toJson() },
    };
    if (subtitle)
        object.insert(u"subtitle"_s, *subtitle);
    if (selection)
        object.insert(u"selection"_s, selection->toJson());
    return object;
}

Decoded<NavigationLocation> NavigationLocation::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    NavigationLocation location;
    // No read is checked on its own here; a failure shows only in what finish returns.
    location.id = NavigationLocationID { in.string(u"id") };
    location.kind = in.decode<NavigationLocationKind>(u"kind", DomainCoding::decodeRawValue<NavigationLocationKind>);
    location.title = in.string(u"title");
    location.subtitle = in.optionalString(u"subtitle");
    location.target = in.decode<NavigationTarget>(u"target", NavigationTarget::fromJson);
    location.selection = in.decodeIfPresent<NavigationSelection>(u"selection", NavigationSelection::fromJson);
    location.metadata = in.decode<NavigationMetadata>(u"metadata", NavigationMetadata::fromJson);
    return in.finish(std::move(location));
}

size_t qHash(const NavigationLocation& location, size_t seed)
{
    // has_value goes in beside the text, as value_or alone would give an absent and an empty
    // subtitle the same hash although they compare unequal.
    seed = qHashMulti(seed, location.id, location.kind, location.title, location.subtitle.has_value(), location.subtitle.value_or(QString()),
        location.target, location.selection.has_value());
    if (location.selection)
        seed = qHash(*location.selection, seed);
    return qHash(location.metadata, seed);
}

QJsonObject NavigationHistorySnapshot::toJson() const
{
    // Both lists are written even when empty, because fromJson reads them with decode and only
    // current with decodeIfPresent.
    QJsonObject object { { u"backStack"_s, locationsArray(backStack) }, { u"forwardStack"_s, locationsArray(forwardStack) } };
    if (current)
        object.insert(u"current"_s, current->toJson());
    return object;
}

Decoded<NavigationHistorySnapshot> NavigationHistorySnapshot::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    NavigationHistorySnapshot snapshot;
    snapshot.backStack = in.decode<QList<NavigationLocation>>(u"backStack", decodeLocations);
    snapshot.current = in.decodeIfPresent<NavigationLocation>(u"current", NavigationLocation::fromJson);
    snapshot.forwardStack = in.decode<QList<NavigationLocation>>(u"forwardStack", decodeLocations);
    return in.finish(std::move(snapshot));
}

} // namespace NavigationHistoryDomain
