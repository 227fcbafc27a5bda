/*
 * Keeps agent contexts in memory on the store's own thread and mirrors them to a JSON file through
 * one writer thread. The constructor queues the read as the writer's first job, and its result
 * comes back to merge(). Changes go to the cache first; a single-shot timer then gathers them into
 * one save(), which prunes the cache and hands the writer a copy. Entries are immutable and
 * shared, so the writer can read its copy while the cache changes. flush() and the destructor wait
 * for the jobs queued so far.
 */
#include "Kavrello/Agents/AgentSessionPersistenceStore.h"

#include "Platform/StateFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace Kavrello {

namespace {

const QString what = QStringLiteral("the agent sessions to resume");

// What could not be read stays on disk for the user; the next save writes what could.
void keepAside(const QString& path, const QString& reason)
{
    Platform::StateFile::keepAside(path, what, reason);
}

QHash<QString, PersistedAgentContext> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // There but not readable: it is not written over either.
        if (QFileInfo::exists(path))
            keepAside(path, file.errorString());
        // A missing file is an ordinary first start: no contexts, and nothing to keep aside.
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    QHash<QString, PersistedAgentContext> contexts;
    // Bytes that are no JSON object give an empty `object` below: nothing is loaded and the file
    // is kept aside.
    bool whole = document.isObject();
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // An unreadable entry costs only itself; the others still load.
        if (auto context = PersistedAgentContext::fromJson(it.value()))
            contexts.insert(it.key(), std::move(*context));
        else
            whole = false;
    }
    if (!whole)
        keepAside(path, QStringLiteral("not every session could be read"));
    return contexts;
}

void writeFile(const QString& path, const QHash<QString, std::shared_ptr<const PersistedAgentContext>>& contexts)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // Repeated at every write, so a folder that already existed with wider access is narrowed to
    // its owner too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QJsonObject object;
    for (auto it = contexts.begin(); it != contexts.end(); ++it)
        object.insert(it.key(), it.value()->toJson());
    Platform::AtomicFile::Options options;
    options.mode = 0600;
    Platform::StateFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Indented), what, options);
}

// Gives "/src/app" for both "/src/app/" and "/src/app", so that latestContext() can compare paths
// as plain text.
QString folderPath(const QUrl& url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

AgentSessionPersistenceStore::AgentSessionPersistenceStore(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , saveTimer_(new QTimer(this))
    , writerThread_(std::make_unique<QThread>())
    , writer_(std::make_unique<QObject>())
{
    if (!options_.now)
        options_.now = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    writerThread_->setObjectName(QStringLiteral("AgentContextWriter"));
    // Qt moves only objects without a parent to another thread, so the writer has none. Jobs sent
    // to it run one at a time, in the order they were queued.
    writer_->moveToThread(writerThread_.get());
    writerThread_->start(QThread::LowPriority);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(options_.saveDelay);
    connect(saveTimer_, &QTimer::timeout, this, [this] {
        // Cleared so that the next change starts the timer again; left set, scheduleSave() would
        // return early from then on.
        saveScheduled_ = false;
        save();
    });
    // First on the writer thread: no write can come before the file was read (or kept aside).
    const QPointer<AgentSessionPersistenceStore> self(this);
    onWriter([self, path = options_.filePath] {
        QHash<QString, PersistedAgentContext> loaded = readFile(path);
        if (!self)
            return;
        // Handed back to the store's thread, the one that touches the cache. The file's contexts
        // therefore arrive only once that thread's event loop runs.
        QMetaObject::invokeMethod(
            self.data(),
            [self, loaded = std::move(loaded)] {
                if (self)
                    self->merge(loaded);
            },
            Qt::QueuedConnection);
    });
}

AgentSessionPersistenceStore::~AgentSessionPersistenceStore()
{
    // Queued writes use `this`, so they must end before the members go. A change still waiting for
    // the timer is written only if flush() came first.
    waitForFileWork();
    writerThread_->quit();
    writerThread_->wait();
}

void AgentSessionPersistenceStore::onWriter(std::function<void()> work)
{
    QMetaObject::invokeMethod(writer_.get(), std::move(work), Qt::QueuedConnection);
}

AgentSessionPersistenceStore& AgentSessionPersistenceStore::shared()
{
    // Built at the first call and bound to the calling thread, whose event loop runs the timer and
    // the merge.
    static AgentSessionPersistenceStore store(Options { defaultFilePath(QDir::homePath()), {} });
    return store;
}

QString AgentSessionPersistenceStore::defaultFilePath(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".tolva/sessions/contexts.json"));
}

std::optional<PersistedAgentContext> AgentSessionPersistenceStore::context(const QString& key) const
{
    const auto found = cache_.constFind(key);
    if (found == cache_.constEnd())
        return std::nullopt;
    return **found;
}

void AgentSessionPersistenceStore::setContext(PersistedAgentContext context, const QString& key)
{
    // Replaces whatever time the caller set: the stamp decides which context is latest, which
    // expires and which is dropped for space.
    context.updatedAt = options_.now();
    cache_.insert(key, std::make_shared<const PersistedAgentContext>(std::move(context)));
    scheduleSave();
}

void AgentSessionPersistenceStore::touchContext(const QString& key)
{
    const auto found = cache_.find(key);
    if (found == cache_.end())
        return;
    // The stored context is const and may be in the copy the writer is reading, so a restamped
    // copy takes its place.
    PersistedAgentContext stamped = **found;
    stamped.updatedAt = options_.now();
    *found = std::make_shared<const PersistedAgentContext>(std::move(stamped));
    unsaved_ = true;
    // A new stamp alone is not written each time; it waits for the next save unless the last one
    // is long enough ago. With an interval of 60, say, and a save at 1000, a touch at 1059 waits
    // and one at 1060 schedules.
    if (options_.now() - lastSaveAt_ >= restampSaveInterval)
        scheduleSave();
}

void AgentSessionPersistenceStore::removeContext(const QString& key)
{
    if (cache_.remove(key) > 0)
        scheduleSave();
}

void AgentSessionPersistenceStore::saveNow()
{
    saveScheduled_ = false;
    save();
}

void AgentSessionPersistenceStore::flush()
{
    // `unsaved_` also covers stamps from touchContext() for which no save was scheduled. The timer
    // is stopped so that it does not write the same contexts again.
    if (unsaved_ || saveScheduled_) {
        saveTimer_->stop();
        saveNow();
    }
    waitForFileWork();
}

std::optional<PersistedAgentContext> AgentSessionPersistenceStore::latestContext(const QUrl& worktree) const
{
    const QString path = folderPath(worktree);
    const PersistedAgentContext* latest = nullptr;
    for (const auto& context : cache_) {
        // Of two contexts with the same time, the one met first in the hash's order stays.
        if (context->worktreePath == path && (!latest || context->updatedAt > latest->updatedAt))
            latest = context.get();
    }
    return latest ? std::optional(*latest) : std::nullopt;
}

QList<std::pair<QString, PersistedAgentContext>> AgentSessionPersistenceStore::recentContexts() const
{
    QList<std::pair<QString, PersistedAgentContext>> pairs;
    pairs.reserve(cache_.size());
    for (auto it = cache_.cbegin(); it != cache_.cend(); ++it)
        pairs.append({ it.key(), *it.value() });
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second.updatedAt > b.second.updatedAt; });
    return pairs;
}

// Blocks the caller until an empty job has run on the writer; called on the writer thread itself,
// it would deadlock.
void AgentSessionPersistenceStore::waitForFileWork()
{
    // Queued after everything asked for so far.
    QMetaObject::invokeMethod(writer_.get(), [] { }, Qt::BlockingQueuedConnection);
}

void AgentSessionPersistenceStore::scheduleSave()
{
    unsaved_ = true;
    // The delay runs from the first change, not the last, so a steady stream of changes cannot
    // keep putting the save off.
    if (saveScheduled_)
        return;
    saveScheduled_ = true;
    saveTimer_->start();
}

void AgentSessionPersistenceStore::save()
{
    unsaved_ = false;
    lastSaveAt_ = options_.now();
    // Comes before the copy is taken, so that dropped contexts leave the file with this same save.
    prune();
    // The copy is shared until the main thread changes the cache again.
    onWriter([this, path = options_.filePath, contexts = cache_] {
        writeFile(path, contexts);
        // Counted on the writer thread, hence atomically, and whatever became of the write, as
        // writeFile() returns no outcome.
        completedWrites_.fetch_add(1);
    });
}

void AgentSessionPersistenceStore::prune()
{
    const double cutoff = options_.now() - maximumAge;
    // Read first: changing the cache while the writer holds its copy would copy it whole.
    // A context without a time never ages out.
    QList<QString> expired;
    for (auto it = cache_.cbegin(); it != cache_.cend(); ++it) {
        // At 1000 with a maximum age of 300 the cutoff is 700: a context stamped 699 goes, one
        // stamped 700 stays.
        if ((*it)->updatedAt > 0 && (*it)->updatedAt < cutoff)
            expired.append(it.key());
    }
    for (const QString& key : expired)
        cache_.remove(key);
    // Beyond this point more than `maximumCount` entries exist, so the iterator at that offset
    // below is a valid element.
    if (cache_.size() <= maximumCount)
        return;
    QList<std::pair<double, QString>> byAge;
    byAge.reserve(cache_.size());
    for (auto it = cache_.cbegin(); it != cache_.cend(); ++it)
        byAge.append({ it.value()->updatedAt, it.key() });
    // Only the split matters, not the order within each side, so no full sort is needed. With a
    // maximum of 2 and times 5, 9, 0 and 7, those of 9 and 7 stay; a context without a time counts
    // among the oldest here.
    std::nth_element(byAge.begin(), byAge.begin() + maximumCount, byAge.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto it = byAge.cbegin() + maximumCount; it != byAge.cend(); ++it)
        cache_.remove(it->second);
}

void AgentSessionPersistenceStore::merge(const QHash<QString, PersistedAgentContext>& fromFile)
{
    // Contexts stored meanwhile are newer than the file's.
    for (auto it = fromFile.cbegin(); it != fromFile.cend(); ++it) {
        if (!cache_.contains(it.key()))
            cache_.insert(it.key(), std::make_shared<const PersistedAgentContext>(it.value()));
    }
    // The file's contexts may have aged out since they were written, or exceed the maximum
    // together with the new ones. This schedules no save, so the file changes only with the next
    // one.
    prune();
    // Set before the signal, so that its receivers find it true; it also becomes true when the
    // file was missing or unreadable.
    isLoaded_ = true;
    Q_EMIT loaded();
}

} // namespace Kavrello
