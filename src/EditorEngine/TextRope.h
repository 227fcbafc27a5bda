#pragma once

#include "EditorEngine/TextChunkStore.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace EditorEngine {

// The storage behind text snapshots: a persistent, height-balanced tree of UTF-16 chunks. Nodes
// never change once built, so snapshots share them freely across threads; an edit builds new
// nodes along the paths it touches and shares the rest. Each node counts its units, line breaks
// (LF, CR, CR LF once) and UTF-8 bytes, so offsets, lines and sizes are found in O(log n).
//
// Chunk boundaries never fall between a CR and an LF nor inside a surrogate pair, so every line
// break and every scalar lies within one chunk.
class TextRope {
public:
    struct Summary {
        qint64 units = 0;
        qint64 breaks = 0;
        qint64 utf8 = 0;
    };

    struct Node;
    using NodePtr = std::shared_ptr<const Node>;

    TextRope() = default;
    explicit TextRope(std::u16string_view text);

    // Appends text to a rope being built from consecutive pieces (a decoder's output); pieces may
    // split CR LF pairs and surrogate pairs anywhere.
    class Builder {
    public:
        void append(std::u16string_view piece);
        // Adds a whole chunk of at most kMaxChunk units, taking its storage: it must not end
        // inside a CR LF pair or a surrogate pair with what follows. Not to be mixed with append.
        void appendChunk(std::vector<char16_t> units);
        // The same for units kept in a store: `decoded` is a copy of them that is read for the
        // chunk's line breaks, so that building it does not touch the store's pages.
        void appendStoredChunk(std::u16string_view decoded, std::u16string_view stored, std::shared_ptr<const TextChunkStore> store);
        TextRope finish();

    private:
        void flushFull(bool all);
        std::vector<char16_t> pending_;
        std::vector<NodePtr> leaves_;
    };

    qint64 length() const;
    qint64 breakCount() const;
    qint64 utf8Length() const;
    bool isEmpty() const { return !root_; }

    char16_t unitAt(qint64 offset) const; // offset in 0..<length
    // Number of line breaks that end at or before the offset.
    qint64 breaksEndingAtOrBefore(qint64 offset) const;
    // The offset just after the k-th line break, k from 1.
    qint64 breakEnd(qint64 k) const;

    // Copies units [from, from + count) to dst.
    void copy(qint64 from, qint64 count, char16_t* dst) const;

    // Calls f(chunk, chunkStart) for the pieces covering [from, to), in order; f returns false to stop.
    template <typename F>
    void forEachChunk(qint64 from, qint64 to, F&& f) const;

    // Replaces [location, location + count) by text (bounds already clamped).
    TextRope replaced(qint64 location, qint64 count, std::u16string_view text) const;
    // This rope followed by another, sharing both; the seam must not fall between a CR and an LF
    // nor inside a surrogate pair.
    TextRope followedBy(const TextRope& other) const;

    bool sameTree(const TextRope& other) const { return root_ == other.root_; }
    bool contentEquals(const TextRope& other) const;

    // Bytes held by the tree's nodes and chunks, for measurement.
    qint64 footprint() const;

    // Largest chunk; tests reach boundary cases with small texts through it.
    static constexpr qint64 kMaxChunk = 4096;
    static constexpr qint64 kMinChunk = 1024;

private:
    explicit TextRope(NodePtr root) : root_(std::move(root)) { }
    bool chunkVisitor(const Node* node, qint64 base, qint64 from, qint64 to, void* context,
        bool (*visit)(void*, std::u16string_view, qint64)) const;

    NodePtr root_;
};

struct TextRope::Node {
    Summary summary;
    int height = 0; // 0 for a chunk
    NodePtr left;
    NodePtr right;
    std::vector<char16_t> ownUnits;       // chunk units on the heap, or
    std::u16string_view storedUnits;      // in a store this chunk keeps alive
    std::shared_ptr<const TextChunkStore> store;

    std::u16string_view text() const { return store ? storedUnits : std::u16string_view(ownUnits.data(), ownUnits.size()); }
    std::vector<std::uint16_t> breakEnds; // chunk-local offsets just after each line break

    bool isChunk() const { return height == 0; }
};

template <typename F>
void TextRope::forEachChunk(qint64 from, qint64 to, F&& f) const
{
    if (!root_ || from >= to)
        return;
    chunkVisitor(root_.get(), 0, from, to, &f, [](void* context, std::u16string_view chunk, qint64 start) {
        return (*static_cast<F*>(context))(chunk, start);
    });
}

} // namespace EditorEngine
