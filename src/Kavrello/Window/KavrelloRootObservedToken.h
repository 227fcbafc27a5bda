#pragma once

#include "ShellDomain/ShellLayoutState.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace Kavrello {

// What a window's shell view reacts to, in one comparable value.
struct KavrelloRootObservedToken {
    ShellDomain::ShellLayoutState shellLayout;
    QList<QUuid> workspaceAreaIDs;
    std::optional<QUuid> activeWorkspaceAreaID;
    bool isEditorAreaVisible = false;
    QString storedEditorTheme;
    QString storedLineLayoutMode;

    bool operator==(const KavrelloRootObservedToken&) const = default;

    // What a change of the token asks for; each change does only what it needs.
    struct Reaction {
        enum class Focus {
            none,
            // The active workspace changed: the right panel's roots are rescheduled and focus is
            // reconciled.
            reconcile,
            // The workspaces were reordered, added or removed: roots rescheduled, map rebuilt.
            rescheduleRootsAndRebuildMap,
            // The shell layout or the editor's visibility changed: the navigation map is rebuilt.
            rebuildMap,
        };
        Focus focus = Focus::none;
        bool saveSession = false;
        bool applyEditorTheme = false;
        bool applyLineLayoutMode = false;
        bool operator==(const Reaction&) const = default;
    };

    // The reaction to `next` after `previous` (none before the first token seen).
    static Reaction reaction(const std::optional<KavrelloRootObservedToken>& previous, const KavrelloRootObservedToken& next)
    {
        Reaction result;
        const bool sameActive = (previous ? previous->activeWorkspaceAreaID : std::nullopt) == next.activeWorkspaceAreaID;
        const bool sameAreas = previous && previous->workspaceAreaIDs == next.workspaceAreaIDs;
        const bool sameLayout = previous && previous->shellLayout == next.shellLayout;
        const bool editorChanged = !previous || previous->isEditorAreaVisible != next.isEditorAreaVisible;
        if (!sameActive)
            result.focus = Reaction::Focus::reconcile;
        else if (!sameAreas)
            result.focus = Reaction::Focus::rescheduleRootsAndRebuildMap;
        else if (!sameLayout || editorChanged)
            result.focus = Reaction::Focus::rebuildMap;
        result.saveSession = !sameLayout;
        result.applyEditorTheme = !(previous && previous->storedEditorTheme == next.storedEditorTheme);
        result.applyLineLayoutMode = !(previous && previous->storedLineLayoutMode == next.storedLineLayoutMode);
        return result;
    }
};

} // namespace Kavrello
