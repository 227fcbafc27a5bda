/*
 * Maps a tab title to a symbol name and a tint by looking its extension up in a fixed table. The
 * tint stays symbolic in the result, and resolvedColor turns it into a colour when drawing, since
 * the secondary one depends on the caller's text colour.
 */
#include "EditorWorkbench/Views/EditorFileTypeIcon.h"

#include <array>
#include <initializer_list>

namespace EditorWorkbench {

namespace {

// The three channels run from 0 to 1 and are read only for a fixed tint.
struct Row {
    std::initializer_list<const char*> extensions;
    const char* symbol;
    EditorFileTypeIcon::Tint tint;
    double red = 0, green = 0, blue = 0;
};

} // namespace

EditorFileTypeIcon EditorFileTypeIcon::forTitle(const QString& title)
{
    using T = Tint;
    // Extensions are written in lower case without the dot, as the lookup compares them exactly;
    // the first matching row wins.
    static const std::array rows {
        Row { { "swift" }, "swift", T::systemOrange },
        Row { { "ts", "tsx" }, "curlybraces", T::fixed, 0.18, 0.46, 0.86 },
        Row { { "js", "jsx", "mjs", "cjs" }, "curlybraces", T::fixed, 0.90, 0.74, 0.20 },
        Row { { "json" }, "curlybraces", T::secondary },
        Row { { "md", "markdown" }, "text.alignleft", T::secondary },
        Row { { "css", "scss", "sass", "less" }, "number", T::fixed, 0.20, 0.55, 0.86 },
        Row { { "html", "htm", "xml", "vue", "svelte" }, "chevron.left.forwardslash.chevron.right", T::systemOrange },
        Row { { "py" }, "chevron.left.forwardslash.chevron.right", T::fixed, 0.22, 0.49, 0.72 },
        Row { { "rs" }, "gearshape.fill", T::systemOrange },
        Row { { "go" }, "chevron.left.forwardslash.chevron.right", T::fixed, 0.00, 0.68, 0.85 },
        Row { { "sh", "bash", "zsh", "fish" }, "terminal", T::systemGreen },
        Row { { "yml", "yaml", "toml", "ini", "conf" }, "gearshape", T::secondary },
        Row { { "png", "jpg", "jpeg", "gif", "svg", "webp" }, "photo", T::fixed, 0.55, 0.45, 0.85 },
    };
    // Only the part after the last slash counts, so the dot in "a.b/Makefile" gives no extension.
    const QString name = title.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "App.test.TSX" yields "tsx", ".json" yields "json", and a name ending in a dot yields
    // nothing.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (!extension.isEmpty()) {
        for (const Row& row : rows) {
            for (const char* each : row.extensions) {
                if (extension == QLatin1StringView(each)) {
                    // Other tints carry an invalid colour, so draw with resolvedColor rather than
                    // the field.
                    const QColor color = row.tint == T::fixed ? QColor::fromRgbF(float(row.red), float(row.green), float(row.blue)) : QColor();
                    return { QString::fromLatin1(row.symbol), row.tint, color };
                }
            }
        }
    }
    return { QStringLiteral("doc.text"), T::secondary, QColor() };
}

QColor EditorFileTypeIcon::resolvedColor(const QColor& secondaryText) const
{
    switch (tint) {
    case Tint::systemOrange:
        return QColor(255, 149, 0);
    case Tint::systemGreen:
        return QColor(52, 199, 89);
    case Tint::secondary:
        return secondaryText;
    case Tint::fixed:
        return color;
    }
    // Reached only by a value outside the enumerators.
    return secondaryText;
}

} // namespace EditorWorkbench
