/*
 * Declares the bridge through which the application store drives a palette store behind the
 * abstract interface, without owning it.
 */
#pragma once

#include "CommandPalette/CommandPaletteStore.h"
#include "Kavrello/Store/KavrelloCommandPaletteStoreInterface.h"

#include <QPointer>

namespace Kavrello {

// The application store's view of the window's palette store; nothing once the palette store is
// gone.
class KavrelloCommandPaletteStoreAdapter final : public KavrelloCommandPaletteStoreInterface {
public:
    explicit KavrelloCommandPaletteStoreAdapter(CommandPalette::CommandPaletteStore& store);

    void configure(QList<std::shared_ptr<CommandPalette::CommandPaletteItemProvider>> providers, ActionSink actionSink) override;
    void present(CommandPaletteDomain::CommandPaletteMode mode) override;
    void refreshSources() override;
    std::optional<CommandPaletteDomain::CommandPaletteMode> presentedMode() const override;
    void setOnPureDismiss(std::function<void()> onPureDismiss) override;
    void setShouldClaimFieldFocus(bool claim) override;

private:
    // Becomes null by itself when the palette store is destroyed, which is why the methods can
    // still be called afterwards. Keep it a QPointer: a plain pointer would pass the tests in the
    // methods and dangle.
    QPointer<CommandPalette::CommandPaletteStore> store_;
};

} // namespace Kavrello
