/*
 * Answers the key bindings' questions from the window's store and turns their requests into
 * commands for its dispatcher. Once the store is gone, queries return null, false or nullopt and
 * requests do nothing.
 */
#include "Kavrello/KavrelloStoreKeyAdapter.h"

#include "Kavrello/Store/KavrelloStore.h"

namespace Kavrello {

KavrelloStoreKeyAdapter::KavrelloStoreKeyAdapter(KavrelloStore& store)
    : store_(&store)
{
}

KavrelloWorkspaceStoreInterface* KavrelloStoreKeyAdapter::workspaceStore()
{
    return store_ ? &store_->workspaceStore() : nullptr;
}

bool KavrelloStoreKeyAdapter::isShortcutsCheatSheetPresented() const
{
    return store_ && store_->isShortcutsCheatSheetPresented();
}

bool KavrelloStoreKeyAdapter::isFocusTargetAvailable(const KavrelloFocusTarget& target) const
{
    return store_ && store_->isFocusTargetAvailable(target);
}

void KavrelloStoreKeyAdapter::activateWorkspaceArea(const QUuid& areaID)
{
    // Activating through the dispatcher also brings focus to the area.
    if (store_)
        store_->perform(KavrelloCommand::FocusWorkspaceArea { areaID });
}

std::optional<KavrelloWorkspacePreferredFocus> KavrelloStoreKeyAdapter::restorableFocus(const QUuid& areaID) const
{
    if (!store_)
        return std::nullopt;
    const KavrelloWorkspaceArea* area = store_->workspaceStore().workspaceArea(areaID);
    // An unknown area and one without a focused pane both give nullopt; a terminal pane is the one
    // kind of focus restored from here.
    if (area == nullptr)
        return std::nullopt;
    if (area->terminalLayout.focusedPaneID)
        return KavrelloWorkspacePreferredFocus::terminalPane(*area->terminalLayout.focusedPaneID);
    return std::nullopt;
}

// The call site is ignored: each caller gets the same restore command.
void KavrelloStoreKeyAdapter::reconcileFocus(const QString&)
{
    if (store_)
        store_->perform(KavrelloCommand::RestoreFocusAfterModalDismiss {});
}

} // namespace Kavrello
