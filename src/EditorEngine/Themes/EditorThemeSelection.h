#pragma once

#include "EditorEngine/Themes/EditorThemeMode.h"

#include <QString>
#include <QStringView>

#include <variant>

namespace EditorEngine {

// The stored editor theme choice: a built-in mode, or an imported VS Code theme named by its
// slug. Its string form is the mode's raw value, or "vscode:" followed by the slug.
struct EditorThemeSelection {
    struct InstalledVSCode {
        QString slug;
        bool operator==(const InstalledVSCode&) const = default;
    };

    std::variant<EditorThemeMode, InstalledVSCode> value;

    static constexpr QLatin1StringView installedPrefix { "vscode:" };

    static EditorThemeSelection builtin(EditorThemeMode mode) { return { mode }; }
    static EditorThemeSelection installedVSCode(QString slug) { return { InstalledVSCode { std::move(slug) } }; }

    // Never fails: "vscode:" with something after it is an imported theme (the rest verbatim), an
    // exact mode raw value is that mode, anything else is the system mode.
    static EditorThemeSelection fromRawValue(QStringView raw);
    QString rawValue() const;

    bool operator==(const EditorThemeSelection&) const = default;
};

} // namespace EditorEngine
