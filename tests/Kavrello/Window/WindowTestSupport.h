#pragma once

#include "../Workspace/WorkspaceTestSupport.h"
#include "../../EventLoopTestSupport.h"
#include "Common/DrainedAtExit.h"
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootContext.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"
#include "Terminal/LoginShell.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace Kavrello::WindowTesting {

// A plain bash that reads no start-up files, in a home of its own.
inline Terminal::LoginShell plainShell(const QString& home)
{
    Terminal::LoginShell shell = Terminal::LoginShell::fromEnvironment(
        { "PATH=/usr/bin:/bin", "HOME=" + home.toStdString(), "LANG=C.UTF-8" }, home.toStdString(), "tester");
    shell.executable = "/bin/bash";
    shell.execName = "bash";
    shell.arguments = { "--norc", "--noprofile" };
    return shell;
}

// Folders of a window's own (home, session files, settings) and the list of open windows there.
struct WindowFolders {
    WindowFolders()
    {
        setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
        // Saved scrollback goes here.
        setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
        // And the diagnostics log's exports.
        setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
        sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { sessionFolder.path(), false });
    }

    KavrelloRootContext::Options contextOptions(KavrelloKeyboardShortcutHub* hub) const
    {
        KavrelloRootContext::Options options;
        options.shell = plainShell(home.path());
        options.sessions = sessions.get();
        options.timers = timers;
        options.hub = hub;
        options.configuration.workspaceRootURL = QUrl::fromLocalFile(home.path() + u'/');
        // The window's content, not the first-run tour, unless a test asks for the tour.
        options.firstRunTour = false;
        return options;
    }

    KavrelloApplication::Options applicationOptions() const
    {
        KavrelloApplication::Options options;
        options.shell = plainShell(home.path());
        options.sessions = sessions.get();
        options.timers = timers;
        options.configuration.workspaceRootURL = QUrl::fromLocalFile(home.path() + u'/');
        // The window's content, not the first-run tour, unless a test asks for the tour.
        options.firstRunTour = false;
        return options;
    }

    QTemporaryDir home;
    QTemporaryDir sessionFolder;
    QTemporaryDir config;
    QTemporaryDir data;
    QTemporaryDir state;
    std::shared_ptr<WorkspaceTesting::FakeTimerSource> timers = std::make_shared<WorkspaceTesting::FakeTimerSource>();
    std::unique_ptr<WindowSessionCoordinator> sessions;
};

// Main windows of an application of their own, with real shells (plain bash).
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
    }
    void TearDown() override
    {
        application.reset();
        // What the application left to write lands before its folders go.
        Common::finishDrainedWork();
    }

    KavrelloMainWindow* open()
    {
        KavrelloMainWindow* window = application->openWindow();
        window->resize(1200, 800);
        return window;
    }
    static KavrelloStore& store(KavrelloMainWindow* window) { return window->rootView().context().store(); }
    static KavrelloMainContent& content(KavrelloMainWindow* window) { return *window->rootView().shellView().mainContent(); }
    static TerminalDomain::TerminalPaneID focusedPane(KavrelloMainWindow* window)
    {
        return *store(window).workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    }

    WindowFolders folders;
    std::unique_ptr<KavrelloApplication> application;
};

} // namespace Kavrello::WindowTesting
