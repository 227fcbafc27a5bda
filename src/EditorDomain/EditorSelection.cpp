#include "EditorDomain/EditorSelection.h"

using namespace Qt::Literals::StringLiterals;

namespace EditorDomain {

QJsonValue toJson(const EditorSelection& selection)
{
    return QJsonObject { { u"length"_s, selection.length }, { u"location"_s, selection.location } };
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
