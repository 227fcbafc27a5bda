/*
 * Gathers notices from reporting threads under one mutex: each is appended, then signalled, and
 * the receiver drains the list with `takeNotices`. A set of failing paths under the same mutex
 * holds back repeats until a write succeeds.
 */
#include "Platform/StateFileReports.h"

#include <QMutexLocker>

namespace Platform {

StateFileReports& StateFileReports::shared()
{
    // Never destroyed: writers on worker threads may report while the process exits.
    static StateFileReports* reports = new StateFileReports;
    return *reports;
}

void StateFileReports::writeFailed(const QString& path, const QString& what, const QString& reason)
{
    {
        const QMutexLocker locker(&mutex_);
        if (failing_.contains(path))
            return;
        failing_.insert(path);
    }
    // Outside the block above because `add` locks the same non-recursive mutex and would deadlock.
    add({ Notice::Kind::writeFailed, what, path, reason, {} });
}

void StateFileReports::writeSucceeded(const QString& path)
{
    const QMutexLocker locker(&mutex_);
    failing_.remove(path);
}

void StateFileReports::reset(const QString& path, const QString& what, const QString& reason, const QString& keptAs)
{
    add({ Notice::Kind::reset, what, path, reason, keptAs });
}

void StateFileReports::add(Notice notice)
{
    {
        const QMutexLocker locker(&mutex_);
        notices_.append(std::move(notice));
    }
    // Emitted unlocked, so a directly connected slot can call `takeNotices`. One call may drain
    // two reports, and the second signal then finds an empty list.
    Q_EMIT noticesWaiting();
}

QList<StateFileReports::Notice> StateFileReports::takeNotices()
{
    const QMutexLocker locker(&mutex_);
    return std::exchange(notices_, {});
}

QSet<QString> StateFileReports::failingFiles() const
{
    const QMutexLocker locker(&mutex_);
    return failing_;
}

void StateFileReports::clear()
{
    const QMutexLocker locker(&mutex_);
    notices_.clear();
    failing_.clear();
}

} // namespace Platform
