#include "Kavrello/Agents/AgentHooksBanner.h"

#include "Common/WhenFinished.h"
#include "Kavrello/Agents/CodexHooksInstaller.h"
#include "Kavrello/Agents/JsonHooksInstaller.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

namespace {

// `installer` makes the installer for an agent's environment.
template <typename MakeInstaller>
std::unique_ptr<AgentHooksBanner> bannerOf(const QString& name, MakeInstaller installer, AgentHooksBanner::Toast toast)
{
    auto banner = std::make_unique<AgentHooksBanner>(
        name, [installer](const QProcessEnvironment& environment) { return installer(environment).isInstalled(); },
        [installer](const QProcessEnvironment& environment) -> std::expected<void, QString> {
            if (auto installed = installer(environment).install(); !installed)
                return std::unexpected(installed.error().description());
            return {};
        },
        std::move(toast));
    banner->setIsOutdated([installer](const QProcessEnvironment& environment) { return !installer(environment).missingEvents().isEmpty(); });
    return banner;
}

} // namespace

AgentHooksBanner::AgentHooksBanner(QString displayName, IsInstalled isInstalled, Install install, Toast toast, QObject* parent)
    : QObject(parent)
    , displayName_(std::move(displayName))
    , isInstalled_(std::move(isInstalled))
    , install_(std::move(install))
    , toast_(std::move(toast))
{
}

std::unique_ptr<AgentHooksBanner> AgentHooksBanner::forAgent(AgentKind kind, const QString& home, Toast toast)
{
    const QString name = Kavrello::displayName(kind);
    const auto json = [home](JsonHooksInstaller::Agent agent) {
        return [home, agent](const QProcessEnvironment& environment) { return JsonHooksInstaller(agent, home, environment); };
    };
    switch (kind) {
    case AgentKind::codex: {
        auto banner = bannerOf(name, [home](const QProcessEnvironment& environment) { return CodexHooksInstaller(home, environment); }, std::move(toast));
        // Codex runs no hook the user has not trusted, and asks at its start.
        banner->setRestartNote(QStringLiteral("When Codex says “Hooks need review”, choose “Trust all and continue”."));
        return banner;
    }
    case AgentKind::grok:
        return bannerOf(name, json(JsonHooksInstaller::Agent::grok), std::move(toast));
    case AgentKind::gemini:
        return bannerOf(name, json(JsonHooksInstaller::Agent::gemini), std::move(toast));
    case AgentKind::cursor:
        return bannerOf(name, json(JsonHooksInstaller::Agent::cursor), std::move(toast));
    case AgentKind::kiro:
        return bannerOf(name, json(JsonHooksInstaller::Agent::kiro), std::move(toast));
    default:
        return nullptr;
    }
}

void AgentHooksBanner::refresh(const RunningAgents& agents)
{
    if (state_.kind == State::Kind::installing || state_.kind == State::Kind::failed)
        return;
    // Every agent that ran before the installation is gone or reports.
    if (!agents.uncooperative)
        restartPending_ = false;
    hasUncooperativeAgent_ = agents.uncooperative;
    if ((!agents.uncooperative && !agents.cooperative) || dismissed_) {
        setState(State::of(State::Kind::hidden));
        return;
    }
    // Asked once per window: an agent loads its hooks when it starts, so the answers only change
    // through an installation from here.
    const auto agentEnvironment = [&] { return agents.environment ? agents.environment() : QProcessEnvironment::systemEnvironment(); };
    if (!installedCache_)
        setInstalledCache(isInstalled_(agentEnvironment()));
    if (*installedCache_ && !outdatedCache_)
        outdatedCache_ = isOutdated_ && isOutdated_(agentEnvironment());
    if (*installedCache_ && *outdatedCache_)
        setState(State::of(State::Kind::outdated));
    else if (!agents.uncooperative)
        setState(State::of(State::Kind::hidden));
    else if (!*installedCache_)
        setState(State::of(State::Kind::suggest));
    else
        setState(State::of(restartPending_ || agents.workedUnreported ? State::Kind::needsRestart : State::Kind::hidden));
}

void AgentHooksBanner::startInstall(const QProcessEnvironment& environment)
{
    if (state_.kind == State::Kind::installing)
        return;
    // An update for agents that all report through their older hooks: they go on reporting, and
    // the toast asks for the restart that loads the new ones.
    asksRestart_ = state_.kind != State::Kind::outdated || hasUncooperativeAgent_;
    setState(State::of(State::Kind::installing));
    // The installation finishes even when the window closes; its outcome is then dropped.
    Common::whenFinished(this, QtConcurrent::run([install = install_, environment] { return install(environment); }),
        [this](const std::expected<void, QString>& result) { finishInstall(result); });
}

void AgentHooksBanner::dismiss()
{
    if (!dismissed_) {
        dismissed_ = true;
        Q_EMIT dismissedChanged();
    }
    setState(State::of(State::Kind::hidden));
}

void AgentHooksBanner::finishInstall(const std::expected<void, QString>& result)
{
    if (!result) {
        setState(State::failed(result.error()));
        // Also when no banner is in view (installed from the palette): nothing was installed,
        // and the user hears why.
        if (toast_)
            toast_(QStringLiteral("Couldn’t install the %1 hooks").arg(displayName_), result.error(), ToastKind::failed);
        return;
    }
    setInstalledCache(true);
    outdatedCache_ = false;
    restartPending_ = asksRestart_;
    setState(State::of(asksRestart_ ? State::Kind::needsRestart : State::Kind::hidden));
    if (toast_) {
        QString detail = QStringLiteral("Restart ") + displayName_ + QStringLiteral(" (quit and reopen) to activate them");
        if (!restartNote_.isEmpty())
            detail += QStringLiteral(". ") + restartNote_;
        toast_(displayName_ + QStringLiteral(" hooks installed"), detail, ToastKind::installed);
    }
}

void AgentHooksBanner::setState(const State& state)
{
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged();
}

void AgentHooksBanner::setInstalledCache(bool installed)
{
    if (installedCache_ == installed)
        return;
    installedCache_ = installed;
    Q_EMIT installedCacheChanged();
}

} // namespace Kavrello
