/*
 * Turns past agent sessions into command palette rows. Each call to items() asks the injected
 * provider for its entries again, filters them by the query's mode and hands back a future that is
 * already finished. item() builds one row, with age() supplying its time text. The query's text is
 * not looked at here, and nothing is resumed either: a row only carries commands that name the
 * session by its id.
 */
#include "Kavrello/AgentsNavigator/SessionHistoryCommandPaletteProvider.h"

#include <QDateTime>
#include <QFuture>

namespace Kavrello {

using namespace CommandPaletteDomain;

SessionHistoryCommandPaletteProvider::SessionHistoryCommandPaletteProvider(EntriesProvider entriesProvider, std::function<double()> now)
    : entriesProvider_(std::move(entriesProvider))
    , now_(std::move(now))
{
}

QFuture<QList<CommandPaletteItem>> SessionHistoryCommandPaletteProvider::items(const CommandPaletteQuery& query)
{
    if (query.mode != CommandPaletteMode::all && query.mode != CommandPaletteMode::history)
        return QtFuture::makeReadyFuture(QList<CommandPaletteItem> {});
    // Read once per call, so every row's age is measured from the same moment. Both clocks must
    // give seconds, the unit age() subtracts in.
    const double now = now_ ? now_() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    QList<CommandPaletteItem> items;
    for (const WorkspaceNavigatorStore::SessionHistoryEntry& entry : entriesProvider_ ? entriesProvider_() : QList<WorkspaceNavigatorStore::SessionHistoryEntry> {}) {
        // A live session is left out of the mixed list but still appears in history mode; one that
        // cannot be resumed appears in neither.
        if (!entry.canResume || (query.mode == CommandPaletteMode::all && entry.isLive))
            continue;
        items.append(item(entry, now));
    }
    return QtFuture::makeReadyFuture(items);
}

QString SessionHistoryCommandPaletteProvider::age(double updatedAt, double now)
{
    if (updatedAt <= 0)
        return {};
    const double seconds = now - updatedAt;
    // A time later than `now` gives a negative difference and also reads "now".
    if (seconds < 60)
        return QStringLiteral("now");
    if (seconds < 3600)
        return QString::number(qint64(seconds / 60)) + u'm';
    if (seconds < 86400)
        return QString::number(qint64(seconds / 3600)) + u'h';
    // The casts drop the fraction, so ages round down: 5400 seconds read "1h" and 172799 read
    // "1d".
    return QString::number(qint64(seconds / 86400)) + u'd';
}

CommandPaletteItem SessionHistoryCommandPaletteProvider::item(const WorkspaceNavigatorStore::SessionHistoryEntry& entry, double now)
{
    const QString name = displayName(entry.kind);
    QStringList detail;
    if (entry.branch && !entry.branch->isEmpty())
        detail.append(QStringLiteral("⎇ ") + *entry.branch);
    // One count above zero shows both, as in "+12 -0".
    if (entry.additions > 0 || entry.deletions > 0)
        detail.append(u'+' + QString::number(entry.additions) + QStringLiteral(" -") + QString::number(entry.deletions));
    detail.append(age(entry.updatedAt, now));

    CommandPaletteItem item;
    item.id = { QStringLiteral("session:") + entry.id };
    item.title = entry.title;
    item.subtitle = entry.folderPath;
    item.detail = detail.join(QStringLiteral(" · "));
    item.systemImage = entry.kind == AgentKind::plainTerminal ? QStringLiteral("terminal") : QStringLiteral("sparkles");
    item.assetImageName = assetImageName(entry.kind);
    item.kind = CommandPaletteItemKind::session;
    // The three actions pass the same session id and differ in command id and title.
    item.action = CommandPaletteAction::runCommand({ { QStringLiteral("kavrello.session.resume") }, QStringLiteral("Resume ") + name, entry.id });
    item.keywords = { entry.title, entry.folder, entry.folderPath };
    if (entry.branch)
        item.keywords.append(*entry.branch);
    item.keywords.append(name);
    item.section = name.toUpper();
    item.secondaryAction = CommandPaletteAction::runCommand({ { QStringLiteral("kavrello.session.fork") }, QStringLiteral("Fork ") + name, entry.id });
    item.secondaryLabel = QStringLiteral("fork");
    item.tertiaryAction = CommandPaletteAction::runCommand(
        { { QStringLiteral("kavrello.session.resume.split") }, QStringLiteral("Resume ") + name + QStringLiteral(" (split)"), entry.id });
    item.tertiaryLabel = QStringLiteral("split");
    return item;
}

} // namespace Kavrello
