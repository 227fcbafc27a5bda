#pragma once

#include "CommandPalette/CommandPaletteItemProvider.h"

#include <functional>

namespace CommandPalette {

// A source whose entries come from a function asked anew, on the main thread, at every request;
// the query is ignored. The function may read state that lives on the main thread.
class StaticCommandPaletteItemProvider final : public CommandPaletteItemProvider {
public:
    using StaticItems = std::function<QList<CommandPaletteItem>()>;

    explicit StaticCommandPaletteItemProvider(StaticItems staticItems);
    // A fixed list.
    explicit StaticCommandPaletteItemProvider(QList<CommandPaletteItem> items);

    QFuture<QList<CommandPaletteItem>> items(const CommandPaletteQuery& query) override;

private:
    StaticItems staticItems_;
};

} // namespace CommandPalette
