#pragma once

#include "EditorDomain/EditorLanguageIdentifier.h"
#include "LSPDomain/LanguageServerReadinessRequirement.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <optional>

namespace LSPDomain {

// How a server's working folder is chosen. With `serverBinDirectory` its program is first looked
// for in node_modules/.bin of the root and its ancestors, and it runs where that was found.
enum class LanguageServerCWDPolicy { workspaceRoot, serverBinDirectory, inherit };

// What the application knows about one server before running it. Its identity across changes
// is `id`; equality compares every field.
struct LanguageServerDescriptor {
    QString id;
    QString command;
    QStringList arguments;
    QSet<EditorDomain::EditorLanguageIdentifier> languages;
    LanguageServerCWDPolicy cwdPolicy = LanguageServerCWDPolicy::workspaceRoot;
    std::optional<QMap<QString, QString>> environment;
    std::optional<QString> npmPackage;
    std::optional<QMap<QString, QString>> initializationOptions;
    QStringList rootMarkers; // "*suffix" matches any entry ending so
    QStringList workspaceMarkers;
    bool singleFileSupport = false;
    // Workspace markers that every module folder may carry (a CMakeLists.txt, say) name the
    // project only inside a repository: the outermost one below the repository's top wins, and a
    // file outside any repository keeps the nearest root marker.
    bool workspaceMarkersNeedRepository = false;
    std::vector<LanguageServerReadinessRequirement> readinessRequirements;

    bool supports(EditorDomain::EditorLanguageIdentifier language) const { return languages.contains(language); }
    bool operator==(const LanguageServerDescriptor&) const = default;
};

size_t qHash(const LanguageServerDescriptor& descriptor, size_t seed = 0);

} // namespace LSPDomain
