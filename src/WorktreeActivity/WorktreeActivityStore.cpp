/*
 * Holds the task states in memory, keyed by normalised folder path, and mirrors them to a JSON
 * file. Both update and prune build a changed copy, pass it to setTasks, which announces it, and
 * then schedule a save. The timer, flush and the destructor all end in startWrite, which copies
 * the table into records and queues the write on the shared writer thread. The worker sees only
 * those copies, never the store's members.
 */
#include "WorktreeActivity/WorktreeActivityStore.h"

#include "Common/DrainedAtExit.h"
#include "Platform/StateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace WorktreeActivity {

using WorktreeActivityDomain::WorktreeTaskPhase;
using WorktreeActivityDomain::WorktreeTaskRecord;
using WorktreeActivityDomain::WorktreeTaskState;

namespace {

// One thread for every store's writes, so they reach the disk in the order they were asked.
QThreadPool& writerThread()
{
    static QThreadPool* const pool = [] {
        QThreadPool* created = Common::makeDrainedPool(QStringLiteral("tolva.worktreeActivity.writer"), 1);
        // A negative expiry keeps the thread alive between saves instead of ending it when idle.
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

const QString what = QStringLiteral("worktree activity");

} // namespace

// A null clock falls back to the current UTC time, and null timers to the event loop's.
WorktreeActivityStore::WorktreeActivityStore(QString filePath, Clock now, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers,
    QObject* parent)
    : QObject(parent)
    , filePath_(std::move(filePath))
    , now_(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , saveTimer_((timers ? timers : AppMessaging::KavrelloTimerSource::eventLoop())->makeTimer())
{
    // Assigned directly rather than through setTasks, so loading emits no tasksChanged.
    if (!filePath_.isEmpty())
        tasks_ = load(filePath_);
}

// A pending save holds its own snapshot: it still runs.
WorktreeActivityStore::~WorktreeActivityStore()
{
    if (saveTimer_->isActive())
        startWrite();
}

std::optional<WorktreeTaskState> WorktreeActivityStore::task(const QUrl& folder) const
{
    const auto found = tasks_.constFind(normalizedPath(folder));
    if (found == tasks_.cend())
        return std::nullopt;
    return *found;
}

void WorktreeActivityStore::update(const QUrl& worktreeURL, WorktreeTaskPhase phase, const std::optional<QString>& goal,
    const std::optional<QString>& agentKind, const std::optional<QString>& detail)
{
    const QString key = normalizedPath(worktreeURL);
    const WorktreeTaskState candidate { phase, goal, agentKind, detail, now_() };
    const auto found = tasks_.constFind(key);
    if (found != tasks_.cend() && !candidate.differsIgnoringTimestamp(*found))
        return;
    // The change is made on a copy because setTasks compares the new table with the one still in
    // place.
    Table changed = tasks_;
    changed.insert(key, candidate);
    setTasks(std::move(changed));
    scheduleSave();
}

void WorktreeActivityStore::prune(const QList<QUrl>& keeping)
{
    QSet<QString> keep;
    for (const QUrl& url : keeping)
        keep.insert(normalizedPath(url));
    Table filtered;
    for (auto it = tasks_.cbegin(); it != tasks_.cend(); ++it) {
        if (keep.contains(it.key()))
            filtered.insert(it.key(), it.value());
    }
    // Filtering only removes entries, so equal sizes mean equal tables and there is nothing to
    // announce or save.
    if (filtered.size() == tasks_.size())
        return;
    setTasks(std::move(filtered));
    scheduleSave();
}

QFuture<void> WorktreeActivityStore::flush()
{
    // Otherwise the pending timer would write the table a second time.
    saveTimer_->stop();
    return startWrite();
}

void WorktreeActivityStore::setTasks(Table tasks)
{
    if (tasks == tasks_)
        return;
    // The table is in place before the signal, so a slot that reads tasks() sees the new one.
    tasks_ = std::move(tasks);
    Q_EMIT tasksChanged();
}

QList<WorktreeTaskRecord> WorktreeActivityStore::snapshot() const
{
    QList<WorktreeTaskRecord> records;
    records.reserve(tasks_.size());
    for (auto it = tasks_.cbegin(); it != tasks_.cend(); ++it)
        records.append({ it.key(), it.value() });
    return records;
}

void WorktreeActivityStore::scheduleSave()
{
    // Changes at 0, 100 and 300 ms give one save, at 700 ms.
    if (filePath_.isEmpty())
        return;
    // The snapshot is taken when the timer fires: the table as it was after the last change.
    saveTimer_->start(saveDelayMilliseconds, [this] { startWrite(); });
}

QFuture<void> WorktreeActivityStore::startWrite()
{
    if (filePath_.isEmpty())
        return QtFuture::makeReadyFuture();
    // The records and the path are copied on the calling thread, so changes made after this call
    // do not reach this write.
    return QtConcurrent::run(&writerThread(), [records = snapshot(), path = filePath_] { write(records, path); });
}

QString WorktreeActivityStore::defaultFilePath()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::tempPath();
    return data + QStringLiteral("/tolva/worktree-activity.json");
}

QString WorktreeActivityStore::normalizedPath(const QUrl& folder)
{
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
    const QFileInfo info(path);
    // Empty when the path does not exist. A missing "/work/a/./b/" then becomes "/work/a/b".
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

WorktreeActivityStore::Table WorktreeActivityStore::load(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that does not exist yet is the normal first start: an empty table with nothing
        // kept aside.
        if (QFileInfo::exists(filePath))
            Platform::StateFile::keepAside(filePath, what, file.errorString());
        return {};
    }
    const std::optional<QList<WorktreeTaskRecord>> records = WorktreeTaskRecord::decode(file.readAll());
    file.close();
    if (!records) {
        Platform::StateFile::keepAside(filePath, what, QStringLiteral("not a list of worktree tasks"));
        return {};
    }
    Table table;
    // The stored paths become keys as they are, without another pass through normalizedPath.
    for (const WorktreeTaskRecord& record : *records)
        table.insert(record.path, record.task);
    return table;
}

void WorktreeActivityStore::write(const QList<WorktreeTaskRecord>& records, const QString& filePath)
{
    Platform::AtomicFile::Options options;
    options.mode = 0600;
    Platform::StateFile::write(filePath, WorktreeTaskRecord::encode(records), what, options);
}

} // namespace WorktreeActivity
