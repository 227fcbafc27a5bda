/*
 * Checks that a static source built on a function calls it again for each request, on the main
 * thread whichever thread asks, and that one built on a list returns that list unfiltered.
 */
#include "CommandPalette/StaticCommandPaletteItemProvider.h"

#include "../EventLoopTestSupport.h"

#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace CommandPalette {
namespace {

using CommandPaletteDomain::CommandPaletteAction;
using CommandPaletteDomain::CommandPaletteItemKind;
using CommandPaletteDomain::CommandPaletteMode;

CommandPaletteItem commandItem(const QString& id)
{
    CommandPaletteItem item;
    item.id = { id };
    item.title = id;
    item.systemImage = QStringLiteral("terminal");
    item.kind = CommandPaletteItemKind::command;
    item.action = CommandPaletteAction::runCommand({ { id }, id, std::nullopt });
    return item;
}

TEST(StaticCommandPaletteItemProvider, AsksItsFunctionAnewOnTheMainThreadAtEveryRequest)
{
    int calls = 0;
    QThread* callingThread = nullptr;
    // The call number goes into the id, so a result shows which call produced it and a cached
    // answer would be noticed.
    auto provider = std::make_shared<StaticCommandPaletteItemProvider>([&] {
        ++calls;
        callingThread = QThread::currentThread();
        return QList<CommandPaletteItem> { commandItem(QStringLiteral("call-%1").arg(calls)) };
    });
    EXPECT_EQ(calls, 0) << "nothing is asked before a request";

    const CommandPaletteQuery query { QStringLiteral("ignored"), CommandPaletteMode::commands };
    QFuture<QList<CommandPaletteItem>> first = provider->items(query);
    // Asked on the main thread, the answer is ready when items() returns, without running the
    // event loop.
    ASSERT_TRUE(first.isFinished());
    EXPECT_EQ(first.result().front().id.rawValue, QStringLiteral("call-1"));

    // From a worker thread the function still runs on the main thread.
    QFuture<QFuture<QList<CommandPaletteItem>>> fromWorker = QtConcurrent::run([provider, query] { return provider->items(query); });
    // The outer future is the worker's call and the inner one the answer. The loop must run so the
    // function can be called on this thread; blocking on the inner result instead would wait
    // forever.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return fromWorker.isFinished() && fromWorker.result().isFinished(); }));
    EXPECT_EQ(fromWorker.result().result().front().id.rawValue, QStringLiteral("call-2"));
    EXPECT_EQ(callingThread, QThread::currentThread());
}

TEST(StaticCommandPaletteItemProvider, AFixedListComesBackUnchangedWhateverTheQuery)
{
    const QList<CommandPaletteItem> items { commandItem(QStringLiteral("b")), commandItem(QStringLiteral("a")) };
    StaticCommandPaletteItemProvider provider(items);
    // Neither text nor mode filters the list, and "b" stays ahead of "a".
    EXPECT_EQ(provider.items({ QStringLiteral("zzz"), CommandPaletteMode::files }).result(), items);
    EXPECT_EQ(provider.items({}).result(), items);
}

} // namespace
} // namespace CommandPalette
