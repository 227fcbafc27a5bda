#pragma once

#include "Kavrello/Agents/AgentKind.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace Kavrello {

// The offer to install one agent tool's hooks, shown while that tool runs in a pane without
// reporting through them, or to update them while it runs on hooks an older application installed
// (their entries lack events this one reports). It installs off the main thread and ends with the
// hooks installed (the agent must be restarted to load them) or with the failure's message; a
// dismissal holds for the rest of the window's life. The files are the ones the agent reads, found
// through the environment it runs with. Each setter signals only on a real change. Main thread only.
class AgentHooksBanner : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { hidden, suggest, outdated, installing, needsRestart, failed };
        Kind kind = Kind::hidden;
        // The failure's message for `failed`.
        QString message;

        static State of(Kind kind) { return { kind, {} }; }
        static State failed(QString message) { return { Kind::failed, std::move(message) }; }
        bool operator==(const State&) const = default;
    };

    // Answers whether the hooks are installed for an agent with that environment; asked on the
    // main thread.
    using IsInstalled = std::function<bool(const QProcessEnvironment&)>;
    // Whether the installed hooks lack events this version installs, for an agent with that
    // environment; asked on the main thread, once they are installed.
    using IsOutdated = std::function<bool(const QProcessEnvironment&)>;
    // Installs them for it; called on a worker thread. The error is the message for the user.
    using Install = std::function<std::expected<void, QString>(const QProcessEnvironment&)>;
    // The environment of the agent the banner is about, read when it is needed.
    using Environment = std::function<QProcessEnvironment()>;
    // Shows an in-window toast (title, detail), of an installation done or one that failed.
    enum class ToastKind { installed, failed };
    using Toast = std::function<void(const QString& title, const QString& detail, ToastKind kind)>;

    AgentHooksBanner(QString displayName, IsInstalled isInstalled, Install install, Toast toast, QObject* parent = nullptr);

    // The banner of Codex, Grok, Gemini, Cursor or Kiro on that home folder's configuration; null
    // for the other kinds.
    static std::unique_ptr<AgentHooksBanner> forAgent(AgentKind kind, const QString& home, Toast toast);

    const State& state() const { return state_; }
    const std::optional<bool>& installedCache() const { return installedCache_; }
    bool dismissed() const { return dismissed_; }
    const QString& displayName() const { return displayName_; }
    // What the agent asks of the user when it next starts with the hooks, if anything (Codex has
    // new hooks trusted first); said beside the request to restart it.
    const QString& restartNote() const { return restartNote_; }
    void setRestartNote(QString note) { restartNote_ = std::move(note); }
    // Without one, installed hooks are never offered an update.
    void setIsOutdated(IsOutdated isOutdated) { isOutdated_ = std::move(isOutdated); }

    // What a rebuild of the agent list saw of the agents of this kind.
    struct RunningAgents {
        // One runs without reporting through its hooks.
        bool uncooperative = false;
        // That one has worked without a report. With the hooks installed, one that has not may
        // only not have been asked anything yet (Codex reports from its first prompt on): it is
        // asked to restart only when it started before an installation from here.
        bool workedUnreported = true;
        // One runs and reports.
        bool cooperative = false;
        // The environment of the unreported one, else of the reporting one; this process's when
        // empty.
        Environment environment;
    };

    // After every rebuild of the agent list. While an agent of this kind runs, reporting or not,
    // hooks an older version installed are offered their update (asked once per window, as
    // whether they are installed).
    void refresh(const RunningAgents& agents);
    // Install, Retry, for an agent with that environment: one installation at a time.
    void startInstall(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // The close button.
    void dismiss();

Q_SIGNALS:
    void stateChanged();
    void installedCacheChanged();
    void dismissedChanged();

private:
    void setState(const State& state);
    void setInstalledCache(bool installed);
    void finishInstall(const std::expected<void, QString>& result);

    State state_;
    std::optional<bool> installedCache_;
    std::optional<bool> outdatedCache_;
    bool dismissed_ = false;
    // Installed from here while agents of this kind ran without their hooks: those must restart.
    bool restartPending_ = false;
    // The last refresh saw an agent of this kind run without reporting.
    bool hasUncooperativeAgent_ = false;
    // The installation under way ends asking for a restart.
    bool asksRestart_ = true;
    QString displayName_;
    QString restartNote_;
    IsInstalled isInstalled_;
    IsOutdated isOutdated_;
    Install install_;
    Toast toast_;
};

} // namespace Kavrello
