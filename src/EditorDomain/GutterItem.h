/*
 * Describes what the editor's gutter shows and what a user can do in it. A producer fills in an
 * item with a place (line and lane), an order and one of several looks held in a variant; colours
 * are given by name, so an item holds no actual colour value. Clicks and the like travel the other
 * way as an interaction, again a variant, whose alternative tells what was asked for and on which
 * line.
 */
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
        // error is the first enumerator and so has the value 0, which is what a value-initialised
        // circle gets.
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

    // Part of the comparison below, as are the tooltip and priority: two items that look the same
    // but differ in id are not equal.
    QString id;
    qint64 line = 1;
    EditorGutterLane lane = EditorGutterLane::glyphMargin;
    Kind kind;
    qint64 priority = 0; // the producer's order among items of one line
    std::optional<QString> tooltip;

    // Needed because the constructor below suppresses the implicit one. The kind then starts as
    // the variant's first alternative, a filled circle in the error colour, so reordering Kind or
    // ColorName changes what an empty item is.
    GutterItem() = default;
    // Raises the line to 1.
    GutterItem(QString id, qint64 line, EditorGutterLane lane, Kind kind, qint64 priority, std::optional<QString> tooltip)
        : id(std::move(id)), line(std::max<qint64>(1, line)), lane(lane), kind(std::move(kind)), priority(priority), tooltip(std::move(tooltip))
    {
    }

    bool operator==(const GutterItem&) const = default;
};

} // namespace EditorDomain

// The text names of the colours, kept in step with the enum by hand. It stands outside
// EditorDomain because it specialises a template of DomainCoding.
template <>
struct DomainCoding::RawValues<EditorDomain::GutterItem::ColorName> {
    static constexpr std::string_view typeName = "GutterItem.ColorName";
    static constexpr std::array cases {
        std::pair { EditorDomain::GutterItem::ColorName::error, std::string_view("error") },
        std::pair { EditorDomain::GutterItem::ColorName::warning, std::string_view("warning") },
        std::pair { EditorDomain::GutterItem::ColorName::info, std::string_view("info") },
        std::pair { EditorDomain::GutterItem::ColorName::breakpoint, std::string_view("breakpoint") },
        std::pair { EditorDomain::GutterItem::ColorName::gitAddition, std::string_view("gitAddition") },
        std::pair { EditorDomain::GutterItem::ColorName::gitDeletion, std::string_view("gitDeletion") },
        std::pair { EditorDomain::GutterItem::ColorName::gitModification, std::string_view("gitModification") },
        std::pair { EditorDomain::GutterItem::ColorName::accent, std::string_view("accent") },
        std::pair { EditorDomain::GutterItem::ColorName::secondary, std::string_view("secondary") },
    };
};

namespace EditorDomain {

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
    // The one interaction that also carries the lane, so the receiver can tell which part of the
    // line's gutter the menu was asked for.
    struct ShowContextMenu {
        qint64 line;
        EditorGutterLane lane;
    };

    // Exactly one action at a time; receivers tell them apart by type, which is why three structs
    // with the same single field are kept separate.
    std::variant<ToggleBreakpoint, ToggleFold, ShowDiagnostics, ShowContextMenu> value;
};

} // namespace EditorDomain
