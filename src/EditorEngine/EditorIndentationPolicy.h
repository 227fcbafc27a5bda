#pragma once

#include "EditorEngine/EditableTextModel.h"
#include "EditorEngine/TextEditResult.h"

#include "EditorDomain/EditorSelection.h"

#include <optional>

namespace EditorEngine {

enum class EditorSmartEditCommand { newline, indent, outdent };

struct EditorIndentationOptions {
    QString indentUnit = QStringLiteral("    ");
    bool operator==(const EditorIndentationOptions&) const = default;
};

// A smart edit as one replacement, for a caller holding a large document: the range to replace,
// the text to put there and the caret in the new text.
struct EditorSmartEditChange {
    Utf16Range range;
    QString replacement;
    qint64 caret = 0;
    bool operator==(const EditorSmartEditChange&) const = default;
};

// Return keeps the line's indentation (one level more after an opening bracket or a colon) and
// splits an empty bracket pair over three lines; Tab indents, Shift-Tab outdents. The line break
// Return inserts is the caret line's own (else the previous line's, LF when the text has none),
// so texts keep their line endings.
struct EditorIndentationPolicy {
    EditorIndentationOptions options;

    TextEditResult apply(EditorSmartEditCommand command, const TextBuffer& buffer, const EditorDomain::EditorSelection& selection) const;
    TextEditResult newline(const TextBuffer& buffer, const EditorDomain::EditorSelection& selection) const;
    TextEditResult indent(const TextBuffer& buffer, const EditorDomain::EditorSelection& selection) const;
    TextEditResult outdent(const TextBuffer& buffer, const EditorDomain::EditorSelection& selection) const;

    // The cheap form of Return, and of Tab at a caret; none for the others. `line` is the caret
    // line's LineInfo.
    std::optional<EditorSmartEditChange> smartEditChange(
        EditorSmartEditCommand command, const EditableTextModel& text, const LineInfo& line, const EditorDomain::EditorSelection& selection) const;
    std::optional<EditorSmartEditChange> smartEditChange(
        EditorSmartEditCommand command, QStringView text, const LineInfo& line, const EditorDomain::EditorSelection& selection) const;

    bool operator==(const EditorIndentationPolicy&) const = default;
};

} // namespace EditorEngine
