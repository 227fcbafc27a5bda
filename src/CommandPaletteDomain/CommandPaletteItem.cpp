/*
 * Writes a palette entry to a JSON object and reads it back under the same keys. The fields that
 * are not optional go into the object at once; the others pass through insertIfPresent, whose
 * overload is picked by whether the value is text or an action. Reading runs the keys through one
 * KeyedDecoder, and finish makes the result from the filled entry.
 */
#include "CommandPaletteDomain/CommandPaletteItem.h"

#include "DomainCoding/KeyedDecoder.h"
#include "DomainCoding/RawValues.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace CommandPaletteDomain {

namespace {

using DomainCoding::CodingPath;
using DomainCoding::Decoded;

// An absent value leaves the key out instead of writing null. An empty string that is present is
// still written, so the two stay apart in the JSON.
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<CommandPaletteAction>& value)
{
    if (value)
        object.insert(key, value->toJson());
}

} // namespace

QJsonObject CommandPaletteItem::toJson() const
{
    QJsonObject object {
        { u"id"_s, id.rawValue },
        { u"title"_s, title },
        { u"systemImage"_s, systemImage },
        { u"kind"_s, DomainCoding::rawValue(kind) },
        { u"action"_s, action.toJson() },
        { u"keywords"_s, QJsonArray::fromStringList(keywords) },
    };
    // Each key is judged by itself: a secondaryLabel is written even when there is no
    // secondaryAction, and the reverse.
    insertIfPresent(object, u"subtitle"_s, subtitle);
    insertIfPresent(object, u"detail"_s, detail);
    insertIfPresent(object, u"assetImageName"_s, assetImageName);
    insertIfPresent(object, u"shortcutHint"_s, shortcutHint);
    insertIfPresent(object, u"section"_s, section);
    insertIfPresent(object, u"secondaryAction"_s, secondaryAction);
    insertIfPresent(object, u"secondaryLabel"_s, secondaryLabel);
    insertIfPresent(object, u"tertiaryAction"_s, tertiaryAction);
    insertIfPresent(object, u"tertiaryLabel"_s, tertiaryLabel);
    return object;
}

Decoded<CommandPaletteItem> CommandPaletteItem::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    CommandPaletteItem item;
    item.id = CommandPaletteItemID { in.string(u"id") };
    item.title = in.string(u"title");
    item.subtitle = in.optionalString(u"subtitle");
    item.detail = in.optionalString(u"detail");
    item.systemImage = in.string(u"systemImage");
    item.assetImageName = in.optionalString(u"assetImageName");
    // The kind is stored as text from its RawValues table, "file" for instance, not as the
    // enumerator's number, so reordering the enumerators leaves stored entries readable.
    item.kind = in.decode<CommandPaletteItemKind>(u"kind", DomainCoding::decodeRawValue<CommandPaletteItemKind>);
    item.action = in.decode<CommandPaletteAction>(u"action", CommandPaletteAction::fromJson);
    item.keywords = in.array<QStringList>(u"keywords", DomainCoding::decodeString);
    item.shortcutHint = in.optionalString(u"shortcutHint");
    item.section = in.optionalString(u"section");
    item.secondaryAction = in.decodeIfPresent<CommandPaletteAction>(u"secondaryAction", CommandPaletteAction::fromJson);
    item.secondaryLabel = in.optionalString(u"secondaryLabel");
    item.tertiaryAction = in.decodeIfPresent<CommandPaletteAction>(u"tertiaryAction", CommandPaletteAction::fromJson);
    item.tertiaryLabel = in.optionalString(u"tertiaryLabel");
    return in.finish(std::move(item));
}

} // namespace CommandPaletteDomain
