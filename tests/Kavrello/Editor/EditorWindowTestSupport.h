#pragma once

// The editor beside a window's terminals: its focused group and the text view of that group's tab.
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"

#include <QWidget>

namespace Kavrello::WindowTesting {

// The visible group that is its workbench's focused one.
inline EditorWorkbench::EditorWorkbenchGroupView* focusedEditorGroup(const QWidget& window)
{
    for (auto* view : window.findChildren<EditorWorkbench::EditorWorkbenchGroupView*>()) {
        if (view->isVisible() && view->store() && view->store()->windowState().focusedGroupID == std::optional(view->groupID()))
            return view;
    }
    return nullptr;
}

inline EditorUI::EditorTextView* focusedEditorText(const QWidget& window)
{
    auto* group = focusedEditorGroup(window);
    return group && group->editor() ? group->editor()->findChild<EditorUI::EditorTextView*>() : nullptr;
}

} // namespace Kavrello::WindowTesting
