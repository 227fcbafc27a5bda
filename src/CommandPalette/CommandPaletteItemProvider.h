#pragma once

#include "CommandPaletteDomain/CommandPaletteItem.h"
#include "CommandPaletteDomain/CommandPaletteQuery.h"

#include <QFuture>
#include <QList>

namespace CommandPalette {

using CommandPaletteDomain::CommandPaletteItem;
using CommandPaletteDomain::CommandPaletteQuery;

// One source of palette entries. It may use or ignore the query: the palette filters by mode and
// ranks whatever comes back. An answer cannot fail; a source with nothing to offer answers an
// empty list. Providers are shared objects (held by `std::shared_ptr`).
class CommandPaletteItemProvider {
public:
    virtual ~CommandPaletteItemProvider() = default;

    virtual QFuture<QList<CommandPaletteItem>> items(const CommandPaletteQuery& query) = 0;
};

} // namespace CommandPalette
