/*
 * Turns the settings texts of an interface-test launch into typed JSON values and writes theme
 * files for such tests to import. interfaceTestSettings starts from the defaults, lays the
 * launch's own texts over them and sends each through parseInterfaceTestSettingValue. The launch
 * flag and the fixture writer stand apart from that path and share no state with it.
 */
#include "Kavrello/Automation/InterfaceTestSetUp.h"

#include "Platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <optional>

#include <locale.h>

namespace Kavrello {

namespace {

// A colour theme as the editor's theme importer reads it (287 bytes).
constexpr char importableTheme[] = R"({
    "name": "UITest Imported",
    "type": "dark",
    "colors": {
        "editor.background": "#102030",
        "editor.foreground": "#E0E0E0"
    },
    "tokenColors": [
        {
            "scope": "comment",
            "settings": { "foreground": "#7F9F7F" }
        }
    ]
})";

// Cut off in the middle (36 bytes).
constexpr char brokenTheme[] = R"({ "name": "Broken Theme", "colors": )";

// A terminal colour preset with the two core colours only (615 bytes).
constexpr char importableITermColors[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Background Color</key>
    <dict>
        <key>Red Component</key><real>0.0627</real>
        <key>Green Component</key><real>0.1255</real>
        <key>Blue Component</key><real>0.1882</real>
    </dict>
    <key>Foreground Color</key>
    <dict>
        <key>Red Component</key><real>0.8784</real>
        <key>Green Component</key><real>0.8784</real>
        <key>Blue Component</key><real>0.8784</real>
    </dict>
</dict>
</plist>)";

// Succeeds only if strtod consumes the whole text: "1.5" gives 1.5, while "1.5x" and "1,5" stop
// early and give nothing. The fixed C locale keeps the point as decimal separator whatever the
// user's locale is.
std::optional<double> cLocaleNumber(const QByteArray& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // An empty text would end where it starts and pass as 0, and strtod would skip leading blanks,
    // so both are turned away first.
    if (text.isEmpty() || std::isspace(static_cast<unsigned char>(text.front())) || text.contains('\0'))
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale);
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

bool isInterfaceTestLaunch()
{
    // Needs the application object to exist at the first call, since the arguments are read then
    // and the answer is kept.
    static const bool flag = KavrelloLaunchConfiguration::parse(QCoreApplication::arguments()).isAutomationLaunch();
    return flag;
}

QMap<QString, QString> interfaceTestDefaultSettings()
{
    return { { QStringLiteral("tolva.sidebar.alwaysCompact"), QStringLiteral("false") } };
}

// The order decides the type: "TRUE" is a boolean, "42" an integer and "1e3" the double 1000.
// Twenty nines match the whole-number pattern but do not fit, so they fall through to a double.
QJsonValue parseInterfaceTestSettingValue(const QString& text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (wholeNumber.match(text).hasMatch()) {
        bool fits = false;
        const qlonglong integer = text.toLongLong(&fits);
        if (fits)
            return integer;
    }
    if (const std::optional<double> number = cLocaleNumber(text.toUtf8()); number && std::isfinite(*number))
        return *number;
    return text;
}

QJsonObject interfaceTestSettings(const KavrelloLaunchConfiguration& configuration)
{
    if (!configuration.isAutomationLaunch())
        return {};
    QMap<QString, QString> texts = interfaceTestDefaultSettings();
    // Inserting the launch's map replaces defaults with the same key.
    texts.insert(configuration.uiTestSettings);
    QJsonObject values;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        values.insert(it.key(), parseInterfaceTestSettingValue(it.value()));
    return values;
}

void seedThemeFixtures(const QString& workspaceFolder)
{
    const QString folder = workspaceFolder + QStringLiteral("/Fixtures");
    QDir().mkpath(folder);
    // QByteArray measures each array up to its terminating zero, so that byte is not written to
    // the file.
    const std::pair<const char*, QByteArray> files[] = {
        { "ImportableTheme.json", QByteArray(importableTheme) },
        { "ImportableThemeBroken.json", QByteArray(brokenTheme) },
        { "ImportableTheme.itermcolors", QByteArray(importableITermColors) },
    };
    for (const auto& [name, contents] : files) {
        Platform::AtomicFile::write(folder + u'/' + QLatin1String(name), contents);
    }
}

} // namespace Kavrello
