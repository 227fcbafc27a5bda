#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Lifecycle {

// A list of objects held weakly, in registration order; released ones drop out. Usable from any
// thread; `forEach` calls its function outside the lock.
template <typename T>
class WeakRegistry {
public:
    // Registering the same object twice gives two entries.
    void registerObject(const std::shared_ptr<T>& object)
    {
        std::lock_guard guard(lock_);
        prune();
        boxes_.push_back(object);
    }

    // Removes every entry of this very object, and released ones.
    void unregisterObject(const std::shared_ptr<T>& object)
    {
        std::lock_guard guard(lock_);
        std::erase_if(boxes_, [&](const std::weak_ptr<T>& box) {
            const auto held = box.lock();
            return !held || held == object;
        });
    }

    std::vector<std::shared_ptr<T>> objects()
    {
        std::lock_guard guard(lock_);
        prune();
        std::vector<std::shared_ptr<T>> live;
        live.reserve(boxes_.size());
        for (const auto& box : boxes_) {
            if (auto held = box.lock())
                live.push_back(std::move(held));
        }
        return live;
    }

    std::size_t count() { return objects().size(); }

    void forEach(const std::function<void(T&)>& function)
    {
        for (const auto& object : objects())
            function(*object);
    }

private:
    void prune()
    {
        std::erase_if(boxes_, [](const std::weak_ptr<T>& box) { return box.expired(); });
    }

    std::mutex lock_;
    std::vector<std::weak_ptr<T>> boxes_;
};

} // namespace Lifecycle
