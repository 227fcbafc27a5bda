#include "EditorEngine/EditorLargeFilePolicy.h"
#include "EditorEngine/EditorTextBufferCache.h"


namespace EditorEngine {

namespace {

qint64 utf8Size(QStringView text)
{
    qint64 bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

} // namespace

EditorLargeFilePolicy::EditorLargeFilePolicy(qint64 bytes, qint64 lines, qint64 context)
    : byteThreshold(std::max<qint64>(bytes, 1)), lineThreshold(std::max<qint64>(lines, 1)), visibleContextLines(std::max<qint64>(context, 0))
{
}

bool EditorLargeFilePolicy::exceedsLimits(const QString& text, const std::optional<TextBuffer>& buffer) const
{
    const qint64 lines = buffer ? buffer->lineCount() : TextBuffer(text).lineCount();
    return exceedsLimits(utf8Size(text), lines);
}

TextBuffer EditorTextBufferCache::buffer(const QString& text, qint64 revision)
{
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
