#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"
#include "EditorUI/TextView/EditorFont.h"
#include "EditorUI/Themes/EditorFontSettings.h"
#include "EditorUI/Themes/EditorThemeAppearance.h"
#include "EditorUI/Views/MarkdownWebLibrary.h"
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Launch/KavrelloCommandLine.h"
#include "Kavrello/Automation/KavrelloLaunchConfiguration.h"
#include "Kavrello/App/LogFilter.h"
#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"
#include "Settings/SettingsStore.h"
#include "Terminal/LoginShell.h"
#include "Terminal/MemoryPressureMonitor.h"
#include "Terminal/TerminalEngineLog.h"
#include "Terminal/TerminalFontSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <pwd.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Read before any display is needed: --help and --version answer without one.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    const Kavrello::KavrelloCommandLine commandLine = Kavrello::KavrelloCommandLine::parse(rawArguments);
    const QByteArray executableName = QFileInfo(rawArguments.value(0, QStringLiteral("tolva"))).fileName().toLocal8Bit();
    switch (commandLine.action) {
    case Kavrello::KavrelloCommandLine::Action::help:
        std::fputs(Kavrello::KavrelloCommandLine::usage(QString::fromLocal8Bit(executableName)).toLocal8Bit().constData(), stdout);
        return 0;
    case Kavrello::KavrelloCommandLine::Action::version:
        std::printf("tolva %s\n", TOLVA_VERSION);
        return 0;
    case Kavrello::KavrelloCommandLine::Action::usageError:
        std::fprintf(stderr, "%s: %s\n%s", executableName.constData(), commandLine.error.toLocal8Bit().constData(),
            Kavrello::KavrelloCommandLine::usage(QString::fromLocal8Bit(executableName)).toLocal8Bit().constData());
        return 2;
    case Kavrello::KavrelloCommandLine::Action::run:
        break;
    }
    // Qt sees only the application's own arguments: a program's arguments after "--" are its own.
    int qtArgc = static_cast<int>(commandLine.ownArguments.size());

    // Before any thread starts: the GL driver's settings are read from the environment.
    Marrowick::GlRenderContext::configureProcess();
    // Before anything Qt prints: its font warnings go through the application's logging rules.
    Kavrello::LogFilter::install();
    // The terminal engine's lines join the application's log; those output can cause, at debug level.
    Terminal::TerminalEngineLog::install();
    // No GL context is made here: the terminals make theirs off the main thread once the window is
    // on screen. The Markdown preview's engine wants shared contexts, said before the application
    // as Qt wants it, with a shared context Qt does not make at its start.
    EditorUI::MarkdownWebLibrary::prepareProcess();
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("tolva"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolva"));
    // Shells see it as TERM_PROGRAM_VERSION.
    QApplication::setApplicationVersion(QStringLiteral(TOLVA_VERSION));
    // Closing the last window asks to quit; the application decides when it ends.
    QApplication::setQuitOnLastWindowClosed(false);

    // The editor's colours follow the application's light or dark state; its font settings exist
    // before the first editor view.
    EditorUI::EditorThemeAppearance::followApplication();
    Terminal::TerminalFontSettings::registerDefaults(Settings::SettingsStore::standard());
    EditorUI::EditorFontSettings::shared();
    // The first editor or diff opened then finds the font database loaded.
    EditorUI::prepareEditorFont();

    // Without Qt's own options, which QApplication took out.
    const QStringList arguments = QCoreApplication::arguments();
    Kavrello::KavrelloApplication::Options options;
    options.configuration = Kavrello::KavrelloLaunchConfiguration::parse(arguments);
    options.arguments = arguments;
    // A window with no saved session opens its workspace where tolva was started, as a terminal
    // opens its shell there (a desktop launcher starts it in the home folder).
    // (Interface-test launches keep their own folders: their fixtures write into the root.)
    const bool interfaceTest = std::any_of(arguments.begin(), arguments.end(), [](const QString& each) { return each.startsWith(u"--uitest"); });
    if (!options.configuration.workspaceRootURL && !interfaceTest) {
        const QFileInfo started(QDir::currentPath());
        if (started.isDir())
            options.configuration.workspaceRootURL = QUrl::fromLocalFile(started.absoluteFilePath());
    }

    // Swift, TypeScript, TSX and JSON highlight with tree-sitter; other languages fall through
    // to the regex grammars.
    EditorSyntaxTreeSitter::registerTreeSitterProvider();
    // An installed Claude Code plug-in gets this version's hooks.
    options.agentHooksHome = QDir::homePath();

    std::string userName;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        userName = entry->pw_name;
    options.shell = Terminal::LoginShell::fromEnvironment(Marrowick::processEnvironment(), QDir::homePath().toStdString(), userName);

    // `tolva -- PROGRAM ARGS...` runs that program in a window of its own, away from the saved
    // session; the application ends with it.
    std::optional<Kavrello::WindowSessionCoordinator> programSessions;
    if (!commandLine.program.isEmpty()) {
        const QString program = commandLine.program.front();
        const QString path = program.contains('/') ? program : QStandardPaths::findExecutable(program);
        if (path.isEmpty() || access(path.toLocal8Bit().constData(), X_OK) != 0) {
            std::fprintf(stderr, "tolva: %s: command not found\n", program.toLocal8Bit().constData());
            return 127;
        }
        std::vector<std::string> commandArguments;
        for (auto i = 1; i < commandLine.program.size(); ++i)
            commandArguments.push_back(commandLine.program[i].toStdString());
        options.shell = options.shell.runningCommand(program.toStdString(), path.toStdString(), std::move(commandArguments));
        programSessions.emplace(Kavrello::WindowSessionCoordinator::Options { Kavrello::KavrelloSessionPersistence::sessionDirectory(), true });
        options.sessions = &*programSessions;
        options.quitsWhenProgramEnds = true;
    }

    const bool automation = options.configuration.isAutomationLaunch();
    Kavrello::WindowSessionCoordinator& sessions = options.sessions != nullptr ? *options.sessions : Kavrello::WindowSessionCoordinator::shared();
    // Another tolva owns the session: it brings a window forward, and this start ends.
    if (!programSessions && !automation && sessions.lostSessionLock() && Kavrello::KavrelloApplication::handOver())
        return 0;

    Kavrello::KavrelloApplication delegate(std::move(options));
    delegate.installSignalHandlers();
    Kavrello::KavrelloApplication::installMemoryPressureHandlers(Terminal::MemoryPressureMonitor::shared());
    if (!programSessions && !automation && !sessions.lostSessionLock())
        delegate.listenForHandOver();
    Kavrello::KavrelloMainWindow* first = delegate.openWindow();

    if (automation) {
        const Kavrello::KavrelloLaunchConfiguration& configuration = Kavrello::KavrelloLaunchConfiguration::parse(arguments);
        QSize size(1180, 760);
        if (configuration.uiTestWindowSize)
            size = configuration.uiTestWindowSize->toSize();
        else if (configuration.isEditorPerformanceUITest)
            size = QSize(1680, 1040);
        else if (configuration.isLayoutPersistenceUITest)
            size = QSize(1400, 900);
        QTimer::singleShot(200, first, [first, size] {
            first->setMinimumSize(920, 560);
            first->resize(size);
            // A window the test opened meanwhile keeps the keyboard: a slow start can let its
            // keys arrive before this turn.
            const QWidget* active = QApplication::activeWindow();
            if (active == nullptr || active == first) {
                first->raise();
                first->activateWindow();
            }
        });
    }
    return application.exec();
}
