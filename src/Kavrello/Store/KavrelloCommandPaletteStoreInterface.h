#pragma once

#include "CommandPalette/CommandPaletteItemProvider.h"
#include "CommandPaletteDomain/CommandPaletteAction.h"
#include "CommandPaletteDomain/CommandPaletteMode.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace Kavrello {

// What the application store uses of the window's command palette store.
class KavrelloCommandPaletteStoreInterface {
public:
    using ActionSink = std::function<void(const CommandPaletteDomain::CommandPaletteAction&)>;

    virtual ~KavrelloCommandPaletteStoreInterface() = default;

    virtual void configure(QList<std::shared_ptr<CommandPalette::CommandPaletteItemProvider>> providers, ActionSink actionSink) = 0;
    virtual void present(CommandPaletteDomain::CommandPaletteMode mode) = 0;
    virtual void refreshSources() = 0;
    // The mode the palette is open in; none while it is closed.
    virtual std::optional<CommandPaletteDomain::CommandPaletteMode> presentedMode() const { return std::nullopt; }
    // Called when the palette is dismissed without a choice.
    virtual void setOnPureDismiss(std::function<void()> onPureDismiss) = 0;
    // The search field takes the keyboard.
    virtual void setShouldClaimFieldFocus(bool claim) = 0;
};

} // namespace Kavrello
