#include "Kavrello/Agents/AgentHooksBanner.h"

#include "Common/WhenFinished.h"
#include "Kavrello/Agents/CodexHooksInstaller.h"
#include "Kavrello/Agents/JsonHooksInstaller.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

namespace {

template <typename Installer>
std::unique_ptr<AgentHooksBanner> bannerOf(const QString& name, Installer installer, AgentHooksBanner::Toast toast)
{
    return std::make_unique<AgentHooksBanner>(
        name, [installer] { return installer.isInstalled(); },
        [installer]() -> std::expected<void, QString> {
            if (auto installed = installer.install(); !installed)
                return std::unexpected(installed.error().description());
            return {};
        },
        std::move(toast));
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
    switch (kind) {
    case AgentKind::codex:
        return bannerOf(name, CodexHooksInstaller(home), std::move(toast));
    case AgentKind::grok:
        return bannerOf(name, JsonHooksInstaller::grok(home), std::move(toast));
    case AgentKind::gemini:
        return bannerOf(name, JsonHooksInstaller::gemini(home), std::move(toast));
    case AgentKind::cursor:
        return bannerOf(name, JsonHooksInstaller::cursor(home), std::move(toast));
    case AgentKind::kiro:
        return bannerOf(name, JsonHooksInstaller::kiro(home), std::move(toast));
    default:
        return nullptr;
    }
}

void AgentHooksBanner::refresh(bool hasUncooperativeAgent)
{
    if (state_.kind == State::Kind::installing || state_.kind == State::Kind::failed)
        return;
    if (!hasUncooperativeAgent || dismissed_) {
        setState(State::of(State::Kind::hidden));
        return;
    }
    // Asked once per window: an agent loads its hooks when it starts, so the answer only changes
    // through an installation from here.
    if (!installedCache_)
        setInstalledCache(isInstalled_());
    setState(State::of(*installedCache_ ? State::Kind::needsRestart : State::Kind::suggest));
}

void AgentHooksBanner::startInstall()
{
    if (state_.kind == State::Kind::installing)
        return;
    setState(State::of(State::Kind::installing));
    // The installation finishes even when the window closes; its outcome is then dropped.
    Common::whenFinished(this, QtConcurrent::run([install = install_] { return install(); }),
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
        return;
    }
    setInstalledCache(true);
    setState(State::of(State::Kind::needsRestart));
    if (toast_)
        toast_(displayName_ + QStringLiteral(" hooks installed"), QStringLiteral("Restart ") + displayName_ + QStringLiteral(" (quit and reopen) to activate them"));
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
