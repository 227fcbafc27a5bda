/*
 * Keeps one entry per tracked address in a map guarded by a mutex, and reports the entries not yet
 * marked disposed. Nothing is recorded until tracking is enabled, so objects created earlier do
 * not show up. Marking changes a flag and leaves the entry in place.
 */
#include "Lifecycle/DisposableTracker.h"

#include <QLoggingCategory>

namespace Lifecycle {

namespace {
// With warning as the default level, the info lines need a logging rule to appear, while the
// critical leak lines show without one.
Q_LOGGING_CATEGORY(lifecycleLog, "tolva.Lifecycle", QtWarningMsg)
}

DisposableTracker& DisposableTracker::shared()
{
    static DisposableTracker tracker;
    return tracker;
}

void DisposableTracker::enable()
{
    {
        std::lock_guard guard(lock_);
        enabled_ = true;
    }
    qCInfo(lifecycleLog, "Disposable leak tracking enabled");
}

bool DisposableTracker::isEnabled() const
{
    std::lock_guard guard(lock_);
    return enabled_;
}

void DisposableTracker::track(const void* object, const QString& label, const QString& origin, std::weak_ptr<const void> parent)
{
    std::lock_guard guard(lock_);
    // Assignment overwrites an old entry, so a new object at a reused address starts again as
    // live.
    if (enabled_)
        entries_[object] = Entry { label, origin, false, std::move(parent) };
}

void DisposableTracker::markDisposed(const void* object)
{
    std::lock_guard guard(lock_);
    // Objects that were never tracked are ignored.
    if (const auto found = entries_.find(object); found != entries_.end())
        found->second.isDisposed = true;
}

std::vector<DisposableTracker::Snapshot> DisposableTracker::snapshot() const
{
    std::lock_guard guard(lock_);
    std::vector<Snapshot> result;
    result.reserve(entries_.size());
    for (const auto& [object, entry] : entries_)
        result.push_back({ entry.label, entry.origin, entry.isDisposed });
    return result;
}

void DisposableTracker::report() const
{
    // Works on a copy, so the lock is not held while the lines are logged.
    std::vector<Snapshot> live = snapshot();
    std::erase_if(live, [](const Snapshot& entry) { return entry.isDisposed; });
    if (live.empty()) {
        qCInfo(lifecycleLog, "Disposable report: 0 live (all tracked disposables released) \u2705");
        return;
    }
    qCCritical(lifecycleLog, "Disposable report: %ld live disposable(s) still retained:", static_cast<long>(live.size()));
    for (const Snapshot& entry : live)
        qCCritical(lifecycleLog, "  \u2022 %s \u2014 %s", qUtf8Printable(entry.label), qUtf8Printable(entry.origin));
}

} // namespace Lifecycle
