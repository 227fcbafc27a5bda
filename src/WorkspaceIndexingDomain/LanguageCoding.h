#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "EditorDomain/EditorLanguageIdentifier.h"

#include <QJsonValue>

namespace WorkspaceIndexingDomain {

// An editor language in a stored form: its raw string; any other string fails.
DomainCoding::Decoded<EditorDomain::EditorLanguageIdentifier> decodeLanguage(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath);

} // namespace WorkspaceIndexingDomain
