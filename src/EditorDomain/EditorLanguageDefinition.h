#pragma once

#include "EditorDomain/EditorLanguageIdentifier.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace EditorDomain {

// One language: its name, its language-server identifier, the file extensions and file names
// that select it, and its rank (lower comes first).
struct EditorLanguageDefinition {
    EditorLanguageIdentifier language = EditorLanguageIdentifier::plaintext;
    QString displayName;
    QString lspLanguageID;
    QSet<QString> fileExtensions; // without the dot
    QSet<QString> fileNames;
    qint64 relevanceRank = 0;

    EditorLanguageDefinition() = default;
    // Lower-cases every extension and file name, so entries differing only in case become one.
    EditorLanguageDefinition(EditorLanguageIdentifier language, QString displayName, QString lspLanguageID,
        const QStringList& fileExtensions, const QStringList& fileNames, qint64 relevanceRank);

    bool operator==(const EditorLanguageDefinition&) const = default;
};

size_t qHash(const EditorLanguageDefinition& definition, size_t seed = 0);

// The sets are written sorted, so the same definition always gives the same text.
QJsonValue toJson(const EditorLanguageDefinition& definition);
// Takes the values as they stand: the sets are not lower-cased.
EditorLanguageDefinition fromJson(const JsonNode& node, std::type_identity<EditorLanguageDefinition>);

} // namespace EditorDomain
