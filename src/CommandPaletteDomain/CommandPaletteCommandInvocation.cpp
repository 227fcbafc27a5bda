/*
 * Converts a command invocation to and from a JSON object, and hashes it over the same three
 * fields that equality compares. Reading passes one KeyedDecoder over the keys, and its finish
 * call makes the decoded result from the filled struct.
 */
#include "CommandPaletteDomain/CommandPaletteCommandInvocation.h"

#include "DomainCoding/KeyedDecoder.h"

using namespace Qt::Literals::StringLiterals;

namespace CommandPaletteDomain {

QJsonObject CommandPaletteCommandInvocation::toJson() const
{
    QJsonObject object { { u"id"_s, id.rawValue }, { u"title"_s, title } };
    if (payload)
        object.insert(u"payload"_s, *payload);
    return object;
}

DomainCoding::Decoded<CommandPaletteCommandInvocation> CommandPaletteCommandInvocation::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    CommandPaletteCommandInvocation invocation;
    invocation.id = CommandPaletteCommandID { in.string(u"id") };
    invocation.title = in.string(u"title");
    invocation.payload = in.optionalString(u"payload");
    return in.finish(std::move(invocation));
}

size_t qHash(const CommandPaletteCommandInvocation& invocation, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, invocation.id.rawValue);
    seed = combine(seed, invocation.title);
    // Presence is hashed apart from the text, so that no payload and an empty payload, which
    // compare unequal, feed different values into the seed.
    seed = combine(seed, invocation.payload.has_value());
    return combine(seed, invocation.payload.value_or(QString()));
}

} // namespace CommandPaletteDomain
