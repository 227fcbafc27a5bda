#pragma once

#include "Lifecycle/DisposableStore.h"

namespace Lifecycle {

// A base for owners of disposables: its store is disposed by `dispose`, or when it goes away.
class DisposableObject : public Disposable {
public:
    explicit DisposableObject(const QString& label = {});
    ~DisposableObject() override;
    DisposableObject(const DisposableObject&) = delete;
    DisposableObject& operator=(const DisposableObject&) = delete;

    virtual std::shared_ptr<Disposable> add(std::shared_ptr<Disposable> disposable);
    virtual std::shared_ptr<Disposable> add(const QString& label, std::function<void()> onDispose,
        std::source_location location = std::source_location::current());
    void dispose() override;

protected:
    DisposableStore& disposables() { return disposables_; }

private:
    DisposableStore disposables_;
};

} // namespace Lifecycle
