#include "Kavrello/LoginShell.h"
#include "Kavrello/TerminalWindow.h"

#include <QApplication>
#include <QDir>

#include <pwd.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolva"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolva"));

    std::string userName;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        userName = entry->pw_name;
    const auto shell = Kavrello::LoginShell::fromEnvironment(Marrowick::processEnvironmentLookup(),
        QDir::homePath().toStdString(), userName);

    Kavrello::TerminalWindow window;
    window.show();
    window.start(shell);
    return application.exec();
}
