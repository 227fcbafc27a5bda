#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"
#include "Kavrello/LogFilter.h"
#include "Terminal/LoginShell.h"
#include "Kavrello/TerminalWindow.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSurfaceFormat>

#include <cstdio>

#include <pwd.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Before anything Qt prints: its font warnings go through the application's logging rules.
    Kavrello::LogFilter::install();
    // The window's OpenGL composition never holds the main thread until the vertical blank.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolva"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolva"));
    // Swift, TypeScript, TSX and JSON highlight with tree-sitter; other languages fall through
    // to the regex grammars.
    EditorSyntaxTreeSitter::registerTreeSitterProvider();

    std::string userName;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        userName = entry->pw_name;
    auto shell = Terminal::LoginShell::fromEnvironment(Marrowick::processEnvironment(),
        QDir::homePath().toStdString(), userName);

    // `tolva -- PROGRAM ARGS...` runs that program instead of the login shell; the window closes
    // when it ends.
    const QStringList arguments = QCoreApplication::arguments();
    if (const auto separator = arguments.indexOf(QStringLiteral("--")); separator >= 0 && separator + 1 < arguments.size()) {
        const QString program = arguments[separator + 1];
        const QString path = program.contains('/') ? program : QStandardPaths::findExecutable(program);
        if (path.isEmpty() || access(path.toLocal8Bit().constData(), X_OK) != 0) {
            std::fprintf(stderr, "tolva: %s: command not found\n", program.toLocal8Bit().constData());
            return 127;
        }
        std::vector<std::string> commandArguments;
        for (auto i = separator + 2; i < arguments.size(); ++i)
            commandArguments.push_back(arguments[i].toStdString());
        shell = shell.runningCommand(program.toStdString(), path.toStdString(), std::move(commandArguments));
    }

    Kavrello::TerminalWindow window;
    window.show();
    window.start(shell);
    return application.exec();
}
