/*
 * Keeps a record and a phase machine for each tracked pane, created together the first time
 * something is reported for a pane that paneInfo knows. Command events and timer ticks go through
 * the machine, which yields the phase; the other updates edit the record alone. Changes are made
 * on a copy that is then stored and announced by processChanged. Since receivers may change the
 * tables, code looks its entries up again after anything that can emit.
 */
#include "Kavrello/Panes/TerminalProcessStore.h"

#include "AgentLifecycleDomain/AgentProcessNames.h"
#include "Settings/Telemetry.h"
#include "Terminal/MonotonicClock.h"

#include <QDir>
#include <QTimer>

#include <limits>

namespace Kavrello {

using namespace TerminalProcessDomain;

// An empty `now` is replaced by the monotonic clock, so now_ can be called without a check.
TerminalProcessStore::TerminalProcessStore(std::function<double()> now, QObject* parent)
    : QObject(parent)
    , telemetry([](const QString& event, const QVariantMap& properties) { Settings::captureTelemetryEvent(event, properties); })
    , now_(now ? std::move(now) : std::function<double()>(&Terminal::MonotonicClock::now))
{
}

TerminalProcessStore::~TerminalProcessStore() = default;

// Only the first space-separated word counts, reduced to its last path component: "/opt/bin/foo/
// --fast" loses the trailing slash and gives "foo". The name must then match a known agent name
// exactly; otherwise the role is a plain command.
ProcessRole TerminalProcessStore::role(const QString& command)
{
    const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
    const QString first = words.isEmpty() ? command : words.front();
    QString name = first;
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (AgentLifecycleDomain::AgentProcessNames::all().contains(name))
        return ProcessRole::Agent { name };
    return ProcessRole::Command {};
}

// Cuts at the first " session=" in either case, then trims: "Fix tests SESSION=42" gives "Fix
// tests". A text with nothing before the marker becomes empty and answers none.
std::optional<QString> TerminalProcessStore::cleanedGoal(const std::optional<QString>& goal)
{
    if (!goal)
        return std::nullopt;
    QString text = *goal;
    const qsizetype cut = text.indexOf(QStringLiteral(" session="), 0, Qt::CaseInsensitive);
    if (cut >= 0)
        text.truncate(cut);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::int32_t TerminalProcessStore::clampedExitStatus(std::int64_t exitStatus)
{
    // Saturating keeps a status that does not fit a failure: 2^32 would otherwise read as 0.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::clamp(exitStatus, lowest, highest));
}

// 130 lies inside the killed range, so it has to be tested first. The range excludes 128 and
// includes 192: 137 is "killed", while 128, 193 and negative values are "failure".
QString TerminalProcessStore::outcomeName(std::int64_t exitStatus)
{
    if (exitStatus == 0)
        return QStringLiteral("success");
    if (exitStatus == 130)
        return QStringLiteral("interrupted");
    if (exitStatus > 128 && exitStatus <= 192)
        return QStringLiteral("killed");
    return QStringLiteral("failure");
}

// Stores before emitting, so a receiver that reads the pane sees the new record. It emits even
// when nothing differs; callers that want silence compare first. Iterators into the tables must
// not be used after this call.
void TerminalProcessStore::write(const PaneID& pane, Process process)
{
    processes_.insert(pane, std::move(process));
    Q_EMIT processChanged(pane);
}

void TerminalProcessStore::erase(const PaneID& pane)
{
    if (processes_.remove(pane) > 0)
        Q_EMIT processChanged(pane);
}

// False means that paneInfo is unset or does not know the pane, and the caller then drops its
// update. The machine is inserted before the record because write emits, and a receiver may
// already report on this pane.
bool TerminalProcessStore::ensureTracked(const PaneID& pane)
{
    if (machines_.contains(pane))
        return true;
    const std::optional<PaneInfo> info = paneInfo ? paneInfo(pane) : std::nullopt;
    if (!info)
        return false;
    machines_.insert(pane, Machine {});
    Process process;
    process.paneID = pane.rawValue;
    process.workspaceAreaID = info->workspaceAreaID;
    process.cwd = info->cwd;
    write(pane, std::move(process));
    startDecayTimerIfNeeded();
    return true;
}

// Advances the machine and stores its phase with whatever `mutate` changes, in one write. A pane
// seen for the first time emits twice: once for the fresh record, once for the event.
void TerminalProcessStore::applyEvent(const ProcessEvent& event, const PaneID& pane, const std::function<void(Process&)>& mutate)
{
    if (!ensureTracked(pane))
        return;
    // Not redundant after ensureTracked: its write emits, and a receiver may have removed the
    // pane.
    auto machine = machines_.find(pane);
    if (machine == machines_.end())
        return;
    const ProcessPhase phase = machine->handle(event, now_());
    auto found = processes_.constFind(pane);
    if (found == processes_.constEnd())
        return;
    Process process = *found;
    process.phase = phase;
    if (mutate)
        mutate(process);
    // Done after `mutate`, so agent details cannot remain on a process that is no longer running.
    if (!phase.isRunning())
        process.agent.reset();
    write(pane, std::move(process));
}

// For changes that are not events: the machine is not consulted and the phase stays as it was.
void TerminalProcessStore::mutateRecord(const PaneID& pane, const std::function<void(Process&)>& mutate)
{
    if (!ensureTracked(pane))
        return;
    auto found = processes_.constFind(pane);
    if (found == processes_.constEnd())
        return;
    Process process = *found;
    mutate(process);
    write(pane, std::move(process));
}

void TerminalProcessStore::commandStarted(const PaneID& pane, const QString& command)
{
    applyEvent(ProcessEvent::CommandStarted { command }, pane,
        [&](Process& process) { process.noteCommand(command, role(command)); });
}

void TerminalProcessStore::commandFinished(const PaneID& pane, std::int64_t exitStatus)
{
    // Read before the event is applied, since that ends the run and clears the agent. A finish
    // with no running record is still applied but not reported.
    std::optional<ProcessRole> runningRole;
    if (auto found = processes_.constFind(pane); found != processes_.constEnd() && found->phase.isRunning())
        runningRole = found->role;
    applyEvent(ProcessEvent::CommandFinished { clampedExitStatus(exitStatus) }, pane, [](Process& process) { process.clearAgent(); });
    if (!runningRole || !telemetry)
        return;
    // Only the kind of role is reported, not the agent's name or the command.
    QString roleName = QStringLiteral("command");
    if (runningRole->isAgent())
        roleName = QStringLiteral("agent");
    else if (std::holds_alternative<ProcessRole::Shell>(runningRole->value))
        roleName = QStringLiteral("shell");
    telemetry(QStringLiteral("terminal_command_finished"),
        { { QStringLiteral("role"), roleName }, { QStringLiteral("outcome"), outcomeName(exitStatus) } });
}

void TerminalProcessStore::setAgentRole(const PaneID& pane, const QString& name)
{
    mutateRecord(pane, [&](Process& process) {
        process.role = ProcessRole::Agent { name };
        // Existing details are kept, so setting the role again does not lose a goal or diff
        // already recorded.
        if (!process.agent)
            process.agent = AgentEnrichment {};
    });
}

void TerminalProcessStore::updateAgentState(const PaneID& pane, const AgentLifecycleDomain::AgentRunState& state)
{
    mutateRecord(pane, [&](Process& process) { process.setAgentState(state); });
}

void TerminalProcessStore::recordAgentGoal(const PaneID& pane, const std::optional<QString>& goal)
{
    // A missing or blank goal leaves the earlier one in place.
    const std::optional<QString> cleaned = cleanedGoal(goal);
    if (!cleaned)
        return;
    updateAgentEnrichment(pane, [&](AgentEnrichment& agent) { agent.goal = *cleaned; });
}

// Edits a copy of the agent details, starting from empty ones when the record has none, so
// `mutate` need not handle their absence.
void TerminalProcessStore::updateAgentEnrichment(const PaneID& pane, const std::function<void(AgentEnrichment&)>& mutate)
{
    mutateRecord(pane, [&](Process& process) {
        AgentEnrichment agent = process.agent.value_or(AgentEnrichment {});
        mutate(agent);
        process.agent = std::move(agent);
    });
}

void TerminalProcessStore::updateDiffStats(const PaneID& pane, const std::optional<AgentLifecycleDomain::DiffStats>& stats)
{
    updateAgentEnrichment(pane, [&](AgentEnrichment& agent) {
        // No changes at all counts as no diff: 0 and 0 clears it, while 0 additions with 3
        // deletions is kept.
        if (!stats || (stats->additions == 0 && stats->deletions == 0))
            agent.diff.reset();
        else
            agent.diff = stats;
    });
}

void TerminalProcessStore::updateWorkingDirectory(const PaneID& pane, const QUrl& cwd)
{
    if (!ensureTracked(pane))
        return;
    auto found = processes_.constFind(pane);
    if (found == processes_.constEnd())
        return;
    const std::optional<QString> branch = branchResolver ? branchResolver(pane) : std::nullopt;
    // Writing would emit, so an unchanged directory and branch stop here. Without a resolver the
    // branch is none, which clears one recorded earlier.
    if (found->cwd == cwd && found->gitBranch == branch)
        return;
    Process process = *found;
    process.cwd = cwd;
    process.gitBranch = branch;
    write(pane, std::move(process));
}

// Unlike updateWorkingDirectory, this does not start tracking a pane that has no record.
void TerminalProcessStore::refreshBranch(const PaneID& pane)
{
    auto found = processes_.constFind(pane);
    if (found == processes_.constEnd())
        return;
    const std::optional<QString> branch = branchResolver ? branchResolver(pane) : std::nullopt;
    if (found->gitBranch == branch)
        return;
    Process process = *found;
    process.gitBranch = branch;
    write(pane, std::move(process));
}

void TerminalProcessStore::removeProcesses(const QSet<PaneID>& panes)
{
    for (const PaneID& pane : panes) {
        // The machine goes first, so a receiver of the signal from erase finds neither part of the
        // pane.
        machines_.remove(pane);
        erase(pane);
    }
    if (machines_.isEmpty())
        stopDecayTimer();
}

std::optional<TerminalProcessStore::DetachedProcess> TerminalProcessStore::detach(const PaneID& pane)
{
    auto process = processes_.constFind(pane);
    auto machine = machines_.constFind(pane);
    if (process == processes_.constEnd() || machine == machines_.constEnd())
        return std::nullopt;
    // Both parts are copied before the removals, which would leave the iterators dangling.
    // Detaching needs both; if either is missing, nothing is removed.
    DetachedProcess detached { *process, *machine };
    machines_.remove(pane);
    erase(pane);
    return detached;
}

void TerminalProcessStore::attach(DetachedProcess detached, const PaneID& pane, const QUuid& areaID)
{
    // The machine arrives with its state, so decay continues where it was instead of starting
    // over. The record is then rewritten for the pane and area given here, replacing any already
    // held for that pane.
    machines_.insert(pane, std::move(detached.machine));
    detached.process.paneID = pane.rawValue;
    detached.process.workspaceAreaID = areaID;
    write(pane, std::move(detached.process));
    startDecayTimerIfNeeded();
}

void TerminalProcessStore::moveProcess(const PaneID& pane, const QUuid& areaID)
{
    auto found = processes_.constFind(pane);
    // A record already in that area is left alone, and no signal is sent.
    if (found == processes_.constEnd() || found->workspaceAreaID == areaID)
        return;
    Process process = *found;
    process.workspaceAreaID = areaID;
    write(pane, std::move(process));
}

std::optional<TerminalActivityDTO> TerminalProcessStore::activity(const PaneID& pane) const
{
    auto found = processes_.constFind(pane);
    if (found == processes_.constEnd())
        return std::nullopt;
    return found->activityDTO(now_());
}

void TerminalProcessStore::tick()
{
    // One reading serves the whole pass, so all panes are judged at the same instant.
    const double at = now_();
    // Keys first: writes below emit, and a receiver may change the tables.
    const QList<PaneID> panes = machines_.keys();
    for (const PaneID& pane : panes) {
        auto machine = machines_.find(pane);
        if (machine == machines_.end())
            continue;
        const ProcessPhase before = machine->phase();
        const ProcessPhase after = machine->handle(ProcessEvent::Tick {}, at);
        // An unchanged phase writes nothing, so a tick over settled panes sends no phase updates.
        if (after == before)
            continue;
        auto found = processes_.constFind(pane);
        if (found == processes_.constEnd())
            continue;
        Process process = *found;
        process.phase = after;
        if (!after.isRunning())
            process.agent.reset();
        write(pane, std::move(process));
    }
    if (!branchResolver)
        return;
    // Keys are taken afresh because receivers in the first loop may have added or removed panes.
    const QList<PaneID> recorded = processes_.keys();
    for (const PaneID& pane : recorded) {
        auto found = processes_.constFind(pane);
        // Agent panes are skipped, so ticks do not refresh their branch; updateWorkingDirectory
        // still can.
        if (found == processes_.constEnd() || found->role.isAgent())
            continue;
        refreshBranch(pane);
    }
}

// Safe to call repeatedly: an existing timer is kept, so tracking more panes does not restart the
// interval.
void TerminalProcessStore::startDecayTimerIfNeeded()
{
    if (decayClock_)
        return;
    decayClock_ = new QTimer(this);
    decayClock_->setInterval(decayIntervalMs);
    connect(decayClock_, &QTimer::timeout, this, &TerminalProcessStore::tick);
    decayClock_->start();
}

void TerminalProcessStore::stopDecayTimer()
{
    delete decayClock_;
    // Null marks the timer as stopped, which lets the next tracked pane create a new one.
    decayClock_ = nullptr;
}

} // namespace Kavrello
