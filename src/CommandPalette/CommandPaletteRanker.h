#pragma once

#include "CommandPaletteDomain/CommandPalettePreparedItems.h"
#include "CommandPaletteDomain/CommandPaletteRankingService.h"

#include <QFuture>

#include <atomic>
#include <memory>
#include <optional>

class QThreadPool;

namespace CommandPalette {

using CommandPaletteDomain::CommandPaletteItemList;
using CommandPaletteDomain::CommandPalettePreparedItems;
using CommandPaletteDomain::CommandPaletteItem;
using CommandPaletteDomain::CommandPaletteQuery;

// Ranking off the main thread: stretches of the title order are scored on the pool's free
// threads at once, each stopping at the shared cancel flag, and their matches joined in one
// counting sort.
class CommandPaletteRanker {
public:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    // On the calling thread, with the pool's idle threads helping; none once cancelled. The ranked
    // entries come grouped by section, in the order of each section's best entry, ranked within
    // it: the order their rows are drawn in.
    static std::optional<CommandPaletteItemList> rank(const CommandPalettePreparedItems& prepared, const CommandPaletteQuery& query,
        const std::atomic<bool>& cancelled, QThreadPool* pool = nullptr);

    // `added` prepared after `base` on the calling thread, with the pool's idle threads helping.
    static CommandPalettePreparedItems prepare(const CommandPalettePreparedItems& base, QList<CommandPaletteItem> added,
        QThreadPool* pool = nullptr);

    // On the pool. The future's result is none when the ranking was cancelled.
    static QFuture<std::optional<CommandPaletteItemList>> rankInBackground(CommandPalettePreparedItems prepared, CommandPaletteQuery query,
        CancelFlag cancelled);
    // Prepares `added` after `base` on the pool.
    static QFuture<CommandPalettePreparedItems> prepareInBackground(CommandPalettePreparedItems base, QList<CommandPaletteItem> added);
};

} // namespace CommandPalette
