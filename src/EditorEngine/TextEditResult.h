#pragma once

#include "EditorDomain/EditorSelection.h"

#include <QString>

namespace EditorEngine {

// A whole new text and the selection to show afterwards, as the text commands return them.
struct TextEditResult {
    QString text;
    EditorDomain::EditorSelection selection;

    bool operator==(const TextEditResult&) const = default;
};

} // namespace EditorEngine
