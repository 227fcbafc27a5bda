#pragma once

#include "EditorEngine/MarkdownProjection.h"

namespace EditorEngine {

// Writes edits made on the Markdown projection back into the source. Each answers the whole new
// source, or none when the edit cannot be applied, leaving the caller's text alone.
namespace MarkdownSourceEditor {

// One cell of a table or database block changed: the table is rewritten in normalised form.
std::optional<QString> replacingCell(const QString& source, const MarkdownBlock& block, const MarkdownTableCellCoordinate& coordinate,
    const QString& text);
// The block's source replaced, keeping its final line break. None when the source no longer
// holds that block at its range (the text changed since it was parsed).
std::optional<QString> replacingBlock(const MarkdownBlock& block, const QString& source, const QString& replacement);

} // namespace MarkdownSourceEditor

} // namespace EditorEngine
