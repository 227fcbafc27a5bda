#pragma once

#include "EditorDomain/EditorLanguageIdentifier.h"
#include "Unicode/IcuRegex.h"
#include "WorkspaceIndexingDomain/WorkspaceSymbolKind.h"

#include <QStringView>

#include <vector>

namespace WorkspaceIndexing {

// One declaration pattern: capture group 1 is the symbol's name.
struct SymbolPattern {
    WorkspaceIndexingDomain::WorkspaceSymbolKind kind;
    Unicode::IcuRegex expression;

    // The pattern set of a language, in order; empty for languages without symbols. Each set is
    // compiled once per process; the list returned belongs to the calling thread (its matchers
    // share the process's compiled patterns), so scanning threads never share a matcher.
    static const std::vector<SymbolPattern>& patterns(EditorDomain::EditorLanguageIdentifier language);

    // Whether a line could match any pattern of the language's set: every pattern wants one of a
    // few words right after the line's leading white space (in C and C++, a name that opens a
    // line with "(" and no ";" at its end will do). Lines that fail this test are not given to
    // the expressions.
    static bool mayDeclare(EditorDomain::EditorLanguageIdentifier language, QStringView line);
};

} // namespace WorkspaceIndexing
