/*
 * Supplies a terminal pane's application version, with a non-empty fallback, and its scrollback
 * length, which is read from the settings on each call.
 */
#include "Terminal/TerminalStartValues.h"

#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include <QCoreApplication>

namespace Terminal {

QString applicationShortVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

int scrollbackLines(const Settings::SettingsStore& settings)
{
    return int(settings.read(Settings::SettingsKeys::terminalScrollbackLines));
}

} // namespace Terminal
