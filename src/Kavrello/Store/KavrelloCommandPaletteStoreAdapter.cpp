/*
 * Forwards the application store's palette calls to the window's palette store, and wraps the
 * plain action sink in one that returns a future. The palette store is held weakly, so each call
 * tests it first and does nothing, or reports no mode, once it is gone.
 */
#include "Kavrello/Store/KavrelloCommandPaletteStoreAdapter.h"

namespace Kavrello {

KavrelloCommandPaletteStoreAdapter::KavrelloCommandPaletteStoreAdapter(CommandPalette::CommandPaletteStore& store)
    : store_(&store)
{
}

void KavrelloCommandPaletteStoreAdapter::configure(QList<std::shared_ptr<CommandPalette::CommandPaletteItemProvider>> providers,
    ActionSink actionSink)
{
    if (!store_)
        return;
    std::optional<CommandPalette::CommandPaletteStore::ActionSink> sink;
    // An empty sink is passed on as an empty optional: a wrapper around an empty function would
    // throw std::bad_function_call at the first action. The wrapped sink runs to its end before
    // returning, so the future it gives back is already finished.
    if (actionSink) {
        sink = CommandPalette::CommandPaletteStore::ActionSink { [actionSink = std::move(actionSink)](CommandPaletteDomain::CommandPaletteAction action) {
            actionSink(action);
            return QtFuture::makeReadyFuture();
        } };
    }
    store_->configure(std::move(providers), std::move(sink));
}

void KavrelloCommandPaletteStoreAdapter::present(CommandPaletteDomain::CommandPaletteMode mode)
{
    if (store_)
        store_->present(mode);
}

void KavrelloCommandPaletteStoreAdapter::refreshSources()
{
    if (store_)
        store_->refreshSources();
}

std::optional<CommandPaletteDomain::CommandPaletteMode> KavrelloCommandPaletteStoreAdapter::presentedMode() const
{
    if (!store_ || !store_->state().isPresented)
        return std::nullopt;
    return store_->state().query.mode;
}

void KavrelloCommandPaletteStoreAdapter::setOnPureDismiss(std::function<void()> onPureDismiss)
{
    if (store_)
        store_->setOnPureDismiss(std::move(onPureDismiss));
}

void KavrelloCommandPaletteStoreAdapter::setShouldClaimFieldFocus(bool claim)
{
    if (store_)
        store_->setShouldClaimFieldFocus(claim);
}

} // namespace Kavrello
