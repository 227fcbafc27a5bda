#pragma once

#include "EditorDomain/EditorWindowState.h"

#include <QHash>
#include <QSet>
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
    void removeState(const QString& key)
    {
        states_.remove(key);
        listKeys_.remove(key);
    }
    // Whether the tab's review shows each file's diff in a list instead of one buffer.
    bool showsList(const QString& key) const { return listKeys_.contains(key); }
    void setShowsList(const QString& key, bool shows)
    {
        if (shows)
            listKeys_.insert(key);
        else
            listKeys_.remove(key);
    }

private:
    QHash<QString, EditorDomain::EditorViewState> states_;
    QSet<QString> listKeys_;
};

} // namespace EditorUI
