#pragma once

#include "CommandPaletteDomain/CommandPaletteItemList.h"
#include "CommandPaletteDomain/CommandPalettePreparedItems.h"
#include "CommandPaletteDomain/CommandPaletteQuery.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace CommandPaletteDomain {

// Which entries a query shows, best first. The mode keeps the kinds it lists; a typed text
// scores each entry's texts (equal 1000, prefix 800 − length, contained 600 − position, in order
// 320 − length, counted in grapheme clusters, canonically equivalent texts equal) and drops what
// does not match; equal scores go by title in a file browser's order, then as given.
class CommandPaletteRankingService {
public:
    // The typed text as ranking compares it: without surrounding white space, folded like the
    // texts it is compared with.
    struct Needle {
        std::u16string text;
        // Cluster boundaries; empty when every code unit is a cluster.
        std::vector<qint32> boundaries;
        quint64 mask = 0;

        explicit Needle(QStringView typed);
        bool isEmpty() const { return text.empty(); }
    };

    struct Match {
        qint32 item;
        qint32 score;
    };

    static constexpr qint32 maximumScore = 1000;
    // Cancellation is looked at before every this many entries.
    static constexpr qsizetype cancellationStride = 512;

    static bool shows(CommandPaletteMode mode, CommandPaletteItemKind kind);

    CommandPaletteItemList rank(const QList<CommandPaletteItem>& items, const CommandPaletteQuery& query) const;
    // The form that stops: none once `cancelled` is seen set (a text was typed; without one the
    // filtered entries come back as given).
    std::optional<CommandPaletteItemList> rank(const CommandPalettePreparedItems& prepared, const CommandPaletteQuery& query,
        const std::atomic<bool>& cancelled) const;

    // The pieces of the cancellable form, so that stretches of the title order can be scored on
    // several threads. The matches among title-order positions [begin, end), in that order; false
    // when cancelled.
    static bool scoreStretch(const CommandPalettePreparedItems& prepared, const Needle& needle, CommandPaletteMode mode, qsizetype begin,
        qsizetype end, std::vector<Match>& matches, const std::atomic<bool>& cancelled);
    // The stretches' matches, in stretch order, sorted by score with a stable counting sort.
    static CommandPaletteItemList ordered(const CommandPalettePreparedItems& prepared, const std::vector<std::vector<Match>>& stretches);
    // The entries the mode shows, as given.
    static CommandPaletteItemList filtered(const CommandPalettePreparedItems& prepared, CommandPaletteMode mode);

    // One prepared text's score against the needle; none when it does not match.
    static std::optional<qint32> score(const CommandPalettePreparedItems::Batch& batch, const CommandPalettePreparedItems::Text& text,
        const Needle& needle);
};

} // namespace CommandPaletteDomain
