// workspace-panel-preview: the right panel's tabs over sample data.
//   --trailing          the tab bar after the content (default: before it)
//   --tab files|search|git
//   --dark, --light     the colour scheme (default: the desktop's)
//   --screenshot FILE   save a picture of the window once shown, then quit

#include "Shell/ApplicationAppearance.h"
#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Preview/WorkspacePanelPreview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>

using namespace WorkspacePanel;

// Turns the options into one preview window and runs it until it is closed or the screenshot is
// taken.
int main(int argc, char** argv)
{
    // Has to exist before any widget is made. It is also declared before the preview, so it is
    // destroyed after it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("workspace-panel-preview"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption trailing(QStringLiteral("trailing"), QStringLiteral("Tab bar after the content."));
    const QCommandLineOption tab(QStringLiteral("tab"), QStringLiteral("The tab shown first."), QStringLiteral("files|search|git"), QStringLiteral("files"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Dark colours."));
    const QCommandLineOption light(QStringLiteral("light"), QStringLiteral("Light colours."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save a picture and quit."), QStringLiteral("file"));
    parser.addOptions({ trailing, tab, dark, light, screenshot });
    // Ends the program itself for --help or an unknown option.
    parser.process(application);

    // Set before the window is built, so it starts in the chosen colours. Dark wins if both
    // options are given; with neither, the preference is left alone.
    if (parser.isSet(dark) || parser.isSet(light))
        Shell::ApplicationAppearance::instance().setPreferredColorScheme(parser.isSet(dark) ? Shell::ColorScheme::dark : Shell::ColorScheme::light);
    WorkspacePanelPreview preview(parser.isSet(trailing) ? WorkspacePanelTabBarPlacement::trailing : WorkspacePanelTabBarPlacement::leading);
    preview.setWindowTitle(QStringLiteral("Workspace panel preview"));
    const QString shown = parser.value(tab);
    // Any value other than "search" or "git" shows the files tab.
    preview.selectPanel(shown == u"search" ? WorkspacePanelPreview::Panel::search
            : shown == u"git"              ? WorkspacePanelPreview::Panel::git
                                           : WorkspacePanelPreview::Panel::files);
    preview.resize(346, 560);
    preview.show();
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        // The timer can only fire once exec() runs, and the 600 ms give the window time to appear.
        // The file name is captured by value because it goes out of scope before then.
        QTimer::singleShot(600, &preview, [&preview, file] {
            preview.grab().save(file);
            QApplication::quit();
        });
    }
    return application.exec();
}
