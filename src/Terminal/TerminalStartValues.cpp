#include "Terminal/TerminalStartValues.h"

#include "Settings/SettingsStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace Terminal {

QString applicationShortVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

int scrollbackLines(const Settings::SettingsStore& settings)
{
    constexpr qint64 absent = std::numeric_limits<qint64>::min();
    const qint64 stored = settings.intValue(QLatin1StringView(terminalScrollbackLinesKey), absent);
    if (stored == absent)
        return defaultTerminalScrollbackLines;
    return int(std::clamp<qint64>(stored, minTerminalScrollbackLines, maxTerminalScrollbackLines));
}

} // namespace Terminal
