#pragma once

#include "CommandPaletteDomain/CommandPaletteItem.h"

#include <QCollatorSortKey>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CommandPaletteDomain {

// Palette entries made ready for ranking once, so that a keystroke only scores: every searched
// text lower-cased and composed (NFC), its grapheme-cluster boundaries where a cluster is more
// than one code unit, a mask of the code units it holds, and the entries in title order with
// their texts laid out in that order. Built off the main thread when a fetch merges an answer;
// immutable, and cheap to copy.
class CommandPalettePreparedItems {
public:
    // One searched text of an entry.
    struct Text {
        qint32 begin = 0;
        qint32 length = 0;
        // Index of its boundaries in `Batch::boundaries`, or -1 when every code unit is a cluster.
        qint32 boundaries = -1;
        qint32 clusters = 0;
        quint64 mask = 0;
    };
    // The texts of one answer's entries appended together, in title order.
    struct Batch {
        std::u16string text;
        std::vector<qint32> boundaries;
        std::vector<Text> texts;
    };
    struct Entry {
        // Its index among `items()`.
        qint32 item = 0;
        qint32 batch = 0;
        qint32 firstText = 0;
        qint32 textCount = 0;
        CommandPaletteItemKind kind = CommandPaletteItemKind::file;
        // The union of its texts' masks.
        quint64 mask = 0;
    };

    CommandPalettePreparedItems() = default;
    explicit CommandPalettePreparedItems(QList<CommandPaletteItem> items);

    // Runs `job` for every index below the count and returns when all have run; it may run them
    // on several threads at once.
    using ParallelRunner = std::function<void(qsizetype count, const std::function<void(qsizetype)>& job)>;

    // These entries followed by `added`; only the added ones are prepared. With a runner the
    // added entries are prepared in pieces side by side.
    CommandPalettePreparedItems appending(QList<CommandPaletteItem> added, const ParallelRunner& runner = {}) const;

    // In the order they were given.
    const QList<CommandPaletteItem>& items() const { return items_; }
    qsizetype size() const { return items_.size(); }
    // Some entry names a section: a ranking then groups its entries by section.
    bool hasSections() const { return hasSections_; }
    // By title in a file browser's order, equal titles in the order given. The texts of one
    // answer's entries follow each other in its batch in this order, so that a ranking reads
    // memory front to back.
    const std::vector<Entry>& entries() const { return *entries_; }
    const Batch& batch(qint32 index) const { return *(*batches_)[size_t(index)]; }

    // The text a search compares: lower-cased with the root locale's full mapping, then composed.
    static std::u16string foldedText(QStringView text);
    // A bit per code unit class; a text can hold a needle only if its mask covers the needle's.
    static quint64 maskOf(std::u16string_view text);
    // The cluster boundaries of a text, or none when every code unit is a cluster of its own.
    static std::optional<std::vector<qint32>> clusterBoundaries(std::u16string_view text);

private:
    // A title's place in the file browser's order: by bytes as far as they go, the rest by a
    // collation key.
    struct TitleKey {
        // The first eight bytes, big-endian, zeros past the end.
        quint64 head = 0;
        const char* bytes = nullptr;
        qint32 length = 0;
        bool complete = false;
        // Whole, ASCII, and no digit run starts with a zero: an equal key then means an equal
        // title but for case, which the order ignores.
        bool plain = false;
        std::optional<QCollatorSortKey> full;
    };
    struct TitleKeys {
        std::vector<TitleKey> keys;
        // Where the keys' bytes live.
        std::vector<std::shared_ptr<const std::string>> storage;
    };
    static int compareTitles(const TitleKey& a, const TitleKey& b, const QString& titleA, const QString& titleB);

    QList<CommandPaletteItem> items_;
    bool hasSections_ = false;
    std::shared_ptr<const std::vector<std::shared_ptr<const Batch>>> batches_ = std::make_shared<std::vector<std::shared_ptr<const Batch>>>();
    std::shared_ptr<const std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
    std::shared_ptr<const TitleKeys> titleKeys_ = std::make_shared<TitleKeys>();
};

} // namespace CommandPaletteDomain
