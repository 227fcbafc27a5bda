#pragma once

#include "Kavrello/Agents/AgentKind.h"

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace Kavrello {

// The offer to install one agent tool's hooks, shown while that tool runs in a pane without
// reporting through them. It installs off the main thread and ends with the hooks installed (the
// agent must be restarted to load them) or with the failure's message; a dismissal holds for the
// rest of the window's life. Each setter signals only on a real change. Main thread only.
class AgentHooksBanner : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { hidden, suggest, installing, needsRestart, failed };
        Kind kind = Kind::hidden;
        // The failure's message for `failed`.
        QString message;

        static State of(Kind kind) { return { kind, {} }; }
        static State failed(QString message) { return { Kind::failed, std::move(message) }; }
        bool operator==(const State&) const = default;
    };

    // Answers whether the hooks are installed; asked on the main thread.
    using IsInstalled = std::function<bool()>;
    // Installs them; called on a worker thread. The error is the message for the user.
    using Install = std::function<std::expected<void, QString>()>;
    // Shows an in-window toast (title, detail).
    using Toast = std::function<void(const QString& title, const QString& detail)>;

    AgentHooksBanner(QString displayName, IsInstalled isInstalled, Install install, Toast toast, QObject* parent = nullptr);

    // The banner of Codex, Grok, Gemini, Cursor or Kiro on that home folder's configuration; null
    // for the other kinds.
    static std::unique_ptr<AgentHooksBanner> forAgent(AgentKind kind, const QString& home, Toast toast);

    const State& state() const { return state_; }
    const std::optional<bool>& installedCache() const { return installedCache_; }
    bool dismissed() const { return dismissed_; }
    const QString& displayName() const { return displayName_; }

    // After every rebuild of the agent list: true when an agent of this kind runs without
    // reporting through its hooks.
    void refresh(bool hasUncooperativeAgent);
    // Install, Retry: one installation at a time.
    void startInstall();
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
    bool dismissed_ = false;
    QString displayName_;
    IsInstalled isInstalled_;
    Install install_;
    Toast toast_;
};

} // namespace Kavrello
