#pragma once

#include "Kavrello/Window/KavrelloRootContext.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>

class QLocalServer;
class QSocketNotifier;

namespace Terminal {
class MemoryPressureMonitor;
}

namespace OstrelDirectUpdates {
class DirectUpdateManager;
}

namespace Kavrello {

class KavrelloMainWindow;
class WindowSessionCoordinator;

// The process's delegate: it opens main windows, answers a quit request (asking first while two
// or more terminals run), and does the termination work: every window's session is written before
// any shell ends, and from then on no ending shell closes a pane. SIGTERM and SIGHUP terminate
// without asking. A second start hands over to it through a local socket in the user's runtime
// folder, and it brings a window forward. Main thread only.
class StateFileNotices;

class KavrelloApplication : public QObject {
    Q_OBJECT
public:
    // Its windows open with the window options.
    struct Options : KavrelloWindowOptions {
        // A window running one program (`tolva -- PROGRAM`): the application ends with it.
        bool quitsWhenProgramEnds = false;
        // The home folder whose installed agent hooks (the Claude Code plug-in, the hook scripts
        // folder the other agents run) get this version's at launch; none leaves them alone.
        std::optional<QString> agentHooksHome;
    };

    explicit KavrelloApplication(Options options, QObject* parent = nullptr);
    ~KavrelloApplication() override;

    // The process's delegate; null before one is made.
    static KavrelloApplication* instance();

    // A window for a pane moved from another window when given its hand-off ticket.
    KavrelloMainWindow* openWindow(std::optional<quint64> handoffTicket = std::nullopt);
    QList<KavrelloMainWindow*> windows() const;
    WindowSessionCoordinator& sessions() const { return sessions_; }
    bool isQuitting() const;

    // Quits at once with fewer than two live terminals and no program running in front of a
    // pane's shell, else asks first, naming the programs; then every window's
    // unsaved editor text is written, after asking about text changed or deleted on disk or
    // whose write failed. Cancelling either question keeps the application running.
    void requestQuit();
    // The quit question while it is up.
    QMessageBox* quitConfirmation() const { return quitConfirmation_; }
    // The question about unsaved editor text while it is up.
    QMessageBox* unsavedEditsQuestion() const { return unsavedEditsQuestion_; }
    // Ends the application without asking: sessions written, shells ended, their scrollback
    // saved for the next launch, event loop left.
    void terminate();
    // A window forward (shown, de-minimised, raised), or a new one when there is none.
    void reopen();

    // "none", "quit:<count>" or "window:<count>" while a close question is up.
    // Kept in the shared automation state.
    const QString& closeConfirmation() const;
    void setCloseConfirmation(const QString& text);

    // The quit question's text for the live terminals and the programs running in them.
    static QString quitConfirmationText(int count, const QStringList& programs = {});

    // The update notices' manager: made at start when "tolva.updates.feedURL" names a feed and the
    // launch does not turn updates off; null otherwise.
    OstrelDirectUpdates::DirectUpdateManager* updateManager() const { return updateManager_; }

    // Memory pressure lowers the scrollback of every window's terminals; starts the monitor.
    static void installMemoryPressureHandlers(Terminal::MemoryPressureMonitor& monitor);

    // SIGTERM and SIGHUP run `terminate` on the event loop.
    void installSignalHandlers();
    // Where a second start finds this one: "$XDG_RUNTIME_DIR/tolva/instance" (the folder made
    // 0700 and checked to be the user's own); empty when no such folder can be had.
    static QString instanceSocketPath();
    // Answers second starts; only the owner of the session folder listens.
    bool listenForHandOver(const QString& path = instanceSocketPath());
    // A second start: asks the running one to bring a window forward; true when it answered.
    static bool handOver(const QString& path = instanceSocketPath(), int timeoutMilliseconds = 2000);

Q_SIGNALS:
    void closeConfirmationChanged(const QString& text);
    // "Check for Updates…" was chosen; the update manager answers it (through the update notices).
    void directUpdateInstallRequested();

private:
    void startUpdateNotices();
    void quitNow();
    // Makes each window's editors ready to go, from the window at `index` on, then quits.
    void quitAfterEditors(int index);
    void watchProgram(KavrelloMainWindow* window);

    Options options_;
    WindowSessionCoordinator& sessions_;
    QList<QPointer<KavrelloMainWindow>> windows_;
    QPointer<QMessageBox> quitConfirmation_;
    QPointer<QMessageBox> unsavedEditsQuestion_;
    QSocketNotifier* signalNotifier_ = nullptr;
    QLocalServer* server_ = nullptr;
    bool terminated_ = false;
    bool offeredKeptAsideText_ = false;
    StateFileNotices* stateFileNotices_ = nullptr;
    OstrelDirectUpdates::DirectUpdateManager* updateManager_ = nullptr;
};

} // namespace Kavrello
