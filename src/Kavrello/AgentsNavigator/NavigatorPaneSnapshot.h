#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QString>
#include <QUrl>
#include <QUuid>

namespace Kavrello {

// One terminal pane as the window's store describes it to the agents navigator.
struct NavigatorPaneSnapshot {
    TerminalDomain::TerminalPaneID paneID;
    QUuid workspaceAreaID;
    QString workspaceTitle;
    QString title;
    QUrl cwd;

    bool operator==(const NavigatorPaneSnapshot&) const = default;
};

} // namespace Kavrello
