#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Lifecycle {

// A process-wide leak report of tracked disposables, written to the "tolva.Lifecycle" log.
class DisposableTracker {
public:
    struct Snapshot {
        QString label;
        QString origin;
        bool isDisposed = false;

        bool operator==(const Snapshot&) const = default;
    };

    static DisposableTracker& shared();

    void enable();
    bool isEnabled() const;

    // Starts tracking an object (by identity) while tracking is enabled; the parent, when given,
    // is held weakly.
    void track(const void* object, const QString& label, const QString& origin, std::weak_ptr<const void> parent = {});
    void markDisposed(const void* object);

    std::vector<Snapshot> snapshot() const;
    // One error line per live tracked disposable, or one info line saying there are none.
    void report() const;

private:
    struct Entry {
        QString label;
        QString origin;
        bool isDisposed = false;
        std::weak_ptr<const void> parent;
    };

    mutable std::mutex lock_;
    std::unordered_map<const void*, Entry> entries_;
    bool enabled_ = false;
};

} // namespace Lifecycle
