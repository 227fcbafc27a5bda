#pragma once

#include <QString>

namespace EditorEngine {

// Why a VS Code theme could not be read. Equal when the kind and the message are.
struct VSCodeThemeParseError {
    enum class Kind {
        invalidJSON,
        emptyInput,
        missingColors,
    };

    Kind kind;
    // Only `invalidJSON` carries one.
    QString message;

    static VSCodeThemeParseError invalidJSON(QString message) { return { Kind::invalidJSON, std::move(message) }; }
    static VSCodeThemeParseError emptyInput() { return { Kind::emptyInput, {} }; }
    static VSCodeThemeParseError missingColors() { return { Kind::missingColors, {} }; }

    bool operator==(const VSCodeThemeParseError&) const = default;
};

} // namespace EditorEngine
