/*
 * Turns an intent into a list of root folders and keeps an index of them current. `update` derives
 * a signature from the roots, shows a cached state if there is one, and starts the coordinator, at
 * once or after a debounce. States come back through `apply`, which drops those whose signature is
 * no longer the current one. `signature_` thus ties timer, running index and cache together, and
 * `cancel` clears it.
 */
#include "Kavrello/Editor/KavrelloEditorIndexing.h"

#include "WorkspaceIndexing/LocalWorkspaceFileIndexer.h"
#include "WorkspaceIndexing/WorkspaceIndexingCollectionCoordinator.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace Kavrello {

namespace {
Q_LOGGING_CATEGORY(indexingLog, "tolva.editor-store", QtWarningMsg)

using WorkspaceIndexingDomain::WorkspaceDescriptor;
using WorkspaceIndexingDomain::WorkspaceIndexCollectionState;

// Gives one spelling per folder, since roots are compared as text: "/a/b/" and "/a/./b" both
// become "/a/b".
QUrl standardizedFolder(const QUrl& url)
{
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

// The disk decides when the path exists; for a missing path a trailing slash marks a folder.
bool isDirectory(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    if (info.exists())
        return info.isDir();
    return url.path().endsWith(u'/');
}

QList<WorkspaceDescriptor> descriptors(const QList<QUrl>& roots)
{
    QList<WorkspaceDescriptor> result;
    for (const QUrl& root : roots) {
        const QString path = standardizedFolder(root).toLocalFile();
        result.append({ WorkspaceIndexingDomain::WorkspaceID(path), QFileInfo(path).fileName(), path });
    }
    return result;
}
} // namespace

// A null timer source falls back to the event loop's. `debounce_` is made from `timers_`, so
// `timers_` must stay declared ahead of it.
KavrelloEditorIndexing::KavrelloEditorIndexing(std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, int maximumCachedStates, QObject* parent)
    : QObject(parent)
    , timers_(timers ? std::move(timers) : AppMessaging::KavrelloTimerSource::eventLoop())
    , debounce_(timers_->makeTimer())
    , coordinator_(std::make_unique<WorkspaceIndexing::WorkspaceIndexingCollectionCoordinator>(
          std::make_shared<WorkspaceIndexing::LocalWorkspaceFileIndexer>(), 8))
    , maximumCachedStates_(maximumCachedStates)
{
}

KavrelloEditorIndexing::~KavrelloEditorIndexing() = default;

WorkspaceIndexingDomain::WorkspaceIndexingConfiguration KavrelloEditorIndexing::configuration(int processorCount)
{
    // The last value is the processor count less two, held between 4 and 8: 4 processors give 4, 8
    // give 6, 16 give 8.
    return { WorkspaceIndexingDomain::WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames(), 512'000, 4'000,
        std::clamp(processorCount - 2, 4, 8) };
}

QList<QUrl> KavrelloEditorIndexing::roots(const KavrelloIndexingIntent& intent, const QString& home)
{
    QList<QUrl> candidates;
    switch (intent.kind) {
    case KavrelloIndexingIntent::Kind::folder:
        candidates = { intent.url };
        break;
    case KavrelloIndexingIntent::Kind::fileContext:
        // A file stands for its folder: "/a/b/c.txt" gives "/a/b".
        candidates = { isDirectory(intent.url) ? intent.url : intent.url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash) };
        break;
    case KavrelloIndexingIntent::Kind::search:
        candidates = intent.urls;
        break;
    }
    QList<QUrl> standardized;
    for (const QUrl& candidate : std::as_const(candidates)) {
        if (candidate.isLocalFile())
            standardized.append(standardizedFolder(candidate));
    }
    QList<QUrl> result;
    // Nested roots collapse before the broad ones are refused, so a folder goes with its refused
    // parent: "/home/u" and "/home/u/app" together give no root when home is "/home/u".
    for (const QUrl& root : collapseNestedRoots(standardized)) {
        if (isIndexableRoot(root, home))
            result.append(root);
    }
    return result;
}

QList<QUrl> KavrelloEditorIndexing::collapseNestedRoots(const QList<QUrl>& roots)
{
    QStringList paths;
    for (const QUrl& root : roots) {
        QString path = standardizedFolder(root).toLocalFile();
        // The closing slash makes the prefix test stop at whole folder names: "/a/b/" is a prefix
        // of "/a/b/c/" but not of "/a/bc/".
        if (!path.endsWith(u'/'))
            path += u'/';
        paths.append(path);
    }
    QList<QUrl> kept;
    for (qsizetype i = 0; i < roots.size(); ++i) {
        bool nested = false;
        // Equal paths don't count as nested, or two copies of a root would each remove the other.
        for (qsizetype j = 0; j < roots.size() && !nested; ++j)
            nested = j != i && paths[i] != paths[j] && paths[i].startsWith(paths[j]);
        if (!nested)
            kept.append(roots[i]);
    }
    return kept;
}

bool KavrelloEditorIndexing::isIndexableRoot(const QUrl& root, const QString& home)
{
    const QString path = standardizedFolder(root).toLocalFile();
    const QString homePath = QDir::cleanPath(home);
    // The folders that hold every user's home are broader still.
    if (path == QLatin1String("/") || path == QLatin1String("/home") || path == QLatin1String("/Users") || path == homePath)
        return false;
    const QFileInfo info(path);
    // Only direct children of home face the name list: "Projects" in home is refused,
    // "work/Projects" passes.
    if (QDir::cleanPath(info.path()) != homePath)
        return true;
    // A folder of projects right in the home folder is as broad as the home folder.
    static const QStringList broad { QStringLiteral("Development"), QStringLiteral("Developments"), QStringLiteral("Developmentes"),
        QStringLiteral("Developer"), QStringLiteral("Projects") };
    return !broad.contains(info.fileName());
}

void KavrelloEditorIndexing::update(const KavrelloIndexingIntent& intent, bool debounce)
{
    const QList<WorkspaceDescriptor> roots = descriptors(KavrelloEditorIndexing::roots(intent, QDir::homePath()));
    QStringList ids;
    for (const WorkspaceDescriptor& descriptor : roots)
        ids.append(descriptor.id.rawValue);
    // Order counts: the same roots listed the other way round make another signature.
    const QString signature = ids.join(u'|');
    // A cached state is shown at once, even when a new run for these roots follows below.
    if (!signature.isEmpty() && cache_.contains(signature)) {
        markUsed(signature);
        setState(cache_.value(signature));
    }
    // These roots are already waiting, running or done, so nothing restarts. With no roots twice
    // in a row, the second call ends here too.
    if (signature == signature_)
        return;
    debounce_->stop();
    signature_ = signature;
    if (roots.isEmpty()) {
        cancel(QStringLiteral("no-roots"));
        return;
    }
    if (!debounce) {
        start(roots, signature);
        return;
    }
    // Bursts of root changes become one run.
    const QPointer<KavrelloEditorIndexing> self(this);
    // The signature is checked again on firing, as the roots may have changed or been cancelled
    // during the wait.
    debounce_->start(debounceMilliseconds, [self, roots, signature] {
        if (self && self->signature_ == signature)
            self->start(roots, signature);
    });
}

void KavrelloEditorIndexing::request(const KavrelloIndexingIntent& intent)
{
    if (!roots(intent, QDir::homePath()).isEmpty())
        update(intent, false);
}

void KavrelloEditorIndexing::start(const QList<WorkspaceDescriptor>& descriptors, const QString& signature)
{
    const QPointer<KavrelloEditorIndexing> self(this);
    // States arrive on the coordinator's thread; each is applied on the main thread.
    (void)coordinator_->indexCollection(descriptors, configuration(QThread::idealThreadCount()), [self, signature](WorkspaceIndexCollectionState state) {
        // Queued, so the coordinator's thread doesn't wait for `apply`; the ready future below
        // tells it to go on at once.
        QMetaObject::invokeMethod(
            self.data(),
            [self, signature, state = std::move(state)] {
                if (self)
                    self->apply(state, signature);
            },
            Qt::QueuedConnection);
        return QtFuture::makeReadyFuture();
    });
}

void KavrelloEditorIndexing::apply(const WorkspaceIndexCollectionState& state, const QString& signature)
{
    // A state of an earlier request, or of one cancelled since.
    if (signature != signature_)
        return;
    setState(state);
    // States still indexing are shown but not cached, and neither are empty results, so the cache
    // holds only finished indexes with content.
    if (!signature.isEmpty() && !state.isIndexing() && !state.snapshot.snapshots.isEmpty()) {
        cache_.insert(signature, state);
        markUsed(signature);
        // Drops the least recently used first. With room for two, caching A and B, using A, then
        // caching C removes B.
        while (accessOrder_.size() > maximumCachedStates_)
            cache_.remove(accessOrder_.takeFirst());
    }
}

void KavrelloEditorIndexing::cancel(const QString& reason)
{
    debounce_->stop();
    // With the signature cleared, states still queued from the old run fail the check in `apply`,
    // and a later `update` with the same roots starts anew.
    signature_.clear();
    setState({});
    qCDebug(indexingLog).noquote() << "index.cancel reason=" + reason;
    (void)coordinator_->cancelIndexing();
}

void KavrelloEditorIndexing::setState(WorkspaceIndexCollectionState state)
{
    // Equal states stop here, so `stateChanged` means a real change.
    if (state == state_)
        return;
    state_ = std::move(state);
    Q_EMIT stateChanged();
}

void KavrelloEditorIndexing::markUsed(const QString& signature)
{
    // Removing the signature first keeps it in the list once, newest last; a duplicate would make
    // the eviction count wrong.
    accessOrder_.removeAll(signature);
    accessOrder_.append(signature);
}

KavrelloIndexingProgress KavrelloEditorIndexing::progress() const
{
    return { state_.isIndexing(), int(state_.snapshot.snapshots.size()), int(state_.snapshot.totalFileCount()) };
}

} // namespace Kavrello
