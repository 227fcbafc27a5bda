#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace EditorEngine {

// A token colour's "settings"; only the foreground feeds the palette.
struct VSCodeTokenSettings {
    std::optional<QString> foreground;
    std::optional<QString> background;
    std::optional<QString> fontStyle;
    bool operator==(const VSCodeTokenSettings&) const = default;
};

// One element of "tokenColors".
struct VSCodeTokenColor {
    std::optional<QString> name;
    // From "scope": a string or an array of strings, each split at commas; empty otherwise.
    QStringList scopes;
    // None when the element has no "settings": it then colours nothing.
    std::optional<VSCodeTokenSettings> settings;

    // The pieces of a scope string between commas, trimmed, empty pieces dropped.
    static QStringList splitScopes(const QString& scope);

    bool operator==(const VSCodeTokenColor&) const = default;
};

} // namespace EditorEngine
