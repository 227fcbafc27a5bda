/*
 * Checks what command line flags turn into: defaults, parsed values, repeated flags and the
 * workspace root chosen when none is given. The local parse helper feeds in a fixed program path,
 * temporary folder and home folder, so that the expected default roots are the same on every
 * machine. The frame text is checked apart from parsing, on plain rectangles.
 */
#include "Kavrello/Automation/KavrelloLaunchConfiguration.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Configuration = KavrelloLaunchConfiguration;

Configuration parse(QStringList arguments)
{
    // The program's path comes first, as in a real argument list, so the flags under test start at
    // the second place.
    arguments.prepend(QStringLiteral("/usr/bin/tolva"));
    return Configuration::parse(arguments, QStringLiteral("/tmp/t"), QStringLiteral("/home/u"));
}

// A trailing slash in the path stays in the URL and counts when URLs are compared: the workspace
// roots below are written with one, the opened files without.
QUrl folder(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

TEST(KavrelloLaunchConfiguration, AnOrdinaryLaunchHasTheDefaults)
{
    EXPECT_EQ(parse({}), Configuration {});
    // A list without even a program name must parse too.
    EXPECT_EQ(Configuration::parse({}), Configuration {});
    EXPECT_FALSE(parse({ QStringLiteral("--uitest-reset-state") }).isAutomationLaunch()) << "resetting alone is no mode";
    EXPECT_TRUE(parse({ QStringLiteral("--uitest-terminal-blocks") }).isAutomationLaunch());
    EXPECT_FALSE(parse({ QStringLiteral("--UITEST-GIT-DIFF") }).isGitDiffUITest) << "flags match exactly";
}

TEST(KavrelloLaunchConfiguration, ValuesOfTheValueFlags)
{
    struct Row {
        QStringList arguments;
        std::optional<QSizeF> size;
    };
    // Pieces that are not numbers are dropped before counting: 1400xabcx900 leaves two numbers and
    // passes, 1400x900x10 leaves three and fails. 900x700 and 1400x600 are well formed yet
    // refused, so there is a lower bound as well. The last flag decides, even when its junk undoes
    // a good size before it.
    const Row sizes[] = {
        { { "--uitest-window-size", "1400x900" }, QSizeF(1400, 900) },
        { { "--uitest-window-size", "1400X900" }, QSizeF(1400, 900) },
        { { "--uitest-window-size", "900x700" }, std::nullopt },
        { { "--uitest-window-size", "1400x600" }, std::nullopt },
        { { "--uitest-window-size", "1400x900x10" }, std::nullopt },
        { { "--uitest-window-size", "1400xabcx900" }, QSizeF(1400, 900) },
        { { "--uitest-window-size", "1400x900", "--uitest-window-size", "junk" }, std::nullopt },
    };
    for (const Row& row : sizes)
        EXPECT_EQ(parse(row.arguments).uiTestWindowSize, row.size) << row.arguments.join(u' ').toStdString();

    using Theme = Configuration::AutomationTheme;
    EXPECT_EQ(parse({ "--uitest-theme", "Dark" }).uiTestTheme, Theme::dark);
    EXPECT_EQ(parse({ "--uitest-theme", "system" }).uiTestTheme, Theme::automatic);
    // An unknown name gives automatic; it does not leave the earlier light in place.
    EXPECT_EQ(parse({ "--uitest-theme", "light", "--uitest-theme", "sepia" }).uiTestTheme, Theme::automatic);

    // The text is split at its first equals sign, so a=b=c gives a the value b=c. An empty key or
    // a missing sign drops the entry, and a repeated key keeps its last value.
    const Configuration settings = parse({ "--uitest-settings", "a=b=c", "--uitest-settings", "=x", "--uitest-settings", "novalue",
        "--uitest-settings", "k=1", "--uitest-settings", "k=2" });
    EXPECT_EQ(settings.uiTestSettings, (QMap<QString, QString> { { "a", "b=c" }, { "k", "2" } }));

    // Unlike the size and the theme, opened files add up, in the order given, and their paths are
    // cleaned: /src/./a/../b.c becomes /src/b.c.
    const Configuration files = parse({ "--uitest-open-file", "/src/./a/../b.c", "--uitest-open-file", "/x.c" });
    EXPECT_EQ(files.editorPerformanceOpenFiles, (QList<QUrl> { folder("/src/b.c"), folder("/x.c") }));
}

TEST(KavrelloLaunchConfiguration, WorkspaceRootsAndTheirDefaults)
{
    struct Row {
        QStringList arguments;
        std::optional<QUrl> root;
        bool resets;
    };
    // A root given explicitly beats a mode's default, and the last one given wins. A root flag
    // with nothing after it counts as absent. Keyboard navigation goes before git diff when both
    // are set, and session restoration has no default root.
    const Row rows[] = {
        { { "--uitest-workspace-root", "/w/a", "--uitest-workspace-root", "/w/b" }, folder("/w/b/"), false },
        // A value flag takes the next argument whatever it is.
        { { "--uitest-workspace-root", "--uitest-reset-state" }, QUrl::fromLocalFile(QDir::current().absoluteFilePath("--uitest-reset-state") + "/"), false },
        { { "--uitest-git-diff", "--uitest-workspace-root" }, folder("/tmp/t/KavrelloGitDiffUITestWorkspace/"), false },
        { { "--uitest-git-diff", "--uitest-keyboard-navigation" }, folder("/tmp/t/KavrelloKeyboardNavigationUITestWorkspace/"), false },
        { { "--uitest-layout-persistence" }, folder("/tmp/t/KavrelloKeyboardNavigationUITestWorkspace/"), false },
        { { "--uitest-editor-performance" }, folder("/home/u/Developments/vscode/"), false },
        { { "--uitest-terminal-blocks", "--uitest-reset-state" }, folder("/tmp/t/KavrelloTerminalBlocksUITestWorkspace/"), true },
        { { "--uitest-session-restoration" }, std::nullopt, false },
    };
    for (const Row& row : rows) {
        const Configuration configuration = parse(row.arguments);
        EXPECT_EQ(configuration.workspaceRootURL, row.root) << row.arguments.join(u' ').toStdString();
        EXPECT_EQ(configuration.shouldResetState, row.resets) << row.arguments.join(u' ').toStdString();
    }
}

TEST(KavrelloLaunchConfiguration, AutomationFrameText)
{
    // Each number is rounded by itself, halves away from zero: 760.5 gives 761, -0.5 gives -1. A
    // side that is zero or negative turns the whole text into 0x0, with no position.
    EXPECT_EQ(Configuration::automationFrameText(QRectF(10, 20, 1180.4, 760.5)), "1180x761@10,20");
    EXPECT_EQ(Configuration::automationFrameText(QRectF(-0.5, 2.5, 10, 10)), "10x10@-1,3");
    EXPECT_EQ(Configuration::automationFrameText(QRectF(10, 20, 0, 100)), "0x0");
    EXPECT_EQ(Configuration::automationFrameText(QRectF(10, 20, 100, -1)), "0x0");
}

} // namespace
} // namespace Kavrello
