/*
 * Copies a list view out into a plain list, regroups it by section and compares two views.
 * Grouping first scans for a section that returns after another began, and only if it finds one
 * builds a new index order over the same source.
 */
#include "CommandPaletteDomain/CommandPaletteItemList.h"

#include <QHash>

#include <algorithm>

namespace CommandPaletteDomain {

QList<CommandPaletteItem> CommandPaletteItemList::toList() const
{
    if (!order_)
        return source_;
    QList<CommandPaletteItem> items;
    items.reserve(size());
    for (const CommandPaletteItem& item : *this)
        items.append(item);
    return items;
}

CommandPaletteItemList CommandPaletteItemList::groupedBySection() const
{
    // sectionOf returns a reference and `seen` keeps pointers, so entries without a section need
    // one string that outlives each call.
    static const QString none;
    const auto sectionOf = [&](qsizetype i) -> const QString& { return (*this)[i].section ? *(*this)[i].section : none; };
    const auto same = [](const QString& a, const QString& b) { return a.constData() == b.constData() || a == b; };
    // Grouped already when no section comes back after another one began.
    QList<const QString*> seen;
    bool grouped = true;
    for (qsizetype i = 0; i < size() && grouped; ++i) {
        const QString& section = sectionOf(i);
        if (!seen.isEmpty() && same(*seen.back(), section))
            continue;
        // Sections A, A, B pass. With A, B, A the third differs from the last one seen, B, but
        // matches the first, so the scan stops as not grouped.
        grouped = std::none_of(seen.cbegin(), seen.cend(), [&](const QString* each) { return same(*each, section); });
        seen.append(&section);
    }
    if (grouped)
        return *this;
    QList<QString> order;
    QHash<QString, std::vector<qint32>> members;
    for (qsizetype i = 0; i < size(); ++i) {
        const QString& section = sectionOf(i);
        auto found = members.find(section);
        if (found == members.end()) {
            order.append(section);
            found = members.insert(section, {});
        }
        // Records positions in source_, not in this view, because the new list indexes source_
        // directly: with an order of {4, 2}, view position 0 is stored as 4.
        found->push_back(order_ ? (*order_)[size_t(i)] : qint32(i));
    }
    std::vector<qint32> indices;
    indices.reserve(size_t(size()));
    for (const QString& section : order) {
        const std::vector<qint32>& entries = members[section];
        indices.insert(indices.end(), entries.begin(), entries.end());
    }
    return CommandPaletteItemList(source_, std::move(indices));
}

bool CommandPaletteItemList::operator==(const CommandPaletteItemList& other) const
{
    if (size() != other.size())
        return false;
    if (!order_ && !other.order_)
        return source_ == other.source_;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!((*this)[i] == other[i]))
            return false;
    }
    return true;
}

} // namespace CommandPaletteDomain
