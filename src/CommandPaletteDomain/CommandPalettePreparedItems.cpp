#include "CommandPaletteDomain/CommandPalettePreparedItems.h"

#include "FileSystemDomain/NaturalOrder.h"
#include "Unicode/CharacterProperties.h"
#include "Unicode/Graphemes.h"
#include "Unicode/Normalization.h"

#include <algorithm>

namespace CommandPaletteDomain {

namespace {

std::u16string_view view(QStringView text) { return { reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()) }; }

// Appends one entry's texts to the batch, in the order they are searched.
void prepareEntry(const CommandPaletteItem& item, CommandPalettePreparedItems::Batch& batch, CommandPalettePreparedItems::Entry& entry)
{
    entry.firstText = qint32(batch.texts.size());
    entry.kind = item.kind;
    const auto add = [&](const QString& text) {
        const std::u16string folded = CommandPalettePreparedItems::foldedText(text);
        CommandPalettePreparedItems::Text prepared;
        prepared.begin = qint32(batch.text.size());
        prepared.length = qint32(folded.size());
        prepared.mask = CommandPalettePreparedItems::maskOf(folded);
        if (auto boundaries = CommandPalettePreparedItems::clusterBoundaries(folded)) {
            prepared.boundaries = qint32(batch.boundaries.size());
            prepared.clusters = qint32(boundaries->size()) - 1;
            batch.boundaries.insert(batch.boundaries.end(), boundaries->begin(), boundaries->end());
        } else {
            prepared.clusters = prepared.length;
        }
        batch.text.append(folded);
        batch.texts.push_back(prepared);
        entry.mask |= prepared.mask;
    };
    add(item.title);
    if (item.subtitle)
        add(*item.subtitle);
    if (item.detail)
        add(*item.detail);
    for (const QString& keyword : item.keywords)
        add(keyword);
    entry.textCount = qint32(batch.texts.size()) - entry.firstText;
}

} // namespace

std::u16string CommandPalettePreparedItems::foldedText(QStringView text)
{
    return Unicode::toNFC(Unicode::toLower(view(text)));
}

quint64 CommandPalettePreparedItems::maskOf(std::u16string_view text)
{
    quint64 mask = 0;
    for (char16_t u : text) {
        int bit;
        if (u >= u'a' && u <= u'z')
            bit = u - u'a';
        else if (u >= u'0' && u <= u'9')
            bit = 26 + (u - u'0');
        else
            bit = 36 + u % 28;
        mask |= quint64(1) << bit;
    }
    return mask;
}

std::optional<std::vector<qint32>> CommandPalettePreparedItems::clusterBoundaries(std::u16string_view text)
{
    // Below U+0300 nothing extends a cluster; only CR LF joins two code units there.
    bool simple = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x300 || (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            simple = false;
            break;
        }
    }
    if (simple)
        return std::nullopt;
    const std::vector<std::int32_t> found = Unicode::Graphemes::boundaries(text);
    return std::vector<qint32>(found.begin(), found.end());
}

CommandPalettePreparedItems::CommandPalettePreparedItems(QList<CommandPaletteItem> items)
{
    *this = CommandPalettePreparedItems().appending(std::move(items));
}

CommandPalettePreparedItems CommandPalettePreparedItems::appending(QList<CommandPaletteItem> added, const ParallelRunner& runner) const
{
    CommandPalettePreparedItems result;
    const qint32 first = qint32(items_.size());
    // The first answer is shared, not copied.
    if (items_.isEmpty()) {
        result.items_ = std::move(added);
    } else {
        result.items_ = items_;
        result.items_.append(added);
    }
    const QList<CommandPaletteItem>& items = std::as_const(result.items_);
    const qint32 count = qint32(items.size());
    const qint32 addedCount = count - first;

    auto entries = std::make_shared<std::vector<Entry>>(*entries_);
    entries->resize(size_t(count));
    auto keys = std::make_shared<std::vector<std::optional<QCollatorSortKey>>>(*titleKeys_);
    keys->resize(size_t(count));
    const auto before = [&keys = *keys](qint32 a, qint32 b) { return keys[size_t(a)]->compare(*keys[size_t(b)]) < 0; };

    // Pieces of at least 4096 entries, each with a batch and a title order of its own.
    const qsizetype pieces = runner ? std::clamp<qsizetype>(addedCount / 4096, 1, 16) : 1;
    auto batches = std::vector<std::shared_ptr<Batch>>(size_t(pieces));
    auto runs = std::vector<std::vector<qint32>>(size_t(pieces));
    const qint32 firstBatch = qint32(batches_->size());
    const auto preparePiece = [&](qsizetype piece) {
        const qint32 begin = first + qint32(addedCount * piece / pieces);
        const qint32 end = first + qint32(addedCount * (piece + 1) / pieces);
        auto batch = std::make_shared<Batch>();
        size_t textCount = 0;
        size_t textLength = 0;
        for (qint32 i = begin; i < end; ++i) {
            const CommandPaletteItem& item = items[i];
            textCount += 1 + (item.subtitle ? 1 : 0) + (item.detail ? 1 : 0) + size_t(item.keywords.size());
            textLength += size_t(item.title.size() + (item.subtitle ? item.subtitle->size() : 0) + (item.detail ? item.detail->size() : 0));
            for (const QString& keyword : item.keywords)
                textLength += size_t(keyword.size());
        }
        // Folding rarely changes a length; a little room keeps the buffer from moving.
        batch->text.reserve(textLength + textLength / 16 + 16);
        batch->texts.reserve(textCount);
        std::vector<qint32>& run = runs[size_t(piece)];
        run.reserve(size_t(end - begin));
        for (qint32 i = begin; i < end; ++i) {
            Entry& entry = (*entries)[size_t(i)];
            entry.item = i;
            entry.batch = firstBatch + qint32(piece);
            prepareEntry(items[i], *batch, entry);
            (*keys)[size_t(i)] = FileSystemDomain::NaturalOrder::sortKey(items[i].title);
            run.push_back(i);
        }
        std::stable_sort(run.begin(), run.end(), before);
        batches[size_t(piece)] = std::move(batch);
    };
    if (runner)
        runner(pieces, preparePiece);
    else
        preparePiece(0);

    // The pieces' orders merged pairwise, then into the order kept so far; on equal titles the
    // earlier entry stays first, as the pieces lie in entry order.
    while (runs.size() > 1) {
        std::vector<std::vector<qint32>> merged((runs.size() + 1) / 2);
        const auto mergePair = [&](qsizetype pair) {
            const size_t left = size_t(pair) * 2;
            if (left + 1 == runs.size()) {
                merged[size_t(pair)] = std::move(runs[left]);
                return;
            }
            std::vector<qint32>& out = merged[size_t(pair)];
            out.reserve(runs[left].size() + runs[left + 1].size());
            std::merge(runs[left].begin(), runs[left].end(), runs[left + 1].begin(), runs[left + 1].end(), std::back_inserter(out), before);
        };
        if (runner)
            runner(qsizetype(merged.size()), mergePair);
        else
            for (qsizetype pair = 0; pair < qsizetype(merged.size()); ++pair)
                mergePair(pair);
        runs = std::move(merged);
    }
    auto order = std::make_shared<std::vector<qint32>>();
    order->reserve(size_t(count));
    std::merge(titleOrder_->begin(), titleOrder_->end(), runs.front().begin(), runs.front().end(), std::back_inserter(*order), before);

    auto allBatches = std::make_shared<std::vector<std::shared_ptr<const Batch>>>(*batches_);
    allBatches->insert(allBatches->end(), batches.begin(), batches.end());
    result.batches_ = std::move(allBatches);
    result.entries_ = std::move(entries);
    result.titleKeys_ = std::move(keys);
    result.titleOrder_ = std::move(order);
    result.ordered_ = result.makeOrdered();
    return result;
}

std::shared_ptr<const CommandPalettePreparedItems::Ordered> CommandPalettePreparedItems::makeOrdered() const
{
    auto ordered = std::make_shared<Ordered>();
    size_t textCount = 0;
    size_t textLength = 0;
    size_t boundaryCount = 0;
    for (const std::shared_ptr<const Batch>& batch : *batches_) {
        textCount += batch->texts.size();
        textLength += batch->text.size();
        boundaryCount += batch->boundaries.size();
    }
    ordered->entries.reserve(entries_->size());
    Batch& into = ordered->batch;
    into.texts.reserve(textCount);
    into.text.reserve(textLength);
    into.boundaries.reserve(boundaryCount);
    for (qint32 index : *titleOrder_) {
        Entry entry = (*entries_)[size_t(index)];
        const Batch& from = *(*batches_)[size_t(entry.batch)];
        const qint32 firstText = qint32(into.texts.size());
        for (qint32 t = entry.firstText; t < entry.firstText + entry.textCount; ++t) {
            Text text = from.texts[size_t(t)];
            into.text.append(from.text, size_t(text.begin), size_t(text.length));
            text.begin = qint32(into.text.size()) - text.length;
            if (text.boundaries >= 0) {
                const auto boundaries = from.boundaries.begin() + text.boundaries;
                text.boundaries = qint32(into.boundaries.size());
                into.boundaries.insert(into.boundaries.end(), boundaries, boundaries + text.clusters + 1);
            }
            into.texts.push_back(text);
        }
        entry.batch = 0;
        entry.firstText = firstText;
        ordered->entries.push_back(entry);
    }
    return ordered;
}

} // namespace CommandPaletteDomain
