#pragma once

#include "EditorEngine/Themes/VSCodeTokenColor.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <expected>
#include <optional>
#include <vector>

namespace EditorEngine {

// The parts of a VS Code theme file the editor reads; every key may be missing, other keys are
// ignored, and a JSON null reads as missing.
struct VSCodeThemeDocument {
    std::optional<QString> name;
    std::optional<QString> type;
    // Only the string values of "colors"; values of other kinds are passed over.
    std::optional<QHash<QString, QString>> colors;
    std::optional<std::vector<VSCodeTokenColor>> tokenColors;

    // Strict JSON (no comments, no trailing commas) with the shapes above; the message says what
    // was wrong.
    static std::expected<VSCodeThemeDocument, QString> decode(const QByteArray& json);
};

} // namespace EditorEngine
