#pragma once

#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

// What the side panels' benches make their repositories and workspaces with.
namespace SidebarBench {

// The file with its folders, replacing what was there.
inline void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// git in the folder as the bench's own author; true when it ran and succeeded within 5 minutes.
inline bool git(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("bench"));
    environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("bench@tolva.invalid"));
    environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("bench"));
    environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("bench@tolva.invalid"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("git"), arguments);
    return process.waitForFinished(300000) && process.exitCode() == 0;
}

// A workspace at the folder with one pane.
inline Kavrello::KavrelloWorkspaceArea area(const QString& folder)
{
    Kavrello::KavrelloWorkspaceArea made;
    made.id = QUuid::createUuid();
    made.rootURL = QUrl::fromLocalFile(folder);
    const TerminalDomain::TerminalPaneID pane(QStringLiteral("pane"));
    made.terminalLayout.panes.insert(pane, TerminalDomain::TerminalPane(pane, QStringLiteral("shell"), QUrl::fromLocalFile(folder)));
    made.terminalLayout.root = TerminalDomain::TerminalLayoutNode::pane(pane);
    return made;
}

} // namespace SidebarBench
