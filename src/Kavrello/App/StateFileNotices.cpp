/*
 * Turns reports about the application's state files into one toast. A signal from the shared
 * reports queues show(), which takes the waiting notices, merges them with those still on screen
 * and has textOf() word the result. Notices stay in pending_ until a toast panel exists, and
 * shown_ and panel_ record what that panel says for the next merge.
 */
#include "Kavrello/App/StateFileNotices.h"

#include "Notifications/KavrelloToastCenter.h"

#include <QDir>
#include <QStringList>

namespace Kavrello {

namespace {

// "a", "a and b", "a, b and c".
QString listed(const QStringList& items)
{
    // An empty list gives an empty string, a single item itself.
    if (items.size() < 2)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.back();
}

QString shown(const QString& path, const QString& home)
{
    const QString folder = QDir::cleanPath(home);
    // The slash is part of the match, so with home /home/me the path /home/me/a becomes ~/a while
    // /home/menu/a stays whole. A home of "/" shortens nothing.
    return !folder.isEmpty() && folder != u"/" && path.startsWith(folder + u'/') ? u'~' + path.mid(folder.size()) : path;
}

QString sentence(const QString& text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

QStringList distinct(QStringList items)
{
    // Keeps the first of each and the order of the rest.
    items.removeDuplicates();
    return items;
}

} // namespace

StateFileNotices::Text StateFileNotices::textOf(const QList<Notice>& notices, const QString& home)
{
    QList<Notice> failed;
    QList<Notice> reset;
    for (const Notice& notice : notices)
        (notice.kind == Notice::Kind::writeFailed ? failed : reset).append(notice);
    QStringList whats;
    for (const Notice& notice : notices)
        whats.append(notice.what);
    // A file may have both failed to save and been reset; the title names it once.
    whats = distinct(whats);

    QStringList details;
    if (!failed.isEmpty()) {
        QStringList reasons;
        for (const Notice& notice : failed)
            reasons.append(notice.reason);
        reasons = distinct(reasons);
        // Two files failing for the same reason give that reason once; different reasons are
        // joined by semicolons into one sentence.
        QString detail = sentence(reasons.join(QStringLiteral("; ")));
        if (failed.size() == 1)
            detail += u' ' + QStringLiteral("%1 keeps what it last held.").arg(shown(failed.front().path, home));
        else
            detail += u' ' + QStringLiteral("Each file keeps what it last held.");
        details.append(detail);
    }
    if (!reset.isEmpty()) {
        QStringList kept;
        for (const Notice& notice : reset)
            kept.append(shown(notice.keptAs, home));
        if (reset.size() == 1) {
            details.append(sentence(reset.front().reason) + u' '
                + QStringLiteral("Tolva started without it; the old file is kept as %1.").arg(kept.front()));
        } else {
            details.append(QStringLiteral("Tolva started without them; the old files are kept as %1.").arg(listed(kept)));
        }
    }
    const QString verb = failed.isEmpty() ? QStringLiteral("read") : reset.isEmpty() ? QStringLiteral("save") : QStringLiteral("save or read");
    return { QStringLiteral("Could not %1 %2").arg(verb, listed(whats)), details.join(u' ') };
}

StateFileNotices::StateFileNotices(QObject* parent)
    : QObject(parent)
{
    // Queued, so show() runs from the event loop after the code that raised the notice has
    // returned. Notices raised until then are taken together, and a further call that finds none
    // does nothing.
    connect(&Platform::StateFileReports::shared(), &Platform::StateFileReports::noticesWaiting, this, &StateFileNotices::show,
        Qt::QueuedConnection);
}

void StateFileNotices::show()
{
    using Notifications::KavrelloToastCenter;
    KavrelloToastCenter& centre = KavrelloToastCenter::shared();
    // Still on screen: what it says stays said beside the new.
    const bool stillShown = panel_ && panel_ == centre.notifyPanel();
    QList<Notice> all = stillShown ? shown_ : QList<Notice>();
    // Notices left from an earlier call without a window come first, ahead of the newly taken
    // ones.
    const QList<Notice> fresh = pending_ + Platform::StateFileReports::shared().takeNotices();
    pending_ = fresh;
    if (fresh.isEmpty())
        return;
    // A notice equal to one already listed is not said twice, as when the same write fails again
    // while its toast is up.
    for (const Notice& notice : fresh) {
        if (!all.contains(notice))
            all.append(notice);
    }
    const Text text = textOf(all, QDir::homePath());
    centre.notify(text.title, text.detail, KavrelloToastCenter::attentionIcon, KavrelloToastCenter::attentionTint(), nullptr,
        Notifications::KavrelloInfoToast::Detail::wholePath);
    // No window yet: the first one shows them.
    if (!centre.notifyPanel())
        return;
    // Remembered only once the panel exists; the next call compares it with the current panel to
    // tell whether this toast is still up.
    panel_ = centre.notifyPanel();
    shown_ = all;
    pending_.clear();
}

} // namespace Kavrello
