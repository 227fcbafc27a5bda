#pragma once

#include "Marrowick/Core/TerminalEnvironment.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalProcesses.h"

#include "../EventLoopTestSupport.h"
#include "TerminalTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

namespace TerminalTest {

// An interactive bash without start-up files, in a home folder of its own: quick to start and
// the same on every machine.
inline Terminal::LoginShell plainBash(const QString& home)
{
    Terminal::LoginShell shell
        = Terminal::LoginShell::fromEnvironment(Marrowick::processEnvironment(), home.toStdString(), "tester");
    shell.executable = "/bin/bash";
    shell.execName = "bash";
    shell.arguments = { "--norc", "--noprofile" };
    return shell;
}

inline bool processGone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// A window's registry over a settings file of its own and plain bash shells.
struct PaneRegistry {
    QTemporaryDir home;
    TemporarySettings settings;
    Terminal::TerminalProcesses processes { plainBash(home.path()) };

    PaneRegistry() { processes.setSettings(settings.store); }
    // Views the test pruned are deleted later, and their overlays may have a refresh queued that
    // reads the settings: both happen before the settings go.
    ~PaneRegistry()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Terminal::PasteTerminalView* open(const QString& pane, const std::optional<QString>& pending = std::nullopt)
    {
        return processes.makeOrReuseTerminalView(Terminal::TerminalPaneID(pane), QUrl::fromLocalFile(home.path()), pending);
    }

    pid_t shellOf(const QString& pane)
    {
        Testing::processEventsUntil([&] { return processes.processID(Terminal::TerminalPaneID(pane)).has_value(); });
        return processes.processID(Terminal::TerminalPaneID(pane)).value_or(0);
    }

    // Types a line and waits until the screen shows the text.
    bool runAndWaitFor(const QString& pane, const QString& line, const QString& shown)
    {
        processes.sendInput(Terminal::TerminalPaneID(pane), line + QStringLiteral("\r"));
        return Testing::processEventsUntil([&] { return screenText(pane).contains(shown); });
    }

    QString screenText(const QString& pane)
    {
        Terminal::PasteTerminalView* view = processes.view(Terminal::TerminalPaneID(pane));
        if (view == nullptr)
            return {};
        const Marrowick::Terminal& terminal = view->getTerminal();
        return QString::fromStdString(terminal.bufferText({ 0, 0 }, { terminal.cols(), 1'000'000 }));
    }
};

} // namespace TerminalTest
