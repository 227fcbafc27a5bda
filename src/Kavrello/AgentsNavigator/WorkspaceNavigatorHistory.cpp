#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"

#include "Common/Utf16Text.h"

#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "Kavrello/AgentsNavigator/SessionHistoryCommandPaletteProvider.h"
#include "Unicode/IcuRegex.h"

#include <QDateTime>
#include <QPointer>

namespace Kavrello {

namespace {

std::u16string_view view(const QString& text)
{
    return { reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()) };
}

// A goal or summary as a title: without the session markers hooks append, "|" as a space.
QString cleanedTitle(const QString& text)
{
    static const auto marker = Unicode::IcuRegex::compile(u"\\s*session=[A-Za-z0-9-]+");
    QString cleaned = marker ? Common::qStringFromUtf16(marker->replaceAll(view(text), u"")) : text;
    cleaned.replace(u'|', u' ');
    return WorkspaceNavigatorStore::trimmedBlanks(cleaned);
}

QString lastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

// An empty path names no folder: it stays an empty URL instead of the application's own folder.
QUrl folderURL(const QString& path)
{
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

} // namespace

WorkspaceNavigatorStore::SessionHistoryEntry WorkspaceNavigatorStore::historyEntry(const QString& key, const PersistedAgentContext& context,
    const QString& homePath, const LiveSessions& live)
{
    const QString worktree = context.worktreePath.value_or(QString());
    const QString folderText = context.cwd.value_or(worktree);
    SessionHistoryEntry entry;
    entry.id = key;
    entry.sessionId = context.sessionId;
    entry.worktreePath = folderURL(worktree);
    entry.cwd = folderURL(folderText);
    entry.kind = agentKindFromProcessName(context.kind.value_or(QString()));
    entry.folder = lastComponent(folderText);
    // "~" stands for the home folder only as a whole path component.
    if (!homePath.isEmpty() && (folderText == homePath || folderText.startsWith(homePath + u'/')))
        entry.folderPath = u'~' + folderText.mid(homePath.size());
    else
        entry.folderPath = folderText;
    entry.title = entry.folder;
    for (const auto& candidate : { context.goal, context.closingSummary }) {
        if (!candidate)
            continue;
        const QString cleaned = cleanedTitle(*candidate);
        if (!cleaned.isEmpty()) {
            entry.title = cleaned;
            break;
        }
    }
    entry.branch = context.branch;
    entry.additions = context.diffAdditions;
    entry.deletions = context.diffDeletions;
    entry.updatedAt = context.updatedAt;
    entry.endKind = context.endKind;
    entry.canResume = context.sessionId && !context.sessionId->isEmpty();
    // Live when this session runs: another session of the same folder is another session. One
    // without an id is known only by its folder.
    const QHash<QString, TerminalDomain::TerminalPaneID>& running = entry.canResume ? live.bySession : live.unnamedByFolder;
    const QString runningKey = entry.canResume ? *context.sessionId : worktree;
    if (const auto pane = running.constFind(runningKey); !runningKey.isEmpty() && pane != running.constEnd())
        entry.livePane = *pane;
    entry.isLive = entry.livePane.has_value();
    return entry;
}

WorkspaceNavigatorStore::LiveSessions WorkspaceNavigatorStore::liveSessions() const
{
    LiveSessions live;
    for (const AgentSession& agent : agents_) {
        if (agent.kind == AgentKind::plainTerminal)
            continue;
        const QString session = runningSessionId(agent.id).value_or(QString());
        const QUrl folder = agent.worktree && agent.worktree->toplevel ? *agent.worktree->toplevel : agent.cwd;
        QHash<QString, TerminalDomain::TerminalPaneID>& table = session.isEmpty() ? live.unnamedByFolder : live.bySession;
        const QString key = session.isEmpty() ? folder.toLocalFile() : session;
        // The first pane in the list's order, as the palette shows them.
        if (!table.contains(key))
            table.insert(key, agent.paneID);
    }
    return live;
}

QList<WorkspaceNavigatorStore::SessionHistoryEntry> WorkspaceNavigatorStore::sessionHistory() const
{
    const LiveSessions live = liveSessions();
    // The conversations of each home the sessions' Claude Code ran with, listed once.
    std::map<QString, ClaudeSessionLookup::Conversations> claude;
    QList<SessionHistoryEntry> entries;
    for (const auto& [key, context] : persistence_->recentContexts()) {
        SessionHistoryEntry entry = historyEntry(key, context, homePath_, live);
        if (entry.canResume) {
            const QString home = context.agentHome.value_or(homePath_);
            const auto conversations = claude.try_emplace(home, home).first;
            entry.canResume = ClaudeSessionLookup::canResume(entry.kind, *entry.sessionId, conversations->second);
        }
        entries.append(std::move(entry));
    }
    return entries;
}

std::optional<KavrelloAgentsNavigatorInterface::ResumeCommand> WorkspaceNavigatorStore::resumeCommand(const SessionHistoryEntry& entry,
    bool fork) const
{
    const auto context = persistence_->context(entry.id);
    if (!context)
        return std::nullopt;
    PersistedAgentContext located = *context;
    // A context without folders resumes without one: the caller picks the workspace's root.
    if (located.cwd && located.cwd->isEmpty())
        located.cwd.reset();
    return resumeCommand(located, entry.worktreePath, fork);
}

QList<KavrelloAgentsNavigatorInterface::SessionHistoryEntry> WorkspaceNavigatorStore::sessionHistoryEntries() const
{
    QList<KavrelloAgentsNavigatorInterface::SessionHistoryEntry> result;
    for (const SessionHistoryEntry& entry : sessionHistory())
        result.append({ entry.id, entry.isLive, entry.worktreePath.toLocalFile(), entry.livePane });
    return result;
}

std::optional<KavrelloAgentsNavigatorInterface::ResumeCommand> WorkspaceNavigatorStore::resumeCommand(
    const KavrelloAgentsNavigatorInterface::SessionHistoryEntry& entry, bool fork) const
{
    for (const SessionHistoryEntry& each : sessionHistory()) {
        if (each.id == entry.id)
            return resumeCommand(each, fork);
    }
    return std::nullopt;
}

std::optional<KavrelloAgentsNavigatorInterface::ResumeCommand> WorkspaceNavigatorStore::agentResumeCommand(const AgentSession& session) const
{
    // The session's folder: where the latest session of its checkout is found, and where it runs
    // when the context has no folder of its own.
    const QUrl folder = session.worktree && session.worktree->toplevel ? *session.worktree->toplevel : session.cwd;
    // The session the pane ran last, when it reported one: the folder's latest may be another
    // pane's, still running.
    const QString own = sessionIdByPane_.value(session.id);
    auto context = own.isEmpty() ? std::nullopt : persistence_->context(QStringLiteral("session:") + own);
    if (!context)
        context = persistence_->latestContext(folder);
    if (!context)
        return std::nullopt;
    if (context->sessionId
        && !ClaudeSessionLookup::canResume(agentKindFromProcessName(context->kind.value_or(QString())), *context->sessionId,
            ClaudeSessionLookup::Conversations(context->agentHome.value_or(homePath_))))
        return std::nullopt;
    return resumeCommand(*context, folder, false);
}

void WorkspaceNavigatorStore::flushAgentContexts()
{
    // Only what the last rebuild recorded: a rebuild now would report the worktrees' agents again
    // after their store has written its file, and read panes that are already being let go.
    persistence_->flush();
}

std::shared_ptr<CommandPalette::CommandPaletteItemProvider> WorkspaceNavigatorStore::sessionHistoryProvider()
{
    const QPointer<WorkspaceNavigatorStore> self(this);
    return std::make_shared<SessionHistoryCommandPaletteProvider>([self] { return self ? self->sessionHistory() : QList<SessionHistoryEntry> {}; });
}

} // namespace Kavrello
