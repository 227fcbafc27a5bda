#pragma once

#include "EditorEngine/Themes/EditorTheme.h"

class QAbstractScrollArea;

namespace EditorUI {

// The scroll bars of a text area in the editor's own colours: a dark theme gets dark bars, not
// the light ones of the application's palette.
void applyEditorScrollBarColors(QAbstractScrollArea& area, const EditorEngine::EditorTheme& theme);

} // namespace EditorUI
