#pragma once

#include <QFont>
#include <QFuture>

namespace EditorUI {

// The font the editor's text is drawn in, at the current editor font size.
QFont editorFont();

// Loads the font database and resolves the editor font's fallbacks on a thread of its own, once
// per process: the first editor view then finds them ready instead of loading them on the main
// thread. Later calls return the same job. Both caches are process-wide; each thread still makes
// its own font engines.
QFuture<void> prepareEditorFont();

} // namespace EditorUI
