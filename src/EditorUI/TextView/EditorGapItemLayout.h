#pragma once

#include "EditorDomain/EditorWidgetRow.h"
#include "EditorDomain/HalfOpenRange.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace EditorUI {

// One item of the band drawn above a display row of a diff: a separator standing for collapsed
// unchanged lines, a hunk header, a file header, or removed lines. `top` is its offset from the
// top of its row's band.
struct EditorGapItemLayout {
    struct Separator {
        qint64 hidden = 0;
        EditorDomain::HalfOpenRange expand; // what expanding it reveals
        bool operator==(const Separator&) const = default;
    };
    using Header = EditorDomain::EditorWidgetRow::HunkHeader;
    using FileHeader = EditorDomain::EditorWidgetRow::FileHeader;
    struct Deletions {
        QStringList lines;
        bool operator==(const Deletions&) const = default;
    };
    using Kind = std::variant<Separator, Header, FileHeader, Deletions>;

    Kind kind;
    double top = 0;
    double height = 0;

    bool operator==(const EditorGapItemLayout&) const = default;
};

} // namespace EditorUI
