#pragma once

#include <QColor>
#include <QString>

namespace EditorWorkbench {

// The glyph before a tab's title: a system symbol's name and its tint, chosen by the title's
// last extension (lower-cased).
struct EditorFileTypeIcon {
    enum class Tint { systemOrange, systemGreen, secondary, fixed };
    QString symbolName;
    Tint tint = Tint::secondary;
    QColor color; // the sRGB colour of a fixed tint

    bool operator==(const EditorFileTypeIcon&) const = default;

    static EditorFileTypeIcon forTitle(const QString& title);
    // The colour to draw with, in the given text colour for the secondary tint.
    QColor resolvedColor(const QColor& secondaryText) const;
};

} // namespace EditorWorkbench
