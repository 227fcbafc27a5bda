#pragma once

#include "EditorDomain/EditorWindowState.h"

#include <QHash>
#include <QString>

#include <optional>

namespace EditorUI {

// The last view state (selection, scroll) of the editor in each diff tab of one workbench, by
// the tab's key, so a diff view built again for the tab comes back where the user left it.
// In memory only. Main thread.
class DiffViewStateStore {
public:
    std::optional<EditorDomain::EditorViewState> state(const QString& key) const;
    void setState(const EditorDomain::EditorViewState& state, const QString& key) { states_.insert(key, state); }
    void removeState(const QString& key) { states_.remove(key); }

private:
    QHash<QString, EditorDomain::EditorViewState> states_;
};

} // namespace EditorUI
