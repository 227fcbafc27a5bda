#pragma once

#include "WorkspaceIndexing/WorkspaceSymbolFileSignature.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexedSymbol.h"

#include <QList>

namespace WorkspaceIndexing {

struct WorkspaceSymbolCacheEntry {
    WorkspaceSymbolFileSignature signature;
    EditorDomain::EditorLanguageIdentifier language = EditorDomain::EditorLanguageIdentifier::plaintext;
    QList<WorkspaceIndexingDomain::WorkspaceIndexedSymbol> symbols; // possibly empty
};

} // namespace WorkspaceIndexing
