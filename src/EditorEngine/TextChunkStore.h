#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>
#include <string_view>

namespace EditorEngine {

// Where the chunks of a large decoded text keep their units: an anonymous memory file, written
// through the kernel from the decoder's small reused buffer and read through one read-only
// shared mapping. A page of fresh process memory costs a trap on its first touch, which on a
// virtual machine can take tens of microseconds: written this way, decoding a file touches only
// that buffer, and a page of the text is first touched when something reads it (the lines on
// screen first). Written by one thread; what it handed out is immutable and readable from any.
class TextChunkStore {
public:
    // Room for `capacityUnits` units; none when the system cannot make the file or the mapping
    // (the caller keeps its units on the heap instead).
    static std::shared_ptr<TextChunkStore> make(qint64 capacityUnits);
    ~TextChunkStore();
    TextChunkStore(const TextChunkStore&) = delete;
    TextChunkStore& operator=(const TextChunkStore&) = delete;

    // Copies units to the end of the store: their place there, none when they do not fit or the
    // write fails.
    std::optional<std::u16string_view> append(std::u16string_view units);
    // No more appends: the file's descriptor is closed, the mapping stays.
    void seal();

    qint64 unitCount() const { return used_; }
    // Bytes held by every live store, for measurement.
    static qint64 liveBytes();
    // A store's mapping goes on a thread of its own after the store: waits until every store
    // destroyed so far is unmapped.
    static void waitForReleases();

private:
    TextChunkStore() = default;

    int fd_ = -1;
    char16_t* mapping_ = nullptr;
    qint64 capacity_ = 0;
    qint64 used_ = 0;
};

} // namespace EditorEngine
