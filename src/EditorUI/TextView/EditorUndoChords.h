#pragma once

#include <QKeyEvent>
#include <QKeySequence>

namespace EditorUI {

// Undo and redo as editors on Linux take them: Qt's standard chords, and Ctrl+Y for redo beside
// Ctrl+Shift+Z whatever the platform theme says.
inline bool isUndoChord(const QKeyEvent* event) { return event->matches(QKeySequence::Undo); }

inline bool isRedoChord(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Redo) || (event->key() == Qt::Key_Y && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
}

} // namespace EditorUI
