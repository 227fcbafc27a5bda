#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "Kavrello/Automation/KavrelloLaunchConfiguration.h"
#include "Terminal/LoginShell.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace Kavrello {

class WindowSessionCoordinator;

// What every window of a launch opens with: the application hands it on to each window it opens.
struct KavrelloWindowOptions {
    KavrelloLaunchConfiguration configuration;
    // How every pane's shell starts.
    Terminal::LoginShell shell;
    // The process's list of open windows; the shared one when null.
    WindowSessionCoordinator* sessions = nullptr;
    // The process's arguments, for the restore decision.
    QStringList arguments;
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
    // Whether a window shows the first-run tour while it is unfinished. None: it does, except in
    // automation launches, in a window running one program and in test hosts (TOLVA_TEST_HOST),
    // whose windows would otherwise all open on it.
    std::optional<bool> firstRunTour;
    // The git program the window's panels run; none: the one on the path, looked up for every run.
    std::optional<QString> gitExecutable;
};

} // namespace Kavrello
