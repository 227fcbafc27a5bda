#pragma once

#include "EditorEngine/TextBuffer.h"

#include <optional>

namespace EditorEngine {

// One snapshot kept for the latest revision of a text, so asking again for that revision does
// not index the text again. The revision alone decides: the text is not compared.
struct EditorTextBufferCache {
    std::optional<qint64> cachedRevision;
    std::optional<TextBuffer> cachedBuffer;

    TextBuffer buffer(const QString& text, qint64 revision);
    void invalidate();
};

} // namespace EditorEngine
