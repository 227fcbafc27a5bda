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

CommandPalettePreparedItems CommandPalettePreparedItems::appending(QList<CommandPaletteItem> added) const
{
    CommandPalettePreparedItems result;
    const qint32 first = qint32(items_.size());
    result.items_ = items_;
    result.items_.append(std::move(added));
    const qint32 count = qint32(result.items_.size());

    auto batch = std::make_shared<Batch>();
    auto entries = std::make_shared<std::vector<Entry>>();
    entries->reserve(size_t(count));
    entries->assign(entries_->begin(), entries_->end());
    auto keys = std::make_shared<std::vector<QCollatorSortKey>>();
    keys->reserve(size_t(count));
    keys->assign(titleKeys_->begin(), titleKeys_->end());
    const qint32 batchIndex = qint32(batches_->size());
    for (qint32 i = first; i < count; ++i) {
        const CommandPaletteItem& item = result.items_[i];
        Entry entry;
        entry.batch = batchIndex;
        prepareEntry(item, *batch, entry);
        entries->push_back(entry);
        keys->push_back(FileSystemDomain::NaturalOrder::sortKey(item.title));
    }

    // The added entries by title, then merged into the title order kept so far; on equal titles
    // earlier entries stay first.
    std::vector<qint32> addedOrder(size_t(count - first));
    for (qint32 i = first; i < count; ++i)
        addedOrder[size_t(i - first)] = i;
    const auto before = [&keys = *keys](qint32 a, qint32 b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; };
    std::stable_sort(addedOrder.begin(), addedOrder.end(), before);
    auto order = std::make_shared<std::vector<qint32>>();
    order->reserve(size_t(count));
    std::merge(titleOrder_->begin(), titleOrder_->end(), addedOrder.begin(), addedOrder.end(), std::back_inserter(*order), before);

    auto batches = std::make_shared<std::vector<std::shared_ptr<const Batch>>>(*batches_);
    batches->push_back(std::move(batch));
    result.batches_ = std::move(batches);
    result.entries_ = std::move(entries);
    result.titleKeys_ = std::move(keys);
    result.titleOrder_ = std::move(order);
    return result;
}

} // namespace CommandPaletteDomain
