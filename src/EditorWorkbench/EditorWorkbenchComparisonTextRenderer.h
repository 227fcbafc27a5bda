#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

#include <QString>

namespace EditorWorkbench {

// A comparison as plain text: each hunk's header, then its lines marked "+", "-" or " "
// (metadata lines unmarked), joined by line breaks without a final one.
namespace EditorWorkbenchComparisonTextRenderer {
QString text(const EditorDomain::EditorComparisonDocument& document);
}

} // namespace EditorWorkbench
