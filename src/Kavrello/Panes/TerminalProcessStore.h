#pragma once

#include "AgentLifecycleDomain/DiffStats.h"
#include "TerminalDomain/TerminalPaneID.h"
#include "TerminalProcessDomain/ProcessLifecycleMachine.h"
#include "TerminalProcessDomain/TerminalProcess.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Kavrello {

// A window's record of what runs in each terminal pane: the phase of its command, the role of
// its process, its folder and branch, and what its agent reported. One `TerminalProcess` and one
// phase machine per pane; views ask for a pane's activity record on demand. A one-second timer,
// running only while panes are tracked, lets finished commands decay and branches follow git.
// Main thread only.
class TerminalProcessStore : public QObject {
    Q_OBJECT
public:
    using PaneID = TerminalDomain::TerminalPaneID;
    using Process = TerminalProcessDomain::TerminalProcess;
    using Machine = TerminalProcessDomain::ProcessLifecycleMachine;

    struct PaneInfo {
        QUuid workspaceAreaID;
        QUrl cwd;
    };

    // One pane's record and machine on their way to another window's store.
    struct DetachedProcess {
        Process process;
        Machine machine;
        bool operator==(const DetachedProcess&) const = default;
    };

    static constexpr int decayIntervalMs = 1000;

    // `now`: monotonic seconds shared by every window (the terminal integration's clock).
    explicit TerminalProcessStore(std::function<double()> now = {}, QObject* parent = nullptr);
    ~TerminalProcessStore() override;

    const QHash<PaneID, Process>& processes() const { return processes_; }
    const QHash<PaneID, Machine>& machines() const { return machines_; }
    double now() const { return now_(); }
    bool isDecayTimerRunning() const { return decayClock_ != nullptr; }

    // Where a pane of this window lives; none for panes it does not hold.
    std::function<std::optional<PaneInfo>(const PaneID&)> paneInfo;
    // The pane's checkout's branch from a cache (never runs git); none when unknown.
    std::function<std::optional<QString>(const PaneID&)> branchResolver;
    // Analytics; by default the application's telemetry.
    std::function<void(const QString& event, const QVariantMap& properties)> telemetry;

    bool ensureTracked(const PaneID& pane);
    void commandStarted(const PaneID& pane, const QString& command);
    // Shell statuses are 32-bit; anything wider (the event file is open to any program) is a
    // failure, never truncated into another outcome.
    void commandFinished(const PaneID& pane, std::int64_t exitStatus);
    void setAgentRole(const PaneID& pane, const QString& name);
    void updateAgentState(const PaneID& pane, const AgentLifecycleDomain::AgentRunState& state);
    void recordAgentGoal(const PaneID& pane, const std::optional<QString>& goal);
    void updateAgentEnrichment(const PaneID& pane, const std::function<void(TerminalProcessDomain::AgentEnrichment&)>& mutate);
    void updateDiffStats(const PaneID& pane, const std::optional<AgentLifecycleDomain::DiffStats>& stats);
    void updateWorkingDirectory(const PaneID& pane, const QUrl& cwd);
    void refreshBranch(const PaneID& pane);
    void removeProcesses(const QSet<PaneID>& panes);

    std::optional<DetachedProcess> detach(const PaneID& pane);
    void attach(DetachedProcess detached, const PaneID& pane, const QUuid& areaID);
    void moveProcess(const PaneID& pane, const QUuid& areaID);

    std::optional<TerminalProcessDomain::TerminalActivityDTO> activity(const PaneID& pane) const;

    // The decay timer's body: finished phases decay, non-agent panes' branches are refreshed.
    void tick();

    static TerminalProcessDomain::ProcessRole role(const QString& command);
    // The goal text kept of a report: cut before " session=", trimmed; none when empty.
    static std::optional<QString> cleanedGoal(const std::optional<QString>& goal);
    // The analytics outcome word of an exit status.
    static QString outcomeName(std::int64_t exitStatus);
    static std::int32_t clampedExitStatus(std::int64_t exitStatus);

Q_SIGNALS:
    // One keyed write of `processes` (inserted, changed or removed).
    void processChanged(const TerminalDomain::TerminalPaneID& pane);

private:
    void write(const PaneID& pane, Process process);
    void erase(const PaneID& pane);
    void applyEvent(const TerminalProcessDomain::ProcessEvent& event, const PaneID& pane,
        const std::function<void(Process&)>& mutate = {});
    void mutateRecord(const PaneID& pane, const std::function<void(Process&)>& mutate);
    void startDecayTimerIfNeeded();
    void stopDecayTimer();

    QHash<PaneID, Process> processes_;
    QHash<PaneID, Machine> machines_;
    std::function<double()> now_;
    QTimer* decayClock_ = nullptr;
};

} // namespace Kavrello
