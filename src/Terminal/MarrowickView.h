#pragma once

#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/View/LocalProcessTerminalViewDelegate.h"
#include "Terminal/TerminalProcesses.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Terminal {

// Where the views of a window find the window's TerminalProcesses: a value set on a widget for
// it and everything inside it (the nearest ancestor that sets one counts).
namespace TerminalProcessesEnvironmentKey {
void setValue(QWidget* widget, TerminalProcesses* processes);
TerminalProcesses* value(const QWidget* widget);
}

// Shows a pane's live terminal view inside the window's layout. It never owns the terminal: it
// asks the window's TerminalProcesses for the pane's view (created on the first request), takes
// the view out of whatever host showed it before, and gives it back (unparented, its shell still
// running) when it goes, so destroying a host or its window never ends a shell. Its coordinator
// turns the terminal's reports into the callbacks: a title once it has stayed the same for
// 0.25 s, a working directory when it changes, the shell's end with its exit status. A host that
// reports at once passes titles and folders on as they come. Main thread.
class MarrowickView : public QWidget {
    Q_OBJECT
public:
    struct Configuration {
        TerminalDomain::TerminalPaneID id;
        QUrl cwd;
        // Take the keyboard (the focused pane of the active workspace).
        bool isActive = false;
        std::function<void(const QUrl&)> onCwdChange;
        // The shell's exit status; none when it was ended by a signal or is unknown.
        std::function<void(std::optional<int> status)> onExit;
        std::function<void(const QString&)> onTitleChange;
        // Titles reach `onTitleChange` without settling and folders `onCwdChange` within the
        // report, for a window whose own bookkeeping wants every change as it happens.
        bool reportsAtOnce = false;
        std::function<void(const QUrl& file, int line, int column)> onOpenFile;
        std::function<void()> onFocusAdopted;
        std::function<void(int lineCount, std::function<void()> proceed)> onConfirmPaste;
        std::optional<QString> pendingCommand;
    };

    // Receives the terminal's reports for the host.
    class Coordinator : public Marrowick::LocalProcessTerminalViewDelegate {
    public:
        static constexpr double titleSettleSeconds = 0.25;

        explicit Coordinator(Marrowick::MainLoopScheduler& scheduler);
        ~Coordinator() override;

        std::function<void(const QUrl&)> onCwdChange;
        std::function<void(std::optional<int> status)> onExit;
        std::function<void(const QString&)> onTitleChange;
        bool reportsAtOnce = false;
        const std::optional<QString>& lastTitle() const { return lastTitle_; }
        const std::optional<QUrl>& lastCwd() const { return lastCwd_; }

        void sizeChanged(Marrowick::LocalProcessTerminalView& source, std::int64_t newCols, std::int64_t newRows) override;
        void setTerminalTitle(Marrowick::LocalProcessTerminalView& source, const std::string& title) override;
        void hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView& source, const std::optional<std::string>& directory) override;
        void processTerminated(Marrowick::LocalProcessTerminalView& source, std::optional<std::int32_t> exitCode) override;

    private:
        Marrowick::MainLoopScheduler& scheduler_;
        std::optional<QString> lastTitle_;
        std::unique_ptr<Marrowick::MainLoopScheduler::Task> pendingTitleTask_;
        std::optional<QUrl> lastCwd_;
        std::shared_ptr<bool> alive_;
    };

    // `processes`: the window's registry; none reads it from the parent's environment, and a host
    // without one makes a registry of its own. `scheduler` times the title settling (none: the
    // terminal view's own).
    explicit MarrowickView(Configuration configuration, QWidget* parent = nullptr, TerminalProcesses* processes = nullptr,
        Marrowick::MainLoopScheduler* scheduler = nullptr);
    ~MarrowickView() override;

    // A redraw: new callbacks, and the keyboard when active.
    void update(Configuration configuration);

    const Configuration& configuration() const { return configuration_; }
    PasteTerminalView* terminalView() const { return view_; }
    TerminalProcesses* processes() const { return processes_; }
    Coordinator& coordinator() const { return *coordinator_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyCallbacks();
    void takeKeyboardWhenActive();
    // Gives the view back to its registry: unparented, reports back to the registry.
    void releaseView();

    Configuration configuration_;
    QPointer<TerminalProcesses> processes_;
    // The registry of a host made without one.
    std::unique_ptr<TerminalProcesses> ownProcesses_;
    QPointer<PasteTerminalView> view_;
    std::unique_ptr<Coordinator> coordinator_;
};

} // namespace Terminal
