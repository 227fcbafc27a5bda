/*
 * Decides when to offer the Claude Code plug-in, carries out its installation and works out how
 * the agent in a pane can be resumed. One optional state drives the offer: empty means none is
 * shown, and a new offer does not replace one that is set. Settings remember dismissals and
 * cooperative signals, which keep later suggestions away. Resuming starts from the pane's shell
 * process and its foreground group, and falls back to a plain command when no session is found.
 */
#include "Kavrello/Store/KavrelloStore.h"

#include "Common/WhenFinished.h"
#include "Kavrello/Agents/AgentKind.h"
#include "Kavrello/Agents/ClaudeSessionLookup.h"
#include "Platform/ProcessEnvironment.h"
#include "Terminal/ForegroundProgramNames.h"
#include "Platform/ProcessStat.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

using Settings::SettingsKeys::pluginCooperativeEverSeen;
using Settings::SettingsKeys::pluginInstallDismissed;
using Settings::SettingsKeys::pluginInstallDismissedVersion;
using InstallKind = KavrelloStore::ClaudePluginInstallState::Kind;

namespace {

// Reads the manifest in the home at each call. One that cannot be opened counts as no installed
// plug-in.
std::optional<QString> installedPluginVersion(const QString& home)
{
    QFile manifest(ClaudePluginInstallerInterface::homeManifestPath(home));
    if (!manifest.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ClaudePluginInstallerInterface::manifestVersion(manifest.readAll());
}

// The store's plug-in offer, as the capsule reaches it.
class StoreClaudePluginOffer final : public ClaudePluginOffer {
public:
    explicit StoreClaudePluginOffer(KavrelloStore& store)
        : store_(store)
    {
        // The store's signal is passed on as the offer's own, so a listener needs to know only the
        // offer.
        connect(&store, &KavrelloStore::claudePluginInstallChanged, this, &ClaudePluginOffer::changed);
    }

    const std::optional<ClaudePluginInstallState>& state() const override { return store_.claudePluginInstall(); }
    void setState(const std::optional<ClaudePluginInstallState>& state) override { store_.setClaudePluginInstall(state); }
    const std::optional<TerminalPaneID>& paneID() const override { return store_.claudePluginPaneID(); }
    Terminal::TerminalProcesses& terminalProcesses() const override { return store_.terminalProcesses(); }
    QString restartCommand(const TerminalPaneID& pane) const override { return store_.claudeRestartCommand(pane); }
    void install() override { store_.installClaudePlugin(); }
    void dismiss() override { store_.dismissClaudePluginBanner(); }
    void clearRestartNotice() override { store_.clearPluginRestartNotice(); }

private:
    // The store owns the offer.
    KavrelloStore& store_;
};

} // namespace

void KavrelloStore::makeClaudePluginOffer()
{
    claudePluginOffer_ = std::make_unique<StoreClaudePluginOffer>(*this);
}

// With a plug-in on disk the report can only lead to an update offer. Without one it leads to a
// suggestion, unless a cooperative signal was ever seen or the suggestion was dismissed.
void KavrelloStore::handleAgentPluginMissing(const TerminalPaneID& pane)
{
    if (claudePluginInstall_)
        return;
    if (installedPluginVersion(homeDirectory_)) {
        considerClaudePluginUpdate(pane);
        return;
    }
    if (settings().read(pluginCooperativeEverSeen) || settings().read(pluginInstallDismissed))
        return;
    // The pane is set before the state, so code that reacts to the new state finds the right pane.
    claudePluginPaneID_ = pane;
    setClaudePluginInstall(ClaudePluginInstallState::of(InstallKind::suggested));
}

void KavrelloStore::noteCooperativeSignal(const TerminalPaneID& pane)
{
    settings().setBool(pluginCooperativeEverSeen.key(), true);
    // A signal makes the other banners pointless, but an available update remains worth showing.
    if (claudePluginInstall_ && claudePluginInstall_->kind != InstallKind::updateAvailable)
        setClaudePluginInstall(std::nullopt);
    // Signals keep coming, so the flag limits this update check to the first one a store receives.
    if (!didConsiderPluginUpdate_) {
        didConsiderPluginUpdate_ = true;
        considerClaudePluginUpdate(pane);
    }
}

void KavrelloStore::dismissClaudePluginBanner()
{
    // An update is dismissed for its version only, so a later version is offered again. Any other
    // banner is dismissed through a lasting flag.
    if (claudePluginInstall_ && claudePluginInstall_->kind == InstallKind::updateAvailable) {
        if (const auto version = pluginInstaller_->resourcePluginVersion())
            settings().setString(pluginInstallDismissedVersion.key(), *version);
    } else {
        settings().setBool(pluginInstallDismissed.key(), true);
    }
    setClaudePluginInstall(std::nullopt);
}

void KavrelloStore::installClaudePlugin()
{
    // A second request during an installation is ignored, so two do not run at once.
    if (claudePluginInstall_ && claudePluginInstall_->kind == InstallKind::installing)
        return;
    setClaudePluginInstall(ClaudePluginInstallState::of(InstallKind::installing));
    // Gathered before the work leaves this thread, because it reads the store's terminals.
    const ClaudePluginInstallerInterface::RunningClaude running =
        claudePluginPaneID_ ? runningClaude(*claudePluginPaneID_) : ClaudePluginInstallerInterface::RunningClaude {};
    // The worker gets its own shared pointer and a copy of the process data, so it does not touch
    // the store, which may be gone before it ends.
    const std::shared_ptr<ClaudePluginInstallerInterface> installer = pluginInstaller_;
    auto future = QtConcurrent::run([installer, running] { return installer->install(running); });
    Common::whenFinished(this, std::move(future), [this](const std::expected<void, QString>& result) {
        finishClaudePluginInstall(result ? std::nullopt : std::optional<QString>(result.error()));
    });
}

void KavrelloStore::considerClaudePluginUpdate(const TerminalPaneID& pane)
{
    if (claudePluginInstall_)
        return;
    const auto installed = installedPluginVersion(homeDirectory_);
    if (!installed)
        return;
    const auto resource = pluginInstaller_->resourcePluginVersion();
    // Only a newer resource goes on. With equal versions the comparison gives 0 and ends here, and
    // an older resource is not offered over a newer installed plug-in.
    if (!resource || ClaudePluginInstallerInterface::compareVersions(*resource, *installed) <= 0)
        return;
    if (settings().read(pluginInstallDismissedVersion) == *resource)
        return;
    claudePluginPaneID_ = pane;
    setClaudePluginInstall(ClaudePluginInstallState::of(InstallKind::updateAvailable));
}

void KavrelloStore::clearPluginRestartNotice()
{
    const QPointer<KavrelloStore> self(this);
    // Queued, so the state does not change underneath the caller. The conditions are tested on
    // delivery, when another state may have taken the notice's place and has to stay.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->claudePluginInstall_ || self->claudePluginInstall_->kind != InstallKind::restarting)
                return;
            self->claudePluginPaneID_.reset();
            self->setClaudePluginInstall(std::nullopt);
        },
        Qt::QueuedConnection);
}

void KavrelloStore::finishClaudePluginInstall(const std::optional<QString>& error)
{
    if (error) {
        setClaudePluginInstall(ClaudePluginInstallState::failed(*error));
        return;
    }
    setClaudePluginInstall(ClaudePluginInstallState::of(InstallKind::installed));
    // Counts as a signal seen, so a later report of a missing plug-in does not bring the
    // suggestion back.
    settings().setBool(pluginCooperativeEverSeen.key(), true);
}

// Describes the Claude Code in the pane's foreground. Either field stays empty when it cannot be
// told, and the whole result is empty when another program runs there.
ClaudePluginInstallerInterface::RunningClaude KavrelloStore::runningClaude(const TerminalPaneID& pane) const
{
    ClaudePluginInstallerInterface::RunningClaude running;
    const auto shell = terminalProcesses_->processID(pane);
    const auto stat = shell ? Platform::ProcessStat::read(*shell) : std::nullopt;
    // When the foreground group is the shell's own, the shell is at its prompt and there is no
    // program to describe.
    if (!stat || stat->terminalProcessGroup <= 0 || stat->terminalProcessGroup == stat->processGroup)
        return running;
    // Only a program that is Claude Code is run, and only its environment taken: the pane may
    // run anything by now.
    const std::optional<QString> program = terminalProcesses_->foregroundProcessName(pane);
    if (detectAgentKind(program, terminalProcesses_->foregroundCommandName(pane), std::nullopt) != AgentKind::claude)
        return running;
    // A process group bears the id of its leader, so the group number serves as a process id here.
    running.environment = Platform::ProcessEnvironment::read(stat->terminalProcessGroup);
    // An interpreter running Claude Code's script is not Claude Code itself.
    if (program == QStringLiteral("claude"))
        running.executable = foregroundProcessPath(*shell);
    return running;
}

// Gives the command that brings the pane's conversation back, or plain "claude" when the shell,
// the session or a usable id is missing.
QString KavrelloStore::claudeRestartCommand(const TerminalPaneID& pane) const
{
    const QString program = QStringLiteral("claude");
    const auto shell = terminalProcesses_->processID(pane);
    if (!shell)
        return program;
    // Claude Code keeps its files in the home it runs with.
    const ClaudePluginInstallerInterface::RunningClaude running = runningClaude(pane);
    const QString home = running.environment ? running.environment->value(QStringLiteral("HOME"), homeDirectory_) : homeDirectory_;
    ClaudeSessionLookup lookup(home);
    const auto session = resumableAgentSession(pane, AgentKind::claude, lookup, home);
    if (!session || !isSafeSessionID(session->id))
        return program;
    return launchCommand(AgentKind::claude, session->id, session->fork).value_or(program);
}

// Looks for a session in order of certainty. For Claude Code the running session comes first, then
// the one named in the process arguments, and each must have a conversation that can be resumed.
// For Codex the arguments come first, then the id the pane reported. Other kinds give none.
std::optional<KavrelloStore::ResumableSession> KavrelloStore::resumableAgentSession(const TerminalPaneID& pane, AgentKind kind,
    ClaudeSessionLookup& claude, const QString& home) const
{
    const auto shell = terminalProcesses_->processID(pane);
    if (!shell)
        return std::nullopt;
    const auto leader = terminalProcesses_->foregroundProcessGroup(pane);
    if (kind == AgentKind::claude) {
        const ClaudeSessionLookup::Conversations conversations(home);
        const auto running = claude.claudeSession(*shell);
        if (running && ClaudeSessionLookup::canResume(kind, running->sessionId, conversations))
            return ResumableSession { running->sessionId };
        // The process that the lookup found is preferred, since the group leader need not be the
        // same one.
        const auto process = running ? std::optional(running->pid) : leader;
        const QStringList arguments = process ? Terminal::commandLine(*process) : QStringList();
        const auto resumed = resumedSession(kind, arguments);
        // The fork flag is taken from the same arguments, so a restart forks again if the first
        // start did.
        if (resumed && ClaudeSessionLookup::canResume(kind, *resumed, conversations))
            return ResumableSession { *resumed, forksSession(kind, arguments) };
        return std::nullopt;
    }
    if (kind == AgentKind::codex) {
        if (auto resumed = leader ? resumedSession(kind, Terminal::commandLine(*leader)) : std::nullopt)
            return ResumableSession { *resumed };
        // Codex names its session at the first prompt: before that it has none to resume.
        if (auto reported = workspaceNavigator().paneSessionId(pane))
            return ResumableSession { *reported };
    }
    return std::nullopt;
}

std::optional<QString> KavrelloStore::foregroundProcessPath(pid_t shell)
{
    const auto stat = Platform::ProcessStat::read(shell);
    if (!stat || stat->terminalProcessGroup <= 0)
        return std::nullopt;
    // Linux keeps a link to the running program under this path. The target is empty when the link
    // cannot be read, for example after the process has ended.
    const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(stat->terminalProcessGroup)).symLinkTarget();
    if (executable.isEmpty())
        return std::nullopt;
    return executable;
}

} // namespace Kavrello
