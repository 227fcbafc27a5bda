#pragma once

#include <memory>
#include <type_traits>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace GitInfrastructure {

// The threads git operations wait on. The git runs themselves are bounded by the process
// runner, so this pool only needs room for the operations in flight; it is kept apart from the
// global pool so that waiting operations never starve other background work.
QThreadPool& gitOperationPool();

// Runs `body` on the operation pool; the future gives what it returns.
template <typename Body>
auto inBackground(Body body) -> QFuture<std::invoke_result_t<Body>>
{
    using Result = std::invoke_result_t<Body>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    gitOperationPool().start([promise, body = std::move(body)]() mutable {
        promise->addResult(body());
        promise->finish();
    });
    return future;
}

} // namespace GitInfrastructure
