/*
 * Writes a selection as a JSON object and reads it back. Reading assigns the two fields one by
 * one, past the constructor that raises negative numbers, so a stored location of -3 stays -3 and
 * has to be clamped by whoever uses it.
 */
#include "EditorDomain/EditorSelection.h"

using namespace Qt::Literals::StringLiterals;

namespace EditorDomain {

QJsonValue toJson(const EditorSelection& selection)
{
    return DomainCoding::writtenJsonValue(selection);
}

void writeJson(DomainCoding::JsonWriter& writer, const EditorSelection& selection)
{
    writer.beginObject();
    writer.key("length"_L1);
    writer.integer(selection.length);
    writer.key("location"_L1);
    writer.integer(selection.location);
    writer.endObject();
}

DomainCoding::Decoded<EditorSelection> EditorSelection::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorSelection selection;
    selection.location = in.integer(u"location");
    selection.length = in.integer(u"length");
    return in.finish(std::move(selection));
}

} // namespace EditorDomain
