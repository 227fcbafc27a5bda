#pragma once

#include "CommandPaletteDomain/CommandPaletteItem.h"

#include <QList>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace CommandPaletteDomain {

// An ordered list of palette entries. A ranked list picks its entries from the list they were
// ranked from by index instead of copying them, so ranking 100,000 entries and handing the result
// to the main thread costs one index per entry. Copies share everything; it never changes.
class CommandPaletteItemList {
public:
    CommandPaletteItemList() = default;
    CommandPaletteItemList(QList<CommandPaletteItem> items)
        : source_(std::move(items))
    {
    }
    CommandPaletteItemList(std::initializer_list<CommandPaletteItem> items)
        : source_(items)
    {
    }
    // The entries of `source` at the indices of `order`, in that order.
    CommandPaletteItemList(QList<CommandPaletteItem> source, std::vector<qint32> order)
        : source_(std::move(source))
        , order_(std::make_shared<const std::vector<qint32>>(std::move(order)))
    {
    }

    qsizetype size() const { return order_ ? qsizetype(order_->size()) : source_.size(); }
    bool isEmpty() const { return size() == 0; }
    const CommandPaletteItem& operator[](qsizetype index) const { return source_[order_ ? (*order_)[size_t(index)] : index]; }
    const CommandPaletteItem& at(qsizetype index) const { return (*this)[index]; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CommandPaletteItem;
        using difference_type = qsizetype;
        using pointer = const CommandPaletteItem*;
        using reference = const CommandPaletteItem&;

        const_iterator() = default;
        const_iterator(const CommandPaletteItemList* list, qsizetype index)
            : list_(list)
            , index_(index)
        {
        }
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const CommandPaletteItemList* list_ = nullptr;
        qsizetype index_ = 0;
    };

    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

    QList<CommandPaletteItem> toList() const;

    // The entries as the list shows them: each section's entries together, the sections in the
    // order of their first entry, entries in their own order within a section (an empty section and
    // none are one). The same list when that is its order already, which is checked without a copy.
    CommandPaletteItemList groupedBySection() const;

    // Both are copies of one list: equal without looking at an entry.
    bool sharesStorageWith(const CommandPaletteItemList& other) const
    {
        return source_.constData() == other.source_.constData() && source_.size() == other.source_.size() && order_ == other.order_;
    }

    // Entry by entry.
    bool operator==(const CommandPaletteItemList& other) const;

private:
    QList<CommandPaletteItem> source_;
    // None: the whole source in its own order.
    std::shared_ptr<const std::vector<qint32>> order_;
};

} // namespace CommandPaletteDomain
