/*
 * Decides whether a text exceeds the size limits, and keeps the last buffer built so that repeated
 * requests for one revision do not rebuild it.
 */
#include "EditorEngine/EditorLargeFilePolicy.h"
#include "EditorEngine/EditorTextBufferCache.h"
#include "EditorEngine/TextMeasures.h"


namespace EditorEngine {


EditorLargeFilePolicy::EditorLargeFilePolicy(qint64 bytes, qint64 lines, qint64 context)
    : byteThreshold(std::max<qint64>(bytes, 1)), lineThreshold(std::max<qint64>(lines, 1)), visibleContextLines(std::max<qint64>(context, 0))
{
}

bool EditorLargeFilePolicy::exceedsLimits(const QString& text, const std::optional<TextBuffer>& buffer) const
{
    // Without a buffer, a temporary one is built just to count lines.
    const qint64 lines = buffer ? buffer->lineCount() : TextBuffer(text).lineCount();
    return exceedsLimits(utf8Length(text), lines);
}

TextBuffer EditorTextBufferCache::buffer(const QString& text, qint64 revision)
{
    // Only the revision is compared, not the text, so callers must pass a new revision or
    // invalidate when the text changes.
    if (cachedRevision == revision && cachedBuffer)
        return *cachedBuffer;
    cachedBuffer = TextBuffer(text);
    cachedRevision = revision;
    return *cachedBuffer;
}

void EditorTextBufferCache::invalidate()
{
    cachedRevision.reset();
    cachedBuffer.reset();
}

} // namespace EditorEngine
