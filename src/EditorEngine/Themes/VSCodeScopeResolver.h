#pragma once

#include "EditorEngine/Themes/VSCodeTokenColor.h"

#include <QColor>

#include <optional>
#include <vector>

namespace EditorEngine {

// Finds a theme's colour for TextMate scopes the way the palette needs it: each scope of a rule
// contributes its last space-separated piece as a selector; a selector matches a scope equal to
// it or starting with it and a dot; the longest matching selector wins, the earlier on a tie.
class VSCodeScopeResolver {
public:
    struct Entry {
        QString selector;
        QColor color;
        bool operator==(const Entry&) const = default;
    };

    explicit VSCodeScopeResolver(const std::vector<VSCodeTokenColor>& tokenColors);

    // The colour of the first candidate that some selector matches.
    std::optional<QColor> color(const QStringList& candidateScopes) const;

    const std::vector<Entry>& entries() const { return entries_; }
    // The colour of the last rule without scopes.
    const std::optional<QColor>& defaultForeground() const { return defaultForeground_; }

private:
    std::vector<Entry> entries_;
    std::optional<QColor> defaultForeground_;
};

} // namespace EditorEngine
