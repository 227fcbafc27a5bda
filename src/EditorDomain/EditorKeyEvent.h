#pragma once

#include <QSet>
#include <QString>

namespace EditorDomain {

// A key press independent of the window system: the key's name or character and the modifier
// keys held.
struct EditorKeyEvent {
    QString key;
    QSet<QString> modifiers;

    bool operator==(const EditorKeyEvent&) const = default;
};

} // namespace EditorDomain
