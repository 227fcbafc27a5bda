/*
 * Declares the adapter that lets key handling work against an interface instead of the store
 * itself.
 */
#pragma once

#include "Kavrello/Keys/KavrelloStoreInterface.h"

#include <QPointer>

namespace Kavrello {

class KavrelloStore;

// The key bindings' view of a window's application store.
class KavrelloStoreKeyAdapter : public KavrelloStoreInterface {
public:
    explicit KavrelloStoreKeyAdapter(KavrelloStore& store);

    KavrelloWorkspaceStoreInterface* workspaceStore() override;
    // Callers get no terminal processes through this adapter and must cope with null.
    TerminalProcessesInterface* terminalProcesses() override { return nullptr; }
    bool isShortcutsCheatSheetPresented() const override;
    bool isFocusTargetAvailable(const KavrelloFocusTarget& target) const override;
    void activateWorkspaceArea(const QUuid& areaID) override;
    std::optional<KavrelloWorkspacePreferredFocus> restorableFocus(const QUuid& areaID) const override;
    void reconcileFocus(const QString& callsite) override;

private:
    // Not owned; the QPointer turns null when the store is destroyed, and the methods test it
    // before use.
    QPointer<KavrelloStore> store_;
};

} // namespace Kavrello
