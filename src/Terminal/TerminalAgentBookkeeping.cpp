/*
 * Tracks what the coding agent in a terminal pane is doing, from two sources: the reports an agent
 * sends as signals and a periodic poll of the pane's foreground program. A signal is parsed,
 * possibly held for a while, then turned into changes to the per-pane tables and an event for the
 * pane's lifecycle machine; listeners hear of changes through callbacks, called synchronously. The
 * poll releases held reports, notices programs starting and ending, and guesses activity from
 * output timing until the machine is cooperative. A machine comes into being with its pane's first
 * event, so callers check that the pane has an agent before they deliver one. A pane that moves is
 * detached here and adopted elsewhere.
 */
#include "Terminal/TerminalAgentBookkeeping.h"

#include "AgentLifecycleDomain/AgentProcessNames.h"
#include "Terminal/AgentSignal.h"

#include <QLoggingCategory>

#include <algorithm>

namespace Terminal {

namespace {

// The signal trace carries the user's prompts: debug level, off unless asked for.
Q_LOGGING_CATEGORY(lcAgentSignal, "tolva.terminal.agentSignal", QtWarningMsg)

using AgentLifecycleDomain::AgentProcessNames;
using Event = AgentLifecycleDomain::AgentLifecycleEvent;

// The one program for which pollPane times the notice about a missing plugin.
const QString claudeProgram = QStringLiteral("claude");

// No name counts as no agent, which is what pollPane passes on while the shell holds the terminal.
bool isAgentProgram(const std::optional<QString>& name)
{
    return name && AgentProcessNames::all().contains(*name);
}

} // namespace

// The clock must run on the same time base as the stamps of the polled panes, because pollPane
// subtracts one from the other.
TerminalAgentBookkeeping::TerminalAgentBookkeeping(SecondsClock clock)
    : clock_(std::move(clock))
{
}

TerminalAgentBookkeeping::~TerminalAgentBookkeeping() = default;

// ---- Signals ----------------------------------------------------------------------------------------

void TerminalAgentBookkeeping::handleAgentSignal(const PaneID& pane, const QString& body)
{
    // A body that does not parse changes nothing, and a report already held stays held.
    const std::optional<AgentSignal> signal = AgentSignal::parse(body);
    if (!signal)
        return;
    // One report at most is held per pane, and a newer signal of either kind discards it: a "done"
    // that is waiting out its delay is dropped when "working" arrives, so it can no longer end the
    // turn.
    heldReports.remove(pane);
    if (const auto* state = std::get_if<AgentSignal::StateReport>(&signal->report)) {
        bool number = false;
        const double settle = state->nonEmpty(QStringLiteral("settle")).value_or(QString()).toDouble(&number);
        // The conversion fails on the empty default, so a report without the field, or with a
        // zero, negative or unreadable one, is applied at once. With settle=2 at time 100, and a
        // maximum of at least 2, the report is due at 102 and applied by the first poll from then
        // on.
        if (number && settle > 0) {
            heldReports.insert(pane, { body, now() + std::min(settle, maximumSettle) });
            return;
        }
    }
    applySignal(pane, body, *signal);
}

void TerminalAgentBookkeeping::releaseHeldReport(const PaneID& pane, double now)
{
    // Due times are looked at when the poll runs, so a report can be applied later than its due
    // time but not earlier.
    const auto found = heldReports.constFind(pane);
    if (found == heldReports.constEnd() || now < found->due)
        return;
    // The body is copied and the entry erased before the report is applied: the callbacks may
    // change the table, which would leave the iterator stale. It goes straight to applySignal,
    // since handleAgentSignal would read the settle field again and hold it once more.
    const QString body = found->body;
    heldReports.erase(found);
    if (const std::optional<AgentSignal> signal = AgentSignal::parse(body))
        applySignal(pane, body, *signal);
}

void TerminalAgentBookkeeping::applySignal(const PaneID& pane, const QString& body, const AgentSignal& signal)
{
    const double t = now();

    // A signal shows that the agent can report, so the timer for the missing-plugin notice stops
    // and the pane is marked as if the notice had been given. That keeps pollPane from giving it
    // later.
    claudeForegroundSince.remove(pane);
    pluginSuggestedPanes.insert(pane);
    if (callbacks.onCooperativeSignal)
        callbacks.onCooperativeSignal(pane);

    // A kind report names the agent and leaves the state tables alone. It has to return here, as
    // std::get below throws when the report is not a state report.
    if (const auto* kind = std::get_if<AgentSignal::KindReport>(&signal.report)) {
        if (!kind->name.isEmpty() && callbacks.onAgentKind)
            callbacks.onAgentKind(pane, kind->name);
        return;
    }

    const auto& state = std::get<AgentSignal::StateReport>(signal.report);
    const QString detail = state.waitingDetail();
    const AgentSignal::Awaiting awaiting = state.word == u"awaiting" ? AgentSignal::readAwaiting(detail) : AgentSignal::Awaiting {};
    // Claude Code tells of a question still open some seconds after it asked, in words of its own
    // ("Claude needs your permission"): the same question, kept in the words it was first asked in.
    const QString asked = pendingQuestion.take(pane);
    // All of these must hold for a reminder: a wait that is not just for a reply, a question on
    // record, and a machine still in the permission state. Once the user has answered, the machine
    // has left that state and the next request counts as new. The take above emptied the entry, so
    // the reminder's branch puts it back; otherwise a second reminder would pass for a new
    // question.
    const bool askedAgain = state.word == u"awaiting" && !awaiting.waitsForReply && !asked.isEmpty()
        && lifecycleState(pane) == AgentRunState::needsYou(AgentLifecycleDomain::AgentNeedReason::permission);
    // A report settles what followAnswer was watching for, so the watch ends. The time stored next
    // makes it ignore interrupts older than this report.
    typedDuringTurnAt.remove(pane);
    lastReportAt.insert(pane, t);
    qCDebug(lcAgentSignal).noquote() << "signal pane=" + pane.rawValue + " body=«" + AgentSignal::printable(body)
            + "» state=" + state.word + " fields=" + AgentSignal::printable(state.fields);

    // The session is handled before the state word, so a report whose word matches no branch below
    // still passes on its session. resumeSession relies on this.
    if (const auto session = state.nonEmpty(QStringLiteral("session"))) {
        agentSession.insert(pane, *session);
        if (callbacks.onAgentSessionId)
            callbacks.onAgentSessionId(pane, *session);
        startGoalMonitor(pane, *session);
    }
    // A field without a value makes no call, so a report that omits the goal or branch does not
    // clear what an earlier one told.
    const auto report = [&](const QString& key, const std::function<void(const PaneID&, const QString&)>& callback) {
        if (const auto value = state.nonEmpty(key); value && callback)
            callback(pane, *value);
    };
    report(QStringLiteral("goal"), callbacks.onAgentGoal);
    report(QStringLiteral("branch"), callbacks.onAgentBranch);
    report(QStringLiteral("editroot"), callbacks.onAgentEditRoot);
    report(QStringLiteral("task"), callbacks.onAgentActiveTask);
    if (const auto tool = state.nonEmpty(QStringLiteral("tool")); tool && callbacks.onAgentTool)
        callbacks.onAgentTool(pane, *tool, state.nonEmpty(QStringLiteral("target")));
    if (!askedAgain)
        report(QStringLiteral("summary"), callbacks.onAgentClosingSummary);

    // Copied before the branches record the new word, because finishedCheck has to compare with
    // the word that came before this report.
    const auto found = cooperativeState.constFind(pane);
    const std::optional<QString> previous = found == cooperativeState.constEnd() ? std::nullopt
                                                                                 : std::optional(*found);
    const QString& word = state.word;
    const std::optional<QString> goal = state.nonEmpty(QStringLiteral("goal"));

    if (word == u"working") {
        // In this and the other branches that change the waiting and active sets, those sets are
        // updated before the lifecycle event is delivered, so a listener to the lifecycle callback
        // finds them up to date.
        setAwaitingInput(pane, false, t);
        setAIActive(pane, true);
        record(pane, word);
        // The goal field tells a newly submitted prompt from a step within a running turn.
        deliverLifecycleEvent(goal ? Event::promptSubmitted : Event::toolBoundary, pane);
    } else if (askedAgain) {
        // Nothing changes: the question's clock runs on, its alert was raised.
        pendingQuestion.insert(pane, asked);
        deliverLifecycleEvent(Event::permissionRequested, pane);
    } else if (word == u"awaiting") {
        setAIActive(pane, false);
        setAwaitingInput(pane, true, t);
        record(pane, word);
        // Waiting for a reply means the turn is over, so it may count as finished; waiting for a
        // permission is a pause within the turn and does not. After working, done and then a wait
        // for a reply, onAgentFinished runs once: at done the previous word is working, at the
        // wait it is done.
        if (awaiting.waitsForReply) {
            deliverLifecycleEvent(Event::idlePrompt, pane);
            finishedCheck(pane, previous);
        } else {
            pendingQuestion.insert(pane, awaiting.message);
            deliverLifecycleEvent(Event::permissionRequested, pane);
        }
        if (callbacks.onAgentAwaiting)
            callbacks.onAgentAwaiting(pane, awaiting.message);
    } else if (word == u"idle") {
        setAwaitingInput(pane, false, t);
        setAIActive(pane, false);
        record(pane, word);
        deliverLifecycleEvent(Event::sessionReset, pane);
        if (callbacks.onAgentSessionReset)
            callbacks.onAgentSessionReset(pane);
        // The goal was already passed on above, before the reset callback. It is repeated so that
        // a listener that clears its goal on a reset ends up with the one this report carries.
        if (goal && callbacks.onAgentGoal)
            callbacks.onAgentGoal(pane, *goal);
        finishedCheck(pane, previous);
    } else if (word == u"done" || word == u"failed") {
        setAwaitingInput(pane, false, t);
        setAIActive(pane, false);
        record(pane, word);
        deliverLifecycleEvent(word == u"done" ? Event::turnEnded : Event::turnFailed, pane);
        finishedCheck(pane, previous);
    } else if (word == u"interrupted") {
        // The user stopped the turn (Codex's Interrupt): the agent is back at its prompt, with the
        // same session and goal, and nothing finished.
        setAwaitingInput(pane, false, t);
        setAIActive(pane, false);
        // Recorded as idle and without finishedCheck, so the stop is not announced as a finished
        // turn, and a "done" arriving next finds idle as the previous word and announces nothing
        // either.
        record(pane, QStringLiteral("idle"));
        deliverLifecycleEvent(Event::userInput, pane);
    } else if (word == u"subagent-start") {
        // Recording working lets a later "done" count as a finish even if no "working" came before
        // it. The waiting and active sets stay as they are, and the stop of a subagent does not
        // touch the recorded word.
        record(pane, QStringLiteral("working"));
        deliverLifecycleEvent(Event::subagentStarted, pane);
    } else if (word == u"subagent-stop") {
        deliverLifecycleEvent(Event::subagentStopped, pane);
    }
}

void TerminalAgentBookkeeping::finishedCheck(const PaneID& pane, const std::optional<QString>& previous)
{
    // A turn finishes only out of working or awaiting. A pane's first report has no previous word,
    // so a lone "done" stays unannounced.
    if (previous && (*previous == u"working" || *previous == u"awaiting") && callbacks.onAgentFinished)
        callbacks.onAgentFinished(pane);
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void TerminalAgentBookkeeping::deliverLifecycleEvent(AgentLifecycleEvent event, const PaneID& pane)
{
    // The first event creates the machine, and from then on the pane counts as an agent's in
    // isAgentPane and deliverBell. Both states are copies, and the iterator is not used once the
    // callback has run, so the callback may change the table.
    auto found = lifecycleMachines.find(pane);
    if (found == lifecycleMachines.end())
        found = lifecycleMachines.insert(pane, AgentLifecycleDomain::AgentLifecycleMachine());
    const AgentRunState before = found->state();
    const AgentRunState after = found->handle(event, now());
    if (after != before && callbacks.onAgentLifecycleChanged)
        callbacks.onAgentLifecycleChanged(pane, after);
}

bool TerminalAgentBookkeeping::isAgentPane(const PaneID& pane, const std::optional<QString>& foregroundProgramName) const
{
    return lifecycleMachines.contains(pane) || isAgentProgram(foregroundProgramName);
}

void TerminalAgentBookkeeping::reportTitleActivity(const PaneID& pane, bool busy,
    const std::optional<QString>& foregroundProgramName)
{
    // The check comes first because delivering would create a machine, and a plain program that
    // changes its title would turn its pane into an agent pane.
    if (isAgentPane(pane, foregroundProgramName))
        deliverLifecycleEvent(busy ? Event::outputActivity : Event::outputSilent, pane);
}

void TerminalAgentBookkeeping::deliverBell(const PaneID& pane)
{
    // A bell in a pane without a machine is ignored here and does not create one.
    if (lifecycleMachines.contains(pane))
        deliverLifecycleEvent(Event::bell, pane);
}

void TerminalAgentBookkeeping::setAwaitingInput(const PaneID& pane, bool awaiting, double at)
{
    if (awaiting) {
        // A repeated wait moves the start time forward, which restarts the time limit checked in
        // pollPane, but the callback runs only when the pane was not waiting before.
        awaitingInputSince.insert(pane, at);
        const bool inserted = !awaitingInputPaneIDs.contains(pane);
        awaitingInputPaneIDs.insert(pane);
        if (inserted && callbacks.onAwaitingInputChanged)
            callbacks.onAwaitingInputChanged(pane, true);
        return;
    }
    awaitingInputSince.remove(pane);
    // The pane leaves the set before the callback, and clearing a pane that was not waiting calls
    // nothing.
    if (awaitingInputPaneIDs.remove(pane) && callbacks.onAwaitingInputChanged)
        callbacks.onAwaitingInputChanged(pane, false);
}

void TerminalAgentBookkeeping::resumeSession(const PaneID& pane, const QString& sessionID, const std::optional<QString>& question)
{
    // Told as the agent told it then: its words cannot hold the fields' separator, nor can an id.
    const auto clean = [](QString text) {
        text.replace(u'|', u' ');
        text.replace(QChar(0x1F), u' ');
        return text;
    };
    // With a question the body takes the route of a live permission request and the pane waits
    // again. Without one the word "session" matches no state branch in applySignal: the id is
    // stored and its goal monitor started, with no lifecycle event.
    const QString session = QStringLiteral("|session=") + clean(sessionID);
    const QString body = question ? QStringLiteral("awaiting|reason=permission|summary=") + clean(*question) + session
                                  : QStringLiteral("session") + session;
    if (const std::optional<AgentSignal> signal = AgentSignal::parse(body))
        applySignal(pane, body, *signal);
}

void TerminalAgentBookkeeping::setAIActive(const PaneID& pane, bool active)
{
    // Repeated calls with the same value are silent, so pollPane can call this on each tick
    // without flooding listeners.
    const bool changed = active ? !aiActivePaneIDs.contains(pane) : aiActivePaneIDs.contains(pane);
    if (!changed)
        return;
    if (active)
        aiActivePaneIDs.insert(pane);
    else
        aiActivePaneIDs.remove(pane);
    if (callbacks.onAIActivityChanged)
        callbacks.onAIActivityChanged(pane, active);
}

void TerminalAgentBookkeeping::startGoalMonitor(const PaneID& pane, const QString& sessionID)
{
    if (sessionID.isEmpty())
        return;
    // Reports repeat the session id, so a monitor already running for that session is kept.
    const auto session = goalMonitorSession.constFind(pane);
    if (session != goalMonitorSession.constEnd() && *session == sessionID)
        return;
    // The old monitor is stopped and both entries are cleared before the new one is tried. The
    // session is stored again only on success, so when there is no path or the monitor cannot be
    // created, the next report with the same id tries again.
    if (const auto monitor = goalMonitors.value(pane))
        monitor->stop();
    goalMonitors.remove(pane);
    goalMonitorSession.remove(pane);

    const std::optional<QString> path = goalFilePath ? goalFilePath(sessionID) : std::nullopt;
    if (!path)
        return;
    std::shared_ptr<AgentGoalFileMonitor> monitor = AgentGoalFileMonitor::create(*path);
    if (!monitor)
        return;
    // The monitor lives in this object's tables and dies with it, so `this` outlives the closure.
    monitor->onGoal = [this, pane](const QString& goal) {
        if (callbacks.onAgentGoal)
            callbacks.onAgentGoal(pane, goal);
    };
    goalMonitors.insert(pane, std::move(monitor));
    goalMonitorSession.insert(pane, sessionID);
}

// ---- The foreground poll --------------------------------------------------------------------------------

bool TerminalAgentBookkeeping::pollForegroundProcesses(const std::vector<std::pair<PaneID, ForegroundPollPane*>>& panes)
{
    const double t = now();
    bool anyJob = false;
    for (const auto& [pane, view] : panes) {
        // Held reports are released before the pane is polled, so the poll already judges by the
        // new state. This also happens for a pane without a view.
        releaseHeldReport(pane, t);
        if (view)
            pollPane(pane, *view, t, anyJob);
    }
    return anyJob;
}

void TerminalAgentBookkeeping::pollPane(const PaneID& pane, ForegroundPollPane& view, double t, bool& anyJob)
{
    // One reading per pane and tick: every step below judges the same moment.
    const ForegroundProbe probe = view.probeForeground();
    // An invalid probe reads as no job, with the same effects below as the shell being back in
    // front. The program's name is asked for only when there is a job.
    const bool job = probe.valid && probe.foregroundJob;
    anyJob = anyJob || job;
    const std::optional<QString> program = job ? view.foregroundProgramName() : std::nullopt;

    view.setPrefersArrowCursor(isAgentProgram(program));

    // An agent seen by its process (a node running its package, whatever the command line typed
    // said) is the pane's agent: reported once while it holds the foreground.
    if (isAgentProgram(program)) {
        // Only a change is reported, and losing the foreground clears the entry: the same agent
        // seen on three polls in a row is told once, and again after the shell has been in front
        // in between.
        if (foregroundAgent.value(pane) != *program) {
            foregroundAgent.insert(pane, *program);
            if (callbacks.onAgentKind)
                callbacks.onAgentKind(pane, *program);
        }
    } else {
        foregroundAgent.remove(pane);
    }

    // Worked out before the wait may be cleared below, because clearing removes the start time it
    // compares with, and later steps still need the answer.
    const auto waitingSince = awaitingInputSince.constFind(pane);
    const bool typedSinceWait = waitingSince != awaitingInputSince.constEnd() && view.lastUserInputAt() > *waitingSince;

    if (awaitingInputPaneIDs.contains(pane)) {
        const double since = waitingSince != awaitingInputSince.constEnd() ? *waitingSince : 0;
        // A wait lasts while the job runs, no key was typed after it began, and it is within the
        // time limit. For a wait begun at 50, a key at 51 ends it on the next poll. Clearing it
        // here does not itself move the lifecycle machine.
        const bool stays = job && !typedSinceWait && t - since <= awaitingInputTTL;
        if (!stays)
            setAwaitingInput(pane, false, t);
    }

    // Plain programs stop here, before any event could create a machine for them.
    if (!lifecycleMachines.contains(pane) && !isAgentProgram(program))
        return;

    // Acts on the change from job to no job: with polls that see job, job, none, the end is
    // handled once, on the third. The stored value must therefore be updated after this test, not
    // before.
    if (lifecycleForegroundBusy.value(pane, false) && !job) {
        programEnded(pane);
        if (callbacks.onAgentSessionReset)
            callbacks.onAgentSessionReset(pane);
    }
    lifecycleForegroundBusy.insert(pane, job);
    // Its program just ended: the pane has no machine until the next agent's.
    if (!lifecycleMachines.contains(pane) && !isAgentProgram(program)) {
        claudeForegroundSince.remove(pane);
        return;
    }

    const auto machine = lifecycleMachines.constFind(pane);
    // Once the machine is cooperative, the agent's reports decide and the guess from output timing
    // below is skipped.
    if (machine != lifecycleMachines.constEnd() && machine->everCooperative()) {
        followAnswer(pane, view, t, typedSinceWait);
        deliverLifecycleEvent(Event::tick, pane);
        claudeForegroundSince.remove(pane);
        return;
    }

    bool active = false;
    if (job) {
        const double quiet = t - view.lastOutputAt();
        // Active means output within the last 1.2 s, a pause seen less than 20 s ago, and no key
        // in the last 0.4 s. At 100, with output at 99.5, the last pause at 90 and a key at 95,
        // the pane is active. If output then runs on without a pause over 1.2 s, it stops counting
        // as active at 110, 20 s after that pause.
        if (quiet > 1.2)
            view.setLastSilentAt(t);
        active = t - view.lastSilentAt() < 20 && t - view.lastUserInputAt() > 0.4 && quiet < 1.2;
    }
    deliverLifecycleEvent(active ? Event::outputActivity : Event::outputSilent, pane);
    setAIActive(pane, active);
    if (typedSinceWait)
        deliverLifecycleEvent(Event::userInput, pane);
    deliverLifecycleEvent(Event::tick, pane);

    if (program == claudeProgram) {
        // The default makes the first sighting the start, so the elapsed time is 0 then and grows
        // on later polls. The notice is given once the margin is exceeded, and the mark keeps it
        // to one per pane; another program in front resets the start.
        const double since = claudeForegroundSince.value(pane, t);
        claudeForegroundSince.insert(pane, since);
        if (t - since > pluginSuggestMargin && !pluginSuggestedPanes.contains(pane)) {
            pluginSuggestedPanes.insert(pane);
            if (callbacks.onAgentPluginMissing)
                callbacks.onAgentPluginMissing(pane);
        }
    } else {
        claudeForegroundSince.remove(pane);
    }
}

// A key typed while a cooperative agent asks for a permission answers it: the agent goes on
// working, and its next hook (a tool's end, the turn's) says so. A refusal sends no hook at all
// (Claude Code and Gemini CLI are back at their prompt), and neither does an interrupt of their turn
// (Esc): the agent falling quiet before any report tells it. Other keys typed during a turn are
// typed ahead, for the agent's next prompt: a long step that draws nothing goes on. A key in any
// other wait means the user took the pane over.
void TerminalAgentBookkeeping::followAnswer(const PaneID& pane, const ForegroundPollPane& view, double t, bool typedSinceWait)
{
    static const AgentRunState permission = AgentRunState::needsYou(AgentLifecycleDomain::AgentNeedReason::permission);
    // A copy, so it still holds the state from the start of this step after the events below are
    // delivered.
    const AgentRunState state = lifecycleMachines.value(pane).state();
    if (typedSinceWait) {
        if (state == permission) {
            // Starts the watch for silence at the time of this poll: the answer might have been a
            // refusal, which no report would tell.
            typedDuringTurnAt.insert(pane, t);
            setAIActive(pane, true);
            deliverLifecycleEvent(Event::permissionResolved, pane);
        } else {
            typedDuringTurnAt.remove(pane);
            deliverLifecycleEvent(Event::userInput, pane);
        }
        return;
    }
    const double interrupted = view.lastInterruptAt();
    // Only an interrupt newer than the last report counts, so an old one cannot end a later turn:
    // with a report at 40, an interrupt at 42 starts the watch and one at 39 does not. A watch
    // already running keeps its start.
    if (state.isWorking() && interrupted > lastReportAt.value(pane, 0) && !typedDuringTurnAt.contains(pane))
        typedDuringTurnAt.insert(pane, interrupted);
    // Silence is measured from the later of the watch's start and the last output: started at 42
    // with output at 45, it counts from 45, so an agent that keeps drawing is left working. If the
    // machine has left the working state by other means, the watch is simply dropped.
    const auto answered = typedDuringTurnAt.constFind(pane);
    if (answered == typedDuringTurnAt.constEnd())
        return;
    if (!state.isWorking()) {
        typedDuringTurnAt.remove(pane);
    } else if (t - std::max(*answered, view.lastOutputAt()) > answeredQuietLimit) {
        typedDuringTurnAt.remove(pane);
        setAIActive(pane, false);
        deliverLifecycleEvent(Event::userInput, pane);
    }
}

void TerminalAgentBookkeeping::programEnded(const PaneID& pane)
{
    // Without this test the event below would create a machine just to end it.
    if (!lifecycleMachines.contains(pane))
        return;
    // Delivered while the machine still exists, so listeners hear the state it ends in before the
    // entry is removed. The goal monitor and the plugin mark are not touched here.
    deliverLifecycleEvent(Event::processExited, pane);
    heldReports.remove(pane);
    lifecycleMachines.remove(pane);
    cooperativeState.remove(pane);
    agentSession.remove(pane);
    typedDuringTurnAt.remove(pane);
    lastReportAt.remove(pane);
    pendingQuestion.remove(pane);
    setAIActive(pane, false);
}

// ---- Panes leaving and arriving -------------------------------------------------------------------------

void TerminalAgentBookkeeping::forgetPane(const PaneID& pane)
{
    // Clears the pane without any callback. A listener that must hear that a wait has ended has to
    // be told first, as detachPane does.
    agentSession.remove(pane);
    aiActivePaneIDs.remove(pane);
    awaitingInputPaneIDs.remove(pane);
    awaitingInputSince.remove(pane);
    claudeForegroundSince.remove(pane);
    pluginSuggestedPanes.remove(pane);
    cooperativeState.remove(pane);
    lifecycleMachines.remove(pane);
    lifecycleForegroundBusy.remove(pane);
    // The monitor is stopped explicitly as well as taken from the table, so it does not depend on
    // this being the last reference.
    if (const auto monitor = goalMonitors.take(pane))
        monitor->stop();
    goalMonitorSession.remove(pane);
    foregroundAgent.remove(pane);
    heldReports.remove(pane);
    typedDuringTurnAt.remove(pane);
    lastReportAt.remove(pane);
    pendingQuestion.remove(pane);
}

namespace {

// The tables a moved pane's record carries, each with its field: one list for taking them out and
// putting them back.
template <typename Bookkeeping, typename Record, typename Each>
void forEachCarriedTable(Bookkeeping& bookkeeping, Record& record, Each each)
{
    // A new per-pane table has to be added here if it should move with the pane, and to forgetPane
    // in any case. Goal monitors stay out because their closures point at the object that made
    // them; the adopting side starts its own with the next report that names the session. The
    // foreground agent stays out too, so the adopter's next poll reports it afresh.
    each(bookkeeping.lifecycleMachines, record.lifecycleMachine);
    each(bookkeeping.lifecycleForegroundBusy, record.lifecycleForegroundBusy);
    each(bookkeeping.cooperativeState, record.cooperativeState);
    each(bookkeeping.claudeForegroundSince, record.claudeForegroundSince);
    each(bookkeeping.agentSession, record.agentSession);
    each(bookkeeping.heldReports, record.heldReport);
    each(bookkeeping.typedDuringTurnAt, record.typedDuringTurnAt);
    each(bookkeeping.lastReportAt, record.lastReportAt);
    each(bookkeeping.pendingQuestion, record.pendingQuestion);
}

} // namespace

TerminalAgentBookkeeping::PaneRecord TerminalAgentBookkeeping::detachPane(const PaneID& pane)
{
    PaneRecord record;
    // Read before the next call clears it. That call tells this object's listeners that the wait
    // is over, while the active mark is removed silently.
    record.wasAwaitingInput = awaitingInputPaneIDs.contains(pane);
    setAwaitingInput(pane, false, now());
    record.wasAIActive = aiActivePaneIDs.remove(pane);
    // A pane missing from a table leaves the field unset, which adoptPane takes as no entry.
    forEachCarriedTable(*this, record, [&pane](const auto& table, auto& into) {
        if (const auto found = table.constFind(pane); found != table.constEnd())
            into = *found;
    });
    record.wasPluginSuggested = pluginSuggestedPanes.contains(pane);
    // Comes last, since it wipes the tables the record was just filled from.
    forgetPane(pane);
    return record;
}

void TerminalAgentBookkeeping::adoptPane(const PaneID& pane, const PaneRecord& record)
{
    // Unset fields remove the entry instead of being skipped, so nothing left over under the same
    // pane id mixes with the adopted state.
    forEachCarriedTable(*this, record, [&pane](auto& table, const auto& value) {
        if (value)
            table.insert(pane, *value);
        else
            table.remove(pane);
    });
    if (record.wasPluginSuggested)
        pluginSuggestedPanes.insert(pane);
    if (record.wasAIActive) {
        aiActivePaneIDs.insert(pane);
        if (callbacks.onAIActivityChanged)
            callbacks.onAIActivityChanged(pane, true);
    }
    // The wait starts afresh at the time of adoption, as its start is not in the record: keys
    // typed before the move do not end it, and its time limit runs anew.
    if (record.wasAwaitingInput)
        setAwaitingInput(pane, true, now());
}

// ---- Queries ----------------------------------------------------------------------------------------------

std::optional<TerminalAgentBookkeeping::AgentRunState> TerminalAgentBookkeeping::lifecycleState(const PaneID& pane) const
{
    // None means that no agent has been tracked in the pane since its last program ended, which
    // differs from an agent that is idle.
    const auto found = lifecycleMachines.constFind(pane);
    if (found == lifecycleMachines.constEnd())
        return std::nullopt;
    return found->state();
}

bool TerminalAgentBookkeeping::isCooperativeAgent(const PaneID& pane) const
{
    const auto found = lifecycleMachines.constFind(pane);
    return found != lifecycleMachines.constEnd() && found->everCooperative();
}

std::optional<QString> TerminalAgentBookkeeping::cooperativeStateOf(const PaneID& pane) const
{
    // Gives the recorded word, not always the one that was sent: an interrupted turn reads "idle"
    // and a started subagent "working".
    const auto found = cooperativeState.constFind(pane);
    if (found == cooperativeState.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace Terminal
