#pragma once

#include "Lifecycle/Disposable.h"

#include <QString>

#include <memory>
#include <mutex>

namespace Lifecycle {

// Holds at most one disposable; replacing it disposes the previous one (unless it is the same
// object). Once disposed, whatever is written is disposed at once.
class MutableDisposable final : public Disposable {
public:
    explicit MutableDisposable(const QString& label = {});
    ~MutableDisposable() override;
    MutableDisposable(const MutableDisposable&) = delete;
    MutableDisposable& operator=(const MutableDisposable&) = delete;

    std::shared_ptr<Disposable> value() const;
    void setValue(std::shared_ptr<Disposable> value);
    MutableDisposable& replace(std::shared_ptr<Disposable> value);
    void clear();
    void dispose() override;

private:
    mutable std::mutex lock_;
    std::shared_ptr<Disposable> value_;
    bool isDisposed_ = false;
};

} // namespace Lifecycle
