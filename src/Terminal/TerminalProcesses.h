#pragma once

#include "Marrowick/View/LocalProcessTerminalViewDelegate.h"
#include "Terminal/LoginShell.h"
#include "TerminalDomain/TerminalPane.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace Marrowick {
class LocalProcessTerminalView;
}

namespace Terminal {

using TerminalDomain::TerminalPaneID;

// A window's live terminal views, one per pane, so a shell outlives every re-layout of the views
// that show it and moves with its pane. The registry owns the views: a view is parented to a
// pane leaf only while shown there, and the leaf gives it back before it goes. Main thread only.
class TerminalProcesses : public QObject, public Marrowick::LocalProcessTerminalViewDelegate {
    Q_OBJECT
public:
    // What a pane's terminal reports (the window turns them into commands).
    struct Callbacks {
        std::function<void(const TerminalPaneID&, const QString& title)> titleChanged;
        std::function<void(const TerminalPaneID&, const QUrl& folder)> workingDirectoryChanged;
        std::function<void(const TerminalPaneID&, std::optional<int> status)> exited;
    };

    // How a new pane's shell starts; the folder is filled in per pane.
    explicit TerminalProcesses(LoginShell shell, QObject* parent = nullptr);
    ~TerminalProcesses() override;

    Callbacks callbacks;

    // The pane's view; a new one starts the shell in the pane's folder (the nearest existing
    // folder above it when it is gone, else the home folder).
    Marrowick::LocalProcessTerminalView* makeOrReuseTerminalView(const TerminalDomain::TerminalPane& pane);
    Marrowick::LocalProcessTerminalView* view(const TerminalPaneID& pane) const;
    int viewCount() const { return int(views_.size()); }
    QList<TerminalPaneID> paneIDs() const { return views_.keys(); }
    // The pane whose view is the widget or holds it.
    std::optional<TerminalPaneID> paneID(const QWidget* containing) const;

    // The shell's process id; none without a view or a started shell.
    std::optional<pid_t> processID(const TerminalPaneID& pane) const;
    // A program other than the shell holds the terminal's foreground.
    bool hasForegroundJob(const TerminalPaneID& pane) const;
    // The executable name of the terminal's foreground process group leader.
    std::optional<QString> foregroundProcessName(const TerminalPaneID& pane) const;

    // Gives the pane's view the keyboard once it can take it (a few event-loop turns at most).
    void focusTerminal(const TerminalPaneID& pane);
    // Types the text into the pane; retried every 0.1 s while the pane has no view yet (at most
    // 40 tries).
    void sendInput(const TerminalPaneID& pane, const QString& text);

    // Ends every terminal whose pane is not kept: master closed, shell sent SIGTERM, reaped.
    void pruneTerminals(const QSet<TerminalPaneID>& keeping);
    // Shells still running.
    int liveTerminalCount() const;
    void terminateAll();

    // Every window's registries.
    static QList<TerminalProcesses*> all();
    static int liveTerminalCountOfAllWindows();
    static void terminateAllWindows();

    // The folder a pane's shell starts in.
    static QString launchDirectory(const QUrl& folder, const QString& home);

    // LocalProcessTerminalViewDelegate.
    void sizeChanged(Marrowick::LocalProcessTerminalView& source, std::int64_t newCols, std::int64_t newRows) override;
    void setTerminalTitle(Marrowick::LocalProcessTerminalView& source, const std::string& title) override;
    void hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView& source, const std::optional<std::string>& directory) override;
    void processTerminated(Marrowick::LocalProcessTerminalView& source, std::optional<std::int32_t> exitCode) override;

private:
    std::optional<TerminalPaneID> paneOf(const Marrowick::LocalProcessTerminalView& view) const;
    void release(Marrowick::LocalProcessTerminalView* view);

    LoginShell shell_;
    QHash<TerminalPaneID, Marrowick::LocalProcessTerminalView*> views_;
};

} // namespace Terminal
