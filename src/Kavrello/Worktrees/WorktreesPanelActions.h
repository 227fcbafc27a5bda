#pragma once

#include "Kavrello/Agents/WorktreeLiveAgent.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace Kavrello {

// How the worktrees panel reaches the rest of its window; each does nothing until the window
// installs its own.
struct WorktreesPanelActions {
    std::function<QList<WorktreeLiveAgent>()> liveAgents = [] { return QList<WorktreeLiveAgent> {}; };
    std::function<void(const TerminalDomain::TerminalPaneID&)> reveal = [](const TerminalDomain::TerminalPaneID&) { };
    std::function<void(const QUrl&)> worktreeCreated = [](const QUrl&) { };
    std::function<void(const QUrl&)> openURL = [](const QUrl&) { };
    std::function<void(const QString&)> reportError = [](const QString&) { };
    // Branch, base branch, repository folder.
    std::function<void(const QString&, const QString&, const QUrl&)> openDiff = [](const QString&, const QString&, const QUrl&) { };
};

} // namespace Kavrello
