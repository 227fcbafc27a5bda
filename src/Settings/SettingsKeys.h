#pragma once

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>

// The table of the application's settings: every key with its kind, its default and the rule its
// readers follow. `SettingsStore::read` applies the rule, so every reader of a key sees the same
// value:
// - Bool: a stored Boolean, else the default (a text or number counts as absent).
// - Int: a stored integral number, clamped when the key has a range, else the default.
// - Double: a stored number; for the two font sizes 0 or less means the default; then clamped.
// - String: a stored text; texts the key does not accept, and for some keys the empty text, read
//   as the default. A default of none reads as a null QString.
namespace Settings {

struct BoolKey {
    const char* name;
    bool defaultValue;
    QString key() const { return QLatin1StringView(name); }
};

struct IntKey {
    const char* name;
    qint64 defaultValue;
    std::optional<qint64> minimum = std::nullopt;
    std::optional<qint64> maximum = std::nullopt;
    QString key() const { return QLatin1StringView(name); }
};

struct DoubleKey {
    const char* name;
    double defaultValue;
    double minimum;
    double maximum;
    // A stored value of 0 or less reads as the default (instead of being clamped).
    bool nonPositiveIsDefault = false;
    QString key() const { return QLatin1StringView(name); }
};

struct StringKey {
    const char* name;
    // nullptr: no default (reads as a null QString).
    const char* defaultValue;
    // The empty text reads as the default.
    bool emptyIsDefault = false;
    // When set, texts it refuses read as the default.
    bool (*accepts)(QStringView text) = nullptr;
    QString key() const { return QLatin1StringView(name); }
};

namespace SettingsKeys {

bool acceptsEditorTheme(QStringView text);
bool acceptsLineLayoutMode(QStringView text);
bool acceptsDiffViewMode(QStringView text);
bool acceptsCaretShape(QStringView text);

// Sidebar.
inline constexpr BoolKey sidebarAlwaysCompact { "tolva.sidebar.alwaysCompact", false };
inline constexpr BoolKey sidebarTranslucency { "tolva.sidebar.translucency", true };

// Telemetry.
// Nothing is sent until the user opts in: a missing key reads as opted out.
inline constexpr BoolKey telemetryOptOut { "tolva.telemetry.optOut", true };
// "tolva.telemetry.once." followed by an event's wire name; Bool, default false.
QString telemetryOnce(const QString& eventWireName);
// Where opted-in events go (https only) and the token sent with them; set by whoever runs the
// analytics service. Without an endpoint nothing is ever sent.
inline constexpr StringKey telemetryEndpoint { "tolva.telemetry.endpoint", "", true };
inline constexpr StringKey telemetryToken { "tolva.telemetry.token", "", true };

// Update notices: the feed describing the latest release (https; a file in tests). Empty: no
// checks at all.
inline constexpr StringKey updatesFeedURL { "tolva.updates.feedURL", "", true };

// Editor.
inline constexpr StringKey editorTheme { "tolva.editor.theme", "system", false, acceptsEditorTheme };
inline constexpr StringKey editorLineLayoutMode { "tolva.editor.lineLayoutMode", "horizontalScroll", false,
    acceptsLineLayoutMode };
inline constexpr BoolKey editorAutosaveEnabled { "tolva.editor.autosaveEnabled", false };
inline constexpr DoubleKey editorFontSize { "tolva.editor.fontSize", 11.0, 8.0, 24.0, true };
inline constexpr StringKey editorDiffViewMode { "tolva.editor.diffViewMode", "unified", false, acceptsDiffViewMode };

// Terminal.
// Empty or absent: the system's monospaced font. Registered when the Nerd Font is installed.
inline constexpr StringKey terminalFontName { "tolva.terminal.fontName", nullptr, true };
inline constexpr DoubleKey terminalFontSize { "tolva.terminal.fontSize", 12.0, 8.0, 28.0, true };
// Empty or absent: the default theme, which follows light and dark.
inline constexpr StringKey terminalColorTheme { "tolva.terminal.colorTheme", "", true };
inline constexpr StringKey terminalCaretShape { "tolva.terminal.caretShape", "block", false, acceptsCaretShape };
inline constexpr BoolKey terminalCaretBlink { "tolva.terminal.caretBlink", false };
inline constexpr IntKey terminalScrollbackLines { "tolva.terminal.scrollbackLines", 10000, 500, 50000 };
inline constexpr DoubleKey terminalScrollSensitivity { "tolva.terminal.scrollSensitivity", 1.0, 0.5, 2.0 };
inline constexpr BoolKey terminalCopyOnSelect { "tolva.terminal.copyOnSelect", false };
inline constexpr BoolKey terminalConfirmMultilinePaste { "tolva.terminal.confirmMultilinePaste", true };
inline constexpr BoolKey terminalAutosuggestions { "tolva.terminal.autosuggestions", true };
// Pane shells start as interactive non-login shells that inherit the application's environment;
// true starts them as login shells, which read the system and user profiles first.
inline constexpr BoolKey terminalLoginShell { "tolva.terminal.loginShell", false };
inline constexpr BoolKey terminalCommandBlocks { "tolva.terminal.commandBlocks", true };
inline constexpr BoolKey terminalCommandFinishedAlerts { "tolva.terminal.commandFinishedAlerts", true };
// Below 1: no alert at all (the reader's rule; the value is not clamped).
inline constexpr IntKey terminalNotifyThresholdSeconds { "tolva.terminal.notifyThresholdSeconds", 10 };
inline constexpr BoolKey terminalAiFinishedAlerts { "tolva.terminal.aiFinishedAlerts", true };
inline constexpr BoolKey terminalUseMetalRenderer { "tolva.terminal.useMetalRenderer", true };

// Agents and the plug-in.
inline constexpr BoolKey agentsCaptureGoal { "tolva.agents.captureGoal", true };
inline constexpr BoolKey pluginInstallDismissed { "tolva.plugin.installDismissed", false };
inline constexpr StringKey pluginInstallDismissedVersion { "tolva.plugin.installDismissedVersion", nullptr };
inline constexpr BoolKey pluginCooperativeEverSeen { "tolva.plugin.cooperativeEverSeen", false };

// Window frame, as "{{x, y}, {w, h}}".
inline constexpr StringKey contentWindowFrame { "tolva.contentWindow.frame", nullptr };

// First run.
inline constexpr BoolKey onboardingCompleted { "tolva.onboarding.completed.v1", false };
// Clamped to the tour's steps by the tour itself.
inline constexpr IntKey onboardingStep { "tolva.onboarding.step", 0 };
inline constexpr BoolKey fullDiskAccessPrompted { "tolva.fullDiskAccess.prompted.v1", false };

// The terminal font's registered values, registered once at start-up before the first terminal:
// the size always, the Nerd Font's name only when that font is installed.
inline constexpr const char* nerdFontName = "JetBrainsMono Nerd Font Mono";
QJsonObject registeredTerminalFontDefaults(bool nerdFontInstalled);

} // namespace SettingsKeys
} // namespace Settings
