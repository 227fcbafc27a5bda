#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Terminal {

// The caret's shape as the settings store it.
enum class TerminalCaretShape { block, underline, bar };

inline constexpr std::array<TerminalCaretShape, 3> allTerminalCaretShapes { TerminalCaretShape::block,
    TerminalCaretShape::underline, TerminalCaretShape::bar };

QString rawValue(TerminalCaretShape shape);
// Exact raw values only; "Bar" or "" give none.
std::optional<TerminalCaretShape> terminalCaretShape(const QString& raw);
QString displayName(TerminalCaretShape shape);

} // namespace Terminal
