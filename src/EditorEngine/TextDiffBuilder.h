#pragma once

#include "EditorEngine/TextBuffer.h"

#include <optional>

namespace EditorEngine {

// The single replacement that turns one text into another: the common prefix and suffix (in
// UTF-16 units) left out, so only the changed span is applied and recorded.
struct TextDiff {
    Utf16Range range; // in the old text
    QString replacement;

    bool operator==(const TextDiff&) const = default;
};

namespace TextDiffBuilder {

// None when the texts are equal, canonically equivalent ones included.
std::optional<TextDiff> diff(QStringView oldText, QStringView newText);
// The same against a snapshot, comparing its stored chunks without building its whole string.
std::optional<TextDiff> diff(const TextBuffer& oldText, QStringView newText);
// The replacement as a line and column edit of the old snapshot.
std::optional<TextEdit> edit(const TextBuffer& oldText, QStringView newText);

} // namespace TextDiffBuilder

} // namespace EditorEngine
