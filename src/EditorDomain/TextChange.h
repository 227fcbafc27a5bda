#pragma once

#include "EditorDomain/EditorRange.h"

#include <QString>

namespace EditorDomain {

// One change as it was applied, with the whole document's UTF-16 length before and after.
struct TextChange {
    EditorRange range; // in the document before the change
    QString replacedText;
    QString insertedText;
    qint64 beforeTextLength = 0;
    qint64 afterTextLength = 0;

    bool operator==(const TextChange&) const = default;
};

} // namespace EditorDomain
