#pragma once

#include "EditorEngine/Syntax/RegexSyntaxGrammar.h"

#include <QHash>

namespace EditorEngine {

// Regex grammars by language id. A language id belongs to one grammar of the list it is built
// from.
struct RegexSyntaxRegistry {
    QHash<QString, RegexSyntaxGrammar> grammars;

    RegexSyntaxRegistry() = default;
    explicit RegexSyntaxRegistry(const QList<RegexSyntaxGrammar>& grammarList);

    // The 17 grammars the editor carries, in their fixed order; created once on first use.
    static const QList<RegexSyntaxGrammar>& builtInGrammars();
    // The registry of the built-in grammars; created once on first use and then shared.
    static const RegexSyntaxRegistry& defaultRegistry();

    bool operator==(const RegexSyntaxRegistry&) const = default;
};

} // namespace EditorEngine
