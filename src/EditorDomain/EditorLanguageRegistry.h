#pragma once

#include "EditorDomain/EditorLanguageDefinition.h"

#include <QHash>
#include <QUrl>

#include <optional>
#include <vector>

namespace EditorDomain {

// Indexes a list of language definitions and answers which language a file is.
struct EditorLanguageRegistry {
    std::vector<EditorLanguageDefinition> definitions; // by rank, then display name in natural order
    QHash<EditorLanguageIdentifier, EditorLanguageDefinition> definitionsByLanguage;
    QHash<QString, EditorLanguageIdentifier> languagesByExtension; // lower case
    QHash<QString, EditorLanguageIdentifier> languagesByFileName;  // lower case

    // Each language at most once in the list. The first definition in sorted order that claims an
    // extension or a file name keeps it.
    explicit EditorLanguageRegistry(std::vector<EditorLanguageDefinition> definitions);

    // The built-in table of 25 languages, in rank order.
    static const std::vector<EditorLanguageDefinition>& defaultDefinitions();
    // The shared registry built from the table, made once on first use.
    static const EditorLanguageRegistry& shared();

    std::optional<EditorLanguageDefinition> definition(EditorLanguageIdentifier language) const;

    // By file name, then the ".env." prefix, then extension; plaintext when nothing matches.
    EditorLanguageIdentifier language(const QUrl& fileURL) const;
    // The same for a bare file name (the last component of a path).
    EditorLanguageIdentifier languageForFileName(const QString& fileName) const;
};

} // namespace EditorDomain
