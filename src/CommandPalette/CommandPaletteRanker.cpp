#include "CommandPalette/CommandPaletteRanker.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <latch>
#include <vector>

namespace CommandPalette {

namespace {

using CommandPaletteDomain::CommandPaletteRankingService;

// Below this many entries per thread, handing work out costs more than it saves.
constexpr qsizetype minimumStretch = 8192;

// Runs job(0) … job(count − 1) on this thread and the pool's idle threads, and waits for all. The
// jobs are handed out one at a time, so that many small ones spread evenly and a busy pool only
// leaves more of them here: waiting for it could wait forever.
void runInParallel(QThreadPool* pool, qsizetype count, const std::function<void(qsizetype)>& job)
{
    std::atomic<qsizetype> next { 0 };
    const auto work = [&] {
        for (qsizetype index = next++; index < count; index = next++)
            job(index);
    };
    // This thread works too: with as many helpers as the pool has threads, one more thread than
    // cores would contend for them.
    const qsizetype helpers = std::clamp<qsizetype>(count - 1, 0, pool->maxThreadCount() - 1);
    std::latch done(helpers);
    for (qsizetype helper = 0; helper < helpers; ++helper) {
        if (!pool->tryStart([&] {
                work();
                done.count_down();
            }))
            done.count_down();
    }
    work();
    done.wait();
}

} // namespace

std::optional<CommandPaletteItemList> CommandPaletteRanker::rank(const CommandPalettePreparedItems& prepared, const CommandPaletteQuery& query,
    const std::atomic<bool>& cancelled, QThreadPool* pool)
{
    const CommandPaletteRankingService::Needle needle(query.text);
    // In the order the rows are drawn, each section's together, so that the selection moves, and
    // Return runs, as the screen shows them.
    const auto drawn = [&prepared](CommandPaletteItemList ranked) { return prepared.hasSections() ? ranked.groupedBySection() : ranked; };
    if (needle.isEmpty())
        return drawn(CommandPaletteRankingService::filtered(prepared, query.mode));
    if (!pool)
        pool = QThreadPool::globalInstance();
    const qsizetype count = qsizetype(prepared.entries().size());
    const qsizetype stretchCount = std::clamp<qsizetype>(count / minimumStretch, 1, std::max(1, pool->maxThreadCount()));
    auto stretches = std::vector<std::vector<CommandPaletteRankingService::Match>>(size_t(stretchCount));
    std::vector<char> finished(size_t(stretchCount), 0);
    runInParallel(pool, stretchCount, [&](qsizetype index) {
        const qsizetype begin = count * index / stretchCount;
        const qsizetype end = count * (index + 1) / stretchCount;
        stretches[size_t(index)].reserve(size_t(end - begin) / 4);
        finished[size_t(index)]
            = CommandPaletteRankingService::scoreStretch(prepared, needle, query.mode, begin, end, stretches[size_t(index)], cancelled);
    });
    for (char ok : finished) {
        if (!ok)
            return std::nullopt;
    }
    return drawn(CommandPaletteRankingService::ordered(prepared, stretches));
}

CommandPalettePreparedItems CommandPaletteRanker::prepare(const CommandPalettePreparedItems& base, QList<CommandPaletteItem> added,
    QThreadPool* pool)
{
    if (!pool)
        pool = QThreadPool::globalInstance();
    return base.appending(std::move(added), [pool](qsizetype count, const std::function<void(qsizetype)>& job) {
        runInParallel(pool, count, job);
    });
}

QFuture<std::optional<CommandPaletteItemList>> CommandPaletteRanker::rankInBackground(CommandPalettePreparedItems prepared,
    CommandPaletteQuery query, CancelFlag cancelled)
{
    return QtConcurrent::run([prepared = std::move(prepared), query = std::move(query), cancelled = std::move(cancelled)] {
        return rank(prepared, query, *cancelled);
    });
}

QFuture<CommandPalettePreparedItems> CommandPaletteRanker::prepareInBackground(CommandPalettePreparedItems base, QList<CommandPaletteItem> added)
{
    return QtConcurrent::run([base = std::move(base), added = std::move(added)] { return prepare(base, added); });
}

} // namespace CommandPalette
