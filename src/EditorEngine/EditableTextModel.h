#pragma once

#include "EditorEngine/TextBuffer.h"

#include <QString>

#include <optional>

namespace EditorEngine {

// The text a code view shows and edits in place, with per-line revisions the view compares to
// see which lines to redraw. Offsets count UTF-16 units; lines and columns are 1-based; every
// argument is clamped.
class EditableTextModel {
public:
    virtual ~EditableTextModel() = default;

    virtual qint64 length() const = 0;
    virtual qint64 lineCount() const = 0;
    virtual QString text() const = 0;
    virtual QString lineText(qint64 line) const = 0;
    virtual qint64 lineContentLength(qint64 line) const = 0;
    virtual LineInfo lineInfo(qint64 line) const = 0;
    // Changes whenever the line may have changed.
    virtual qint64 lineRevision(qint64 line) const = 0;
    virtual EditorPosition position(qint64 offset) const = 0;
    virtual qint64 offset(qint64 line, qint64 column) const = 0;
    virtual qint64 clampedOffset(qint64 offset) const = 0;
    // The unit at an offset; none outside 0..<length.
    virtual std::optional<char16_t> character(qint64 offset) const = 0;
    virtual QString substring(qint64 location, qint64 length) const = 0;
    // A snapshot for background work.
    virtual TextBuffer makeTextBuffer() const = 0;
    virtual TextChange replaceCharacters(qint64 location, qint64 length, const QString& replacement) = 0;
};

} // namespace EditorEngine
