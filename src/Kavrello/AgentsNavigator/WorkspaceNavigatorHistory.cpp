#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"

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
    QString cleaned = marker ? QString::fromStdU16String(marker->replaceAll(view(text), u"")) : text;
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
    const QString& homePath, const QSet<QString>& livePaths)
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
    entry.isLive = !worktree.isEmpty() && livePaths.contains(worktree);
    entry.canResume = context.sessionId && !context.sessionId->isEmpty();
    return entry;
}

QList<WorkspaceNavigatorStore::SessionHistoryEntry> WorkspaceNavigatorStore::sessionHistory() const
{
    QSet<QString> livePaths;
    for (const WorktreeLiveAgent& agent : liveWorktreeAgents())
        livePaths.insert(agent.worktreePath.toLocalFile());
    QList<SessionHistoryEntry> entries;
    for (const auto& [key, context] : persistence_->recentContexts())
        entries.append(historyEntry(key, context, homePath_, livePaths));
    return entries;
}

std::optional<TerminalDomain::TerminalPaneID> WorkspaceNavigatorStore::livePaneID(const QUrl& worktreePath) const
{
    const QString path = worktreePath.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    for (const WorktreeLiveAgent& agent : liveWorktreeAgents()) {
        if (agent.worktreePath.toLocalFile() == path)
            return agent.paneID;
    }
    return std::nullopt;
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
        result.append({ entry.id, entry.isLive, entry.worktreePath.toLocalFile() });
    return result;
}

std::optional<TerminalDomain::TerminalPaneID> WorkspaceNavigatorStore::liveAgentPane(const QString& worktreePath) const
{
    return livePaneID(folderURL(worktreePath));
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
    const auto context = persistence_->latestContext(folder);
    if (!context)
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
