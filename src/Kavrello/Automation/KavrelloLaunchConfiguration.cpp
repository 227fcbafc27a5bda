/*
 * Turns the command-line arguments of an interface-test launch into a configuration value, and
 * writes themes and rectangles as text. Parsing walks the arguments once: plain switches are
 * looked up in a table of member pointers, while value switches consume the argument after them
 * and pass it to a small converter. Default workspace roots are filled in only after that walk, so
 * the order of the arguments can't affect them. Nothing here keeps state between calls, but
 * relative paths depend on the process's current directory.
 */
#include "Kavrello/Automation/KavrelloLaunchConfiguration.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Kavrello {

namespace {

using Configuration = KavrelloLaunchConfiguration;

QUrl folderURL(const QString& path)
{
    QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // cleanPath drops a trailing slash except on a root, so the test keeps "/" from becoming "//".
    if (!absolute.endsWith(u'/'))
        absolute.append(u'/');
    return QUrl::fromLocalFile(absolute);
}

QUrl fileURL(const QString& path)
{
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

Configuration::AutomationTheme themeFromText(const QString& value)
{
    const QString lowered = value.toLower();
    if (lowered == u"light")
        return Configuration::AutomationTheme::light;
    if (lowered == u"dark")
        return Configuration::AutomationTheme::dark;
    // "auto" ends up here along with every unknown word, so the texts of rawValue read back to the
    // same theme.
    return Configuration::AutomationTheme::automatic;
}

std::optional<QSizeF> windowSizeFromText(const QString& value)
{
    QList<double> numbers;
    // Pieces that aren't numbers are dropped rather than refused: "1280xwidex800" still gives 1280
    // by 800, while "1280x800x2" has three numbers and gives nothing.
    for (const QString& piece : value.toLower().split(u'x', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double number = piece.toDouble(&ok);
        if (ok)
            numbers.append(number);
    }
    if (numbers.size() == 2 && numbers[0] >= 980 && numbers[1] >= 620)
        return QSizeF(numbers[0], numbers[1]);
    return std::nullopt;
}

// Both parse and isSwitch read this table, so a new row reaches both. A row for a new automation
// mode must also be added to isAutomationLaunch, which names its fields itself.
const struct Switch {
    const char16_t* flag;
    bool Configuration::*field;
} switchList[] = {
    { u"--uitest-keyboard-navigation", &Configuration::isKeyboardNavigationUITest },
    { u"--uitest-layout-persistence", &Configuration::isLayoutPersistenceUITest },
    { u"--uitest-memory-indexing", &Configuration::isMemoryIndexingUITest },
    { u"--uitest-editor-performance", &Configuration::isEditorPerformanceUITest },
    { u"--uitest-session-restoration", &Configuration::isSessionRestorationUITest },
    { u"--uitest-git-diff", &Configuration::isGitDiffUITest },
    { u"--uitest-real-project", &Configuration::isRealProjectUITest },
    { u"--uitest-terminal-blocks", &Configuration::isTerminalBlocksUITest },
    { u"--uitest-reset-state", &Configuration::shouldResetState },
    { u"--uitest-disable-updates", &Configuration::shouldDisableUpdates },
    { u"--uitest-theme-fixture", &Configuration::shouldSeedThemeFixture },
};

} // namespace

bool KavrelloLaunchConfiguration::isAutomationLaunch() const
{
    return isKeyboardNavigationUITest || isLayoutPersistenceUITest || isMemoryIndexingUITest || isEditorPerformanceUITest
        || isSessionRestorationUITest || isGitDiffUITest || isRealProjectUITest || isTerminalBlocksUITest;
}

KavrelloLaunchConfiguration KavrelloLaunchConfiguration::parse(const QStringList& arguments, const QString& temporaryDirectory,
    const QString& homeDirectory)
{
    Configuration configuration;

    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        bool matched = false;
        for (const auto& each : switchList) {
            if (argument == QStringView(each.flag)) {
                configuration.*each.field = true;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (!isValueSwitch(argument) || index + 1 >= arguments.size())
            continue;
        // Advancing the index consumes the value, so in "--uitest-theme --uitest-git-diff" the
        // second word is read as a theme and turns no mode on.
        const QString& value = arguments[++index];
        if (argument == u"--uitest-workspace-root") {
            configuration.workspaceRootURL = folderURL(value);
        } else if (argument == u"--uitest-open-file") {
            configuration.editorPerformanceOpenFiles.append(fileURL(value));
        } else if (argument == u"--uitest-theme") {
            configuration.uiTestTheme = themeFromText(value);
        } else if (argument == u"--uitest-window-size") {
            // The last occurrence wins even when it is unusable: a bad size after a good one
            // clears it.
            configuration.uiTestWindowSize = windowSizeFromText(value);
        } else {
            // Only "--uitest-settings" is left for this branch, so a new value switch needs its
            // own branch above. The first "=" splits the text: "a=b=c" stores "b=c" under "a", and
            // "=c" is dropped for its empty key.
            const qsizetype equals = value.indexOf(u'=');
            if (equals > 0)
                configuration.uiTestSettings.insert(value.left(equals), value.mid(equals + 1));
        }
    }

    const QDir temporary(temporaryDirectory);
    // An explicit root always wins. With several modes on, the first matching test here decides,
    // since the later ones find the root already set. Modes not named in these tests leave it
    // empty.
    if (!configuration.workspaceRootURL && (configuration.isKeyboardNavigationUITest || configuration.isLayoutPersistenceUITest))
        configuration.workspaceRootURL = folderURL(temporary.filePath(QStringLiteral("KavrelloKeyboardNavigationUITestWorkspace")));
    if (!configuration.workspaceRootURL && configuration.isGitDiffUITest)
        configuration.workspaceRootURL = folderURL(temporary.filePath(QStringLiteral("KavrelloGitDiffUITestWorkspace")));
    if (!configuration.workspaceRootURL && configuration.isEditorPerformanceUITest)
        configuration.workspaceRootURL = folderURL(QDir(homeDirectory).filePath(QStringLiteral("Developments/vscode")));
    if (!configuration.workspaceRootURL && configuration.isTerminalBlocksUITest)
        configuration.workspaceRootURL = folderURL(temporary.filePath(QStringLiteral("KavrelloTerminalBlocksUITestWorkspace")));
    return configuration;
}

bool KavrelloLaunchConfiguration::isSwitch(QStringView argument)
{
    return std::any_of(std::begin(switchList), std::end(switchList), [argument](const Switch& each) { return argument == QStringView(each.flag); });
}

bool KavrelloLaunchConfiguration::isValueSwitch(QStringView argument)
{
    return argument == u"--uitest-workspace-root" || argument == u"--uitest-open-file" || argument == u"--uitest-theme"
        || argument == u"--uitest-window-size" || argument == u"--uitest-settings";
}

QString KavrelloLaunchConfiguration::automationFrameText(const QRectF& rect)
{
    // Negated comparisons also catch NaN, which would otherwise reach lround.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return QStringLiteral("0x0");
    // std::lround rounds halves away from zero.
    return QStringLiteral("%1x%2@%3,%4")
        .arg(std::lround(rect.width()))
        .arg(std::lround(rect.height()))
        .arg(std::lround(rect.x()))
        .arg(std::lround(rect.y()));
}

QString rawValue(KavrelloLaunchConfiguration::AutomationTheme theme)
{
    switch (theme) {
    case KavrelloLaunchConfiguration::AutomationTheme::automatic:
        return QStringLiteral("auto");
    case KavrelloLaunchConfiguration::AutomationTheme::light:
        return QStringLiteral("light");
    case KavrelloLaunchConfiguration::AutomationTheme::dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace Kavrello
