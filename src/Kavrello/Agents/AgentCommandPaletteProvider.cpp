/*
 * Turns agent sessions into command palette rows. The constructor wraps the session callback in a
 * closure that builds a row per session and hands it to rows_; items() filters by mode first and
 * then lets rows_ answer the query. The word from stateTag() both opens a row's detail text and
 * serves as one of its keywords.
 */
#include "Kavrello/Agents/AgentCommandPaletteProvider.h"

namespace Kavrello {

namespace {

using namespace CommandPaletteDomain;
using AgentLifecycleDomain::AgentNeedReason;
using AgentLifecycleDomain::AgentRunState;

} // namespace

// The closure owns the callback and needs no pointer to the provider, because item() is static.
AgentCommandPaletteProvider::AgentCommandPaletteProvider(AgentsProvider agentsProvider)
    : rows_([agentsProvider = std::move(agentsProvider)] {
        QList<CommandPaletteItem> items;
        for (const AgentSession& session : agentsProvider())
            items.append(item(session));
        return items;
    })
{
}

QFuture<QList<CommandPaletteItem>> AgentCommandPaletteProvider::items(const CommandPaletteQuery& query)
{
    // Other modes get an already finished empty result, without rows_ being asked.
    if (query.mode != CommandPaletteMode::all && query.mode != CommandPaletteMode::agents)
        return QtFuture::makeReadyFuture(QList<CommandPaletteItem> {});
    return rows_.items(query);
}

QString AgentCommandPaletteProvider::stateTag(const AgentRunState& state)
{
    // Tested before the other states, so a need reason decides the tag; every reason but
    // permission reads as "your-turn".
    if (const auto reason = state.needReason())
        return *reason == AgentNeedReason::permission ? QStringLiteral("needs-approval") : QStringLiteral("your-turn");
    if (state.is<AgentRunState::Working>())
        return QStringLiteral("working");
    if (state.is<AgentRunState::Done>())
        return QStringLiteral("done");
    if (state.is<AgentRunState::Error>())
        return QStringLiteral("error");
    return QStringLiteral("idle");
}

CommandPaletteItem AgentCommandPaletteProvider::item(const AgentSession& session)
{
    const QString name = displayName(session.kind);
    const QString folder = session.folderName();
    const QString tag = stateTag(session.state);
    const std::optional<QString> branch = session.branchName();
    const auto& pr = session.activePR;

    CommandPaletteItem item;
    item.id = { QStringLiteral("agent:") + session.id };
    item.title = name + QStringLiteral(" — ") + folder;
    // A pull request wins over goal and last detail: number 42, a draft titled "Fix tabs", gives
    // "#42 [draft] Fix tabs".
    if (pr)
        item.subtitle = u'#' + QString::number(pr->number) + u' ' + (pr->isDraft ? QStringLiteral("[draft] ") : QString()) + pr->title;
    else
        item.subtitle = session.goal ? session.goal : session.lastDetail;
    // State "working", branch "main" and pull request 42 give "working · ⎇ main · PR #42"; absent
    // parts leave no separator behind.
    QStringList detail { tag };
    if (branch)
        detail.append(QStringLiteral("⎇ ") + *branch);
    if (pr)
        detail.append(QStringLiteral("PR #") + QString::number(pr->number));
    item.detail = detail.join(QStringLiteral(" · "));
    item.systemImage = session.kind == AgentKind::plainTerminal ? QStringLiteral("terminal") : QStringLiteral("sparkles");
    item.assetImageName = assetImageName(session.kind);
    item.kind = CommandPaletteItemKind::agent;
    item.action = CommandPaletteAction::runCommand({ { QStringLiteral("kavrello.agent.reveal") }, name, session.id });
    // The latest stored session of the agent's folder, in a new terminal (Alt+Return).
    item.secondaryAction = CommandPaletteAction::runCommand({ { QStringLiteral("kavrello.agent.resume") }, QStringLiteral("Resume ") + name, session.id });
    item.secondaryLabel = QStringLiteral("resume");
    item.keywords = { session.workspaceTitle, folder, name, tag };
    if (branch)
        item.keywords.append(*branch);
    if (pr)
        item.keywords.append({ pr->title, u'#' + QString::number(pr->number), pr->headRefName });
    item.section = QStringLiteral("ACTIVE");
    return item;
}

} // namespace Kavrello
