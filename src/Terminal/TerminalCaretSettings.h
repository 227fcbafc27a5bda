#pragma once

#include "Marrowick/Core/CursorStyle.h"
#include "Terminal/TerminalCaretShape.h"

namespace Settings {
class SettingsStore;
}

namespace Terminal {

// The caret's shape and blinking, read fresh from the settings store at each call (no cache).
namespace TerminalCaretSettings {

inline constexpr const char* shapeKey = "tolva.terminal.caretShape";
inline constexpr const char* blinkKey = "tolva.terminal.caretBlink";

// Block when absent or not one of the raw values.
TerminalCaretShape shape(const Settings::SettingsStore& settings);
void setShape(Settings::SettingsStore& settings, TerminalCaretShape shape);
bool blink(const Settings::SettingsStore& settings);
void setBlink(Settings::SettingsStore& settings, bool blink);

Marrowick::CursorStyle cursorStyle(TerminalCaretShape shape, bool blink);
Marrowick::CursorStyle cursorStyle(const Settings::SettingsStore& settings);

} // namespace TerminalCaretSettings
} // namespace Terminal
