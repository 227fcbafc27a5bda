#pragma once

#include "Terminal/TerminalColorProfile.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <vector>

namespace Settings {
class SettingsStore;
}

namespace Terminal {

// Why importing a colour preset failed; `message()` is what the user is shown.
struct TerminalThemeError {
    enum class Kind {
        // The file could not be read, or the theme not written (`detail` holds the system's text).
        fileError,
        // The bytes are no property list at all.
        parseError,
        notAPlist,
        missingAnsiColor,
        missingCoreColors,
    };
    Kind kind = Kind::notAPlist;
    // The palette index of `missingAnsiColor`.
    int index = 0;
    QString detail;

    QString message() const;
    bool operator==(const TerminalThemeError&) const = default;
};

// Terminal colour themes imported from ".itermcolors" presets (XML or binary property lists) and
// stored as compact JSON files, one per theme, named after the preset file; and the selected
// theme's name in the settings. Listing, reading and deleting never fail visibly; only the import
// reports errors. Main thread only.
class TerminalThemeStore {
public:
    struct StoredColor {
        int r = 0;
        int g = 0;
        int b = 0;
        bool operator==(const StoredColor&) const = default;
    };

    struct StoredTheme {
        QString name;
        StoredColor foreground;
        StoredColor background;
        StoredColor caret;
        StoredColor caretText;
        std::vector<StoredColor> ansi;

        // "15;0" on a dark background (luminance below one half), else "0;15".
        QString colorFGBG() const;
        QByteArray toJson() const;
        static std::optional<StoredTheme> fromJson(const QByteArray& json);
        bool operator==(const StoredTheme&) const = default;
    };

    static constexpr const char* selectionKey = "tolva.terminal.colorTheme";

    // The application's store: $XDG_DATA_HOME/tolva/TerminalThemes and the standard settings.
    static TerminalThemeStore standard();
    TerminalThemeStore(QString themesDirectory, Settings::SettingsStore& settings);

    // The folder, created when missing; the system's text when it cannot be.
    std::expected<QString, QString> themesDirectory() const;
    // Names of the stored themes (".json" files, contents unread), in plain string order.
    QStringList storedThemeNames() const;
    // Reads, converts and stores one preset; answers the stored theme's name. Does not select it.
    std::expected<QString, TerminalThemeError> importITermColors(const QString& presetPath) const;
    // Removes the theme; clears the selection when it named the theme. A name that is not a plain
    // file name of the folder deletes nothing.
    void deleteTheme(const QString& name) const;
    static bool isThemeName(const QString& name);
    // The stored theme of that name, when its file can be read and decoded.
    std::optional<StoredTheme> storedTheme(const QString& name) const;
    // The selected theme, when one is selected and readable.
    std::optional<StoredTheme> selectedTheme() const;

    // The selected theme whatever the appearance; without one (or when it cannot be read) the
    // built-in dark or light profile.
    TerminalColorProfile colorProfile(bool isDark) const;
    // Every colour opaque; "15;0" on a dark background (luminance below one half), else "0;15".
    static TerminalColorProfile makeProfile(const StoredTheme& theme);

    // None for a missing key and for the empty string.
    std::optional<QString> selectedThemeName() const;
    // None stores the empty string rather than removing the key.
    void setSelectedThemeName(const std::optional<QString>& name) const;

    // One colour entry of a preset ("Red Component" … as numbers 0 to 1); none when it is absent,
    // not a dictionary, or a component is missing, not a number or not finite-or-infinite (NaN).
    static std::optional<StoredColor> readColor(const void* presetDictionary, const char* key);
    // 0 when c ≤ 0, else min(c, 1) × 255 truncated.
    static int componentByte(double component);

private:
    QString directory_;
    Settings::SettingsStore* settings_;
};

} // namespace Terminal
