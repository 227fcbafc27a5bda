#pragma once

#include "EditorDomain/EditorSelection.h"
#include "EditorDomain/Utf16Range.h"

#include <QString>

namespace EditorEngine {

// One replacement and the selection to set after it, in offsets of the text it applies to: the
// view applies it to its document as one replacement.
struct TextRangeEdit {
    EditorDomain::Utf16Range range;
    QString replacement;
    EditorDomain::EditorSelection selection;

    bool operator==(const TextRangeEdit&) const = default;
};

} // namespace EditorEngine
