#pragma once

#include "EditorDomain/EditorAnnotation.h"
#include "EditorDomain/EditorDocumentDescriptor.h"

#include <QFuture>

#include <vector>

namespace EditorDomain {

// What a contributor is given: the document and its text at the time of the call.
struct EditorAnnotationContext {
    EditorDocumentDescriptor document;
    QString text;
};

// A source of annotations (the git integration's changed lines, for one). The context is passed
// by value, so a contributor works on the text as it was when it was asked.
class EditorAnnotationContributor {
public:
    virtual ~EditorAnnotationContributor() = default;
    // The annotations for that document and text, in the contributor's order.
    virtual QFuture<std::vector<EditorAnnotation>> annotations(EditorAnnotationContext context) = 0;
};

} // namespace EditorDomain
