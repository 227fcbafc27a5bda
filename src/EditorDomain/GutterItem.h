#pragma once

#include "EditorDomain/EditorDiagnostic.h"
#include "EditorDomain/EditorGutterLane.h"

#include <optional>
#include <variant>

namespace EditorDomain {

// One mark the editor views draw in a gutter row.
struct GutterItem {
    // Named colours a theme resolves.
    enum class ColorName {
        error,
        warning,
        info,
        breakpoint,
        gitAddition,
        gitDeletion,
        gitModification,
        accent,
        secondary,
    };

    struct FilledCircle {
        ColorName color;
        bool operator==(const FilledCircle&) const = default;
    };
    struct Icon {
        QString name;
        std::optional<ColorName> color;
        bool operator==(const Icon&) const = default;
    };
    struct FoldIndicator {
        bool isFolded = false;
        bool operator==(const FoldIndicator&) const = default;
    };
    struct TextBadge {
        QString text;
        std::optional<ColorName> color;
        bool operator==(const TextBadge&) const = default;
    };
    // Meaning agreed between a producer and a view.
    struct Custom {
        QString value;
        bool operator==(const Custom&) const = default;
    };
    using Kind = std::variant<FilledCircle, Icon, FoldIndicator, TextBadge, Custom>;

    QString id;
    qint64 line = 1;
    EditorGutterLane lane = EditorGutterLane::glyphMargin;
    Kind kind;
    qint64 priority = 0; // the producer's order among items of one line
    std::optional<QString> tooltip;

    GutterItem() = default;
    // Raises the line to 1.
    GutterItem(QString id, qint64 line, EditorGutterLane lane, Kind kind, qint64 priority, std::optional<QString> tooltip)
        : id(std::move(id)), line(std::max<qint64>(1, line)), lane(lane), kind(std::move(kind)), priority(priority), tooltip(std::move(tooltip))
    {
    }

    bool operator==(const GutterItem&) const = default;
};

template <>
struct EnumRawValues<GutterItem::ColorName> {
    static constexpr const char* typeName = "GutterItem.ColorName";
    static constexpr std::array values {
        QLatin1String("error"),
        QLatin1String("warning"),
        QLatin1String("info"),
        QLatin1String("breakpoint"),
        QLatin1String("gitAddition"),
        QLatin1String("gitDeletion"),
        QLatin1String("gitModification"),
        QLatin1String("accent"),
        QLatin1String("secondary"),
    };
};

// The colour diagnostic items take; hints share the info colour.
GutterItem::ColorName gutterColor(EditorDiagnostic::Severity severity);

// What the user did in the gutter; lines from 1.
struct EditorGutterInteraction {
    struct ToggleBreakpoint {
        qint64 line;
    };
    struct ToggleFold {
        qint64 line;
    };
    struct ShowDiagnostics {
        qint64 line;
    };
    struct ShowContextMenu {
        qint64 line;
        EditorGutterLane lane;
    };

    std::variant<ToggleBreakpoint, ToggleFold, ShowDiagnostics, ShowContextMenu> value;
};

} // namespace EditorDomain
