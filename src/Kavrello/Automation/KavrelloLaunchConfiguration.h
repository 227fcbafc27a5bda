#pragma once

#include <QDir>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Kavrello {

// The switches interface-automation launches start the application with ("--uitest-…"). An
// ordinary launch has none of them and gets the all-default value.
struct KavrelloLaunchConfiguration {
    enum class AutomationTheme {
        automatic,
        light,
        dark,
    };

    bool isKeyboardNavigationUITest = false;
    bool isLayoutPersistenceUITest = false;
    bool isMemoryIndexingUITest = false;
    bool isEditorPerformanceUITest = false;
    bool isSessionRestorationUITest = false;
    bool isGitDiffUITest = false;
    bool isRealProjectUITest = false;
    bool isTerminalBlocksUITest = false;
    bool shouldResetState = false;
    // A folder: the URL's path ends in "/".
    std::optional<QUrl> workspaceRootURL;
    QList<QUrl> editorPerformanceOpenFiles;
    AutomationTheme uiTestTheme = AutomationTheme::automatic;
    bool shouldDisableUpdates = false;
    std::optional<QSizeF> uiTestWindowSize;
    QMap<QString, QString> uiTestSettings;
    bool shouldSeedThemeFixture = false;

    bool operator==(const KavrelloLaunchConfiguration&) const = default;

    // One of the eight automation modes is on (resetting state alone is an ordinary launch).
    bool isAutomationLaunch() const;

    // Never fails; unknown arguments are skipped, and a value flag takes the next argument
    // whatever it looks like. The folders are where the modes' default roots go.
    static KavrelloLaunchConfiguration parse(const QStringList& arguments, const QString& temporaryDirectory = QDir::tempPath(),
        const QString& homeDirectory = QDir::homePath());

    // The automation switches the parse knows: Boolean ones, and those that take the next argument.
    static bool isSwitch(QStringView argument);
    static bool isValueSwitch(QStringView argument);

    // "WxH@X,Y", each rounded half away from zero; "0x0" for an empty rectangle.
    static QString automationFrameText(const QRectF& rect);
};

// "auto", "light", "dark".
QString rawValue(KavrelloLaunchConfiguration::AutomationTheme theme);

} // namespace Kavrello
