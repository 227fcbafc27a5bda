/*
 * Turns a typed text and a mode into an ordered list of entries. A needle that is empty after
 * trimming only filters by mode; any other is scored against the prepared texts, and the matches
 * are then sorted by score. Titles are not compared here: their order comes from the prepared
 * entries and survives because matches are collected front to back and sorted stably. The
 * functions share no mutable state, so stretches can be scored side by side if each has its own
 * match vector.
 */
#include "CommandPaletteDomain/CommandPaletteRankingService.h"

#include "Unicode/CharacterProperties.h"

#include <algorithm>
#include <span>

namespace CommandPaletteDomain {

namespace {

using Batch = CommandPalettePreparedItems::Batch;
using Text = CommandPalettePreparedItems::Text;

// A prepared text with its clusters.
struct Clustered {
    std::u16string_view text;
    // Boundaries from 0 to the length; empty when every code unit is a cluster.
    std::span<const qint32> boundaries;

    // Both ends are stored, so n clusters have n + 1 boundaries: {0, 2, 3} is two clusters.
    qint32 clusterCount() const { return boundaries.empty() ? qint32(text.size()) : qint32(boundaries.size()) - 1; }
    bool isBoundary(size_t offset) const { return boundaries.empty() || std::binary_search(boundaries.begin(), boundaries.end(), qint32(offset)); }
    qint32 clusterIndex(size_t offset) const
    {
        if (boundaries.empty())
            return qint32(offset);
        // Exact only when the offset is itself a boundary, which `score` checks first: with {0, 2,
        // 3}, offset 2 gives cluster 1.
        return qint32(std::lower_bound(boundaries.begin(), boundaries.end(), qint32(offset)) - boundaries.begin());
    }
    std::u16string_view cluster(qint32 index) const
    {
        if (boundaries.empty())
            return text.substr(size_t(index), 1);
        return text.substr(size_t(boundaries[size_t(index)]), size_t(boundaries[size_t(index) + 1] - boundaries[size_t(index)]));
    }
};

// Every cluster of the needle appears in the text in order, each matched at the first equal
// cluster after the previous one.
bool inOrder(const Clustered& text, const Clustered& needle)
{
    // With one code unit per cluster on both sides, comparing units gives the same answer as
    // comparing clusters. Both paths read the needle's first element unasked, so it must not be
    // empty.
    if (text.boundaries.empty() && needle.boundaries.empty()) {
        size_t at = 0;
        for (char16_t u : text.text) {
            // Taking the earliest match leaves the most text for the rest, so no backtracking is
            // needed: "ac" is found in "xaybc" at 1 and 4.
            if (u == needle.text[at] && ++at == needle.text.size())
                return true;
        }
        return false;
    }
    const qint32 needed = needle.clusterCount();
    qint32 at = 0;
    std::u16string_view wanted = needle.cluster(0);
    for (qint32 i = 0, count = text.clusterCount(); i < count; ++i) {
        if (text.cluster(i) == wanted) {
            if (++at == needed)
                return true;
            // Reached only while clusters are still wanted, so the index stays inside the needle.
            wanted = needle.cluster(at);
        }
    }
    return false;
}

} // namespace

CommandPaletteRankingService::Needle::Needle(QStringView typed)
{
    qsizetype begin = 0;
    qsizetype end = typed.size();
    // White space is all in the basic plane: code units are scalars here.
    while (begin < end && Unicode::isWhiteSpace(typed[begin].unicode()))
        ++begin;
    while (end > begin && Unicode::isWhiteSpace(typed[end - 1].unicode()))
        --end;
    // Mask and boundaries below are computed from the folded text, since folding can change its
    // length.
    text = CommandPalettePreparedItems::foldedText(typed.mid(begin, end - begin));
    mask = CommandPalettePreparedItems::maskOf(text);
    if (auto found = CommandPalettePreparedItems::clusterBoundaries(text))
        boundaries = std::move(*found);
}

bool CommandPaletteRankingService::shows(CommandPaletteMode mode, CommandPaletteItemKind kind)
{
    switch (mode) {
    // Despite its name this mode leaves out files, symbols and commands.
    case CommandPaletteMode::all:
        return kind == CommandPaletteItemKind::agent || kind == CommandPaletteItemKind::session;
    case CommandPaletteMode::agents:
        return kind == CommandPaletteItemKind::agent;
    case CommandPaletteMode::history:
        return kind == CommandPaletteItemKind::session;
    case CommandPaletteMode::files:
        return kind == CommandPaletteItemKind::file;
    case CommandPaletteMode::symbols:
        return kind == CommandPaletteItemKind::symbol;
    case CommandPaletteMode::commands:
        return kind == CommandPaletteItemKind::command;
    }
    return false;
}

std::optional<qint32> CommandPaletteRankingService::score(const Batch& batch, const Text& prepared, const Needle& needle)
{
    // A missing bit rules out every kind of match below; a covered mask proves nothing, so the
    // comparisons still run.
    if ((prepared.mask & needle.mask) != needle.mask)
        return std::nullopt;
    const Clustered text { std::u16string_view(batch.text).substr(size_t(prepared.begin), size_t(prepared.length)),
        prepared.boundaries < 0
            ? std::span<const qint32>()
            : std::span<const qint32>(batch.boundaries.data() + prepared.boundaries, size_t(prepared.clusters) + 1) };
    const std::u16string_view wanted = needle.text;
    if (text.text == wanted)
        return maximumScore;
    // The boundary test keeps a needle from ending inside a cluster: "x" is no prefix of an x that
    // carries a combining mark. A match in a text of 7 clusters scores 793.
    if (text.text.starts_with(wanted) && text.isBoundary(wanted.size()))
        return 800 - prepared.clusters;
    // Advancing by one unit also tries overlapping occurrences. The first one on cluster
    // boundaries has the lowest index and so the best score: "bar" in "foobar" gives 597.
    for (size_t at = text.text.find(wanted); at != std::u16string_view::npos; at = text.text.find(wanted, at + 1)) {
        if (text.isBoundary(at) && text.isBoundary(at + wanted.size()))
            return 600 - text.clusterIndex(at);
    }
    if (inOrder(text, Clustered { wanted, needle.boundaries }))
        return 320 - prepared.clusters;
    return std::nullopt;
}

bool CommandPaletteRankingService::scoreStretch(const CommandPalettePreparedItems& prepared, const Needle& needle, CommandPaletteMode mode,
    qsizetype begin, qsizetype end, std::vector<Match>& matches, const std::atomic<bool>& cancelled)
{
    const std::vector<CommandPalettePreparedItems::Entry>& entries = prepared.entries();
    const Batch* batch = nullptr;
    qint32 batchIndex = -1;
    qsizetype filtered = 0;
    for (qsizetype position = begin; position < end; ++position) {
        const CommandPalettePreparedItems::Entry& entry = entries[size_t(position)];
        if (!shows(mode, entry.kind))
            continue;
        // Counts only entries of a shown kind, and looks at the flag on the first of them. After a
        // cancelled return `matches` may hold a partial result.
        if (filtered++ % cancellationStride == 0 && cancelled.load(std::memory_order_relaxed))
            return false;
        // The union may be covered by bits from different texts, so `score` tests each text's own
        // mask again.
        if ((entry.mask & needle.mask) != needle.mask)
            continue;
        if (entry.batch != batchIndex) {
            batchIndex = entry.batch;
            batch = &prepared.batch(batchIndex);
        }
        std::optional<qint32> best;
        for (qint32 t = entry.firstText; t < entry.firstText + entry.textCount; ++t) {
            const std::optional<qint32> found = score(*batch, batch->texts[size_t(t)], needle);
            if (found && (!best || *found > *best)) {
                best = found;
                if (*best == maximumScore)
                    break;
            }
        }
        // A long text can score below zero, such as 320 - 400 = -80. It is still a match, and
        // raising it to 0 keeps it inside the table `ordered` indexes by score.
        if (best)
            matches.push_back({ entry.item, std::max(0, *best) });
    }
    return true;
}

CommandPaletteItemList CommandPaletteRankingService::ordered(const CommandPalettePreparedItems& prepared,
    const std::vector<std::vector<Match>>& stretches)
{
    // Scores lie in [0, 1000]: a counting sort, best first, keeps title order within a score.
    std::vector<qint32> starts(maximumScore + 2, 0);
    size_t total = 0;
    for (const std::vector<Match>& stretch : stretches) {
        for (const Match& match : stretch)
            ++starts[size_t(maximumScore - match.score) + 1];
        total += stretch.size();
    }
    for (size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    std::vector<qint32> order(total);
    // Must visit matches in the same order as they were collected. Scores 597, 1000, 597 start at
    // positions 1 and 0, so the 1000 comes first and the two 597s follow in their old order.
    for (const std::vector<Match>& stretch : stretches) {
        for (const Match& match : stretch)
            order[size_t(starts[size_t(maximumScore - match.score)]++)] = match.item;
    }
    return CommandPaletteItemList(prepared.items(), std::move(order));
}

CommandPaletteItemList CommandPaletteRankingService::filtered(const CommandPalettePreparedItems& prepared, CommandPaletteMode mode)
{
    std::vector<qint32> order;
    const QList<CommandPaletteItem>& items = prepared.items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (shows(mode, items[i].kind))
            order.push_back(qint32(i));
    }
    // When nothing was filtered out, the list needs no index vector.
    if (qsizetype(order.size()) == items.size())
        return CommandPaletteItemList(prepared.items());
    return CommandPaletteItemList(prepared.items(), std::move(order));
}

CommandPaletteItemList CommandPaletteRankingService::rank(const QList<CommandPaletteItem>& items, const CommandPaletteQuery& query) const
{
    const std::atomic<bool> never { false };
    // The flag stays false, so the optional holds a list and can be dereferenced.
    return *rank(CommandPalettePreparedItems(items), query, never);
}

std::optional<CommandPaletteItemList> CommandPaletteRankingService::rank(const CommandPalettePreparedItems& prepared,
    const CommandPaletteQuery& query, const std::atomic<bool>& cancelled) const
{
    const Needle needle(query.text);
    // Must come before scoring, which relies on a needle with at least one cluster.
    if (needle.isEmpty())
        return filtered(prepared, query.mode);
    std::vector<std::vector<Match>> stretches(1);
    // Only a starting capacity; the vector grows if more than a quarter of the entries match.
    stretches[0].reserve(size_t(prepared.size() / 4));
    if (!scoreStretch(prepared, needle, query.mode, 0, qsizetype(prepared.entries().size()), stretches[0], cancelled))
        return std::nullopt;
    return ordered(prepared, stretches);
}

} // namespace CommandPaletteDomain
