#pragma once

#include "EditorEngine/Themes/EditorThemePaletteKind.h"
#include "EditorEngine/Themes/ParsedVSCodeTheme.h"
#include "EditorEngine/Themes/VSCodeThemeDocument.h"
#include "EditorEngine/Themes/VSCodeThemeParseError.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <expected>
#include <optional>

namespace EditorEngine {

// Reads a VS Code colour theme (JSON with comments and trailing commas) into a complete editor
// palette; colours the file does not give take fixed fallbacks for its dark or light kind.
// Stateless: any thread, calls in parallel.
class VSCodeThemeParser {
public:
    using Result = std::expected<ParsedVSCodeTheme, VSCodeThemeParseError>;

    // Bytes must be UTF-8 (a leading byte-order mark is skipped).
    static Result parse(const QByteArray& data);
    static Result parse(const QString& text);

    // Removes comments outside strings and commas before a closing bracket or at the end, keeping
    // everything else, line ends of line comments included. Works on UTF-16 units: a line comment
    // ends at LF, and CR counts as whitespace.
    static QString stripJSONComments(const QString& text);

    // Light for "light", "hclight" and "hc-light" in any letter case; dark otherwise.
    static EditorThemePaletteKind paletteKind(const std::optional<QString>& type);

    // "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa", the "#" optional, spaces around ignored.
    static std::optional<QColor> color(const QString& hex);

    static Result buildTheme(const QByteArray& json);

private:
    static ParsedVSCodeTheme buildTheme(const VSCodeThemeDocument& document);
};

} // namespace EditorEngine
