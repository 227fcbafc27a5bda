#pragma once

#include "EditorDomain/EditorRange.h"

#include <QString>

namespace EditorDomain {

// One edit to apply: the range, in the document before the edit, becomes the replacement (empty
// to delete; an empty range inserts).
struct TextEdit {
    EditorRange range;
    QString replacement;

    bool operator==(const TextEdit&) const = default;
};

} // namespace EditorDomain
