#include "CommandPaletteDomain/CommandPaletteItemList.h"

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
