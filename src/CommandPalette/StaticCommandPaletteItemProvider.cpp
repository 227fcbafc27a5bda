/*
 * Answers requests by calling the stored function, directly on the main thread or posted there
 * from a worker.
 */
#include "CommandPalette/StaticCommandPaletteItemProvider.h"

#include "AppMessaging/MainThread.h"

#include <QPromise>

#include <memory>

namespace CommandPalette {

StaticCommandPaletteItemProvider::StaticCommandPaletteItemProvider(StaticItems staticItems)
    : staticItems_(std::move(staticItems))
{
}

// Wraps the list in a function, so both constructors share one path.
StaticCommandPaletteItemProvider::StaticCommandPaletteItemProvider(QList<CommandPaletteItem> items)
    : staticItems_([items = std::move(items)] { return items; })
{
}

QFuture<QList<CommandPaletteItem>> StaticCommandPaletteItemProvider::items(const CommandPaletteQuery&)
{
    if (AppMessaging::isMainThread())
        return QtFuture::makeReadyFuture(staticItems_());
    // Asked from a worker: the function runs on the main thread, where its state lives.
    auto promise = std::make_shared<QPromise<QList<CommandPaletteItem>>>();
    promise->start();
    QFuture<QList<CommandPaletteItem>> future = promise->future();
    // The function is copied, so the provider may go first. If the posted call is destroyed
    // without running, the promise cancels the future, which then has no result.
    AppMessaging::postToMainThread([promise, staticItems = staticItems_] {
        promise->addResult(staticItems());
        promise->finish();
    });
    return future;
}

} // namespace CommandPalette
