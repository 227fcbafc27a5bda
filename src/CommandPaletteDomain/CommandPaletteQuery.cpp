/*
 * Maps a query to a JSON object and back; both directions spell the same two keys, so a key
 * renamed in one must be renamed in the other.
 */
#include "CommandPaletteDomain/CommandPaletteQuery.h"

#include "DomainCoding/KeyedDecoder.h"
#include "DomainCoding/RawValues.h"

using namespace Qt::Literals::StringLiterals;

namespace CommandPaletteDomain {

QJsonObject CommandPaletteQuery::toJson() const
{
    return { { u"text"_s, text }, { u"mode"_s, rawValue(mode) } };
}

DomainCoding::Decoded<CommandPaletteQuery> CommandPaletteQuery::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    CommandPaletteQuery query;
    query.text = in.string(u"text");
    query.mode = in.decode<CommandPaletteMode>(u"mode", DomainCoding::decodeRawValue<CommandPaletteMode>);
    // Neither read is checked on its own: the outcome is whatever `finish` returns.
    return in.finish(std::move(query));
}

} // namespace CommandPaletteDomain
