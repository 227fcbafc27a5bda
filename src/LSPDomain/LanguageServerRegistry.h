#pragma once

#include "LSPDomain/LanguageServerDescriptor.h"

#include <QList>

namespace LSPDomain {

// The ordered servers the application consults; the first that serves a language wins.
struct LanguageServerRegistry {
    QList<LanguageServerDescriptor> descriptors;

    // The twelve default servers, built once.
    static const LanguageServerRegistry& defaultRegistry();
    static const QList<LanguageServerDescriptor>& defaultDescriptors();

    std::optional<LanguageServerDescriptor> descriptor(EditorDomain::EditorLanguageIdentifier language) const;
    QList<LanguageServerDescriptor> descriptorsFor(EditorDomain::EditorLanguageIdentifier language) const;

    bool operator==(const LanguageServerRegistry&) const = default;
};

} // namespace LSPDomain
