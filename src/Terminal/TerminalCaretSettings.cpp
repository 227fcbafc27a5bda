/*
 * Translates the caret's shape and blink flag between the settings store, on-screen names and the
 * engine's cursor style. A stored shape goes through the raw strings to the enum, and cursorStyle
 * then joins it with the blink flag into one of six styles. Nothing is kept between calls, so the
 * next read sees a changed setting.
 */
#include "Terminal/TerminalCaretSettings.h"

#include "Settings/SettingsStore.h"

namespace Terminal {

// These strings are what lies in the user's settings: with one renamed, a choice saved earlier no
// longer matches and reads as block.
QString rawValue(TerminalCaretShape shape)
{
    switch (shape) {
    case TerminalCaretShape::underline:
        return QStringLiteral("underline");
    case TerminalCaretShape::bar:
        return QStringLiteral("bar");
    case TerminalCaretShape::block:
        break;
    }
    // Block leaves the switch and returns here, so every path gives a value.
    return QStringLiteral("block");
}

std::optional<TerminalCaretShape> terminalCaretShape(const QString& raw)
{
    // Inverts rawValue by trying each shape, so the two directions cannot disagree. A shape left
    // out of the array could be saved but not read back.
    for (TerminalCaretShape shape : allTerminalCaretShapes) {
        if (rawValue(shape) == raw)
            return shape;
    }
    return std::nullopt;
}

QString displayName(TerminalCaretShape shape)
{
    switch (shape) {
    case TerminalCaretShape::underline:
        return QStringLiteral("Underline");
    case TerminalCaretShape::bar:
        return QStringLiteral("Bar");
    case TerminalCaretShape::block:
        break;
    }
    return QStringLiteral("Block");
}

namespace TerminalCaretSettings {

TerminalCaretShape shape(const Settings::SettingsStore& settings)
{
    const auto stored = settings.value(QLatin1StringView(shapeKey));
    // A stored value of another type, such as a number, counts as absent.
    if (!stored || !stored->isString())
        return TerminalCaretShape::block;
    return terminalCaretShape(stored->toString()).value_or(TerminalCaretShape::block);
}

void setShape(Settings::SettingsStore& settings, TerminalCaretShape shape)
{
    (void)settings.setString(QLatin1StringView(shapeKey), rawValue(shape));
}

bool blink(const Settings::SettingsStore& settings)
{
    return settings.boolValue(QLatin1StringView(blinkKey), false);
}

void setBlink(Settings::SettingsStore& settings, bool blink)
{
    (void)settings.setBool(QLatin1StringView(blinkKey), blink);
}

Marrowick::CursorStyle cursorStyle(TerminalCaretShape shape, bool blink)
{
    using Marrowick::CursorStyle;
    // For example, bar with blink false gives steadyBar.
    switch (shape) {
    case TerminalCaretShape::underline:
        return blink ? CursorStyle::blinkUnderline : CursorStyle::steadyUnderline;
    case TerminalCaretShape::bar:
        return blink ? CursorStyle::blinkBar : CursorStyle::steadyBar;
    case TerminalCaretShape::block:
        break;
    }
    return blink ? CursorStyle::blinkBlock : CursorStyle::steadyBlock;
}

Marrowick::CursorStyle cursorStyle(const Settings::SettingsStore& settings)
{
    return cursorStyle(shape(settings), blink(settings));
}

} // namespace TerminalCaretSettings
} // namespace Terminal
