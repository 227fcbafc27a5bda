#include "EditorEngine/TextRope.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace EditorEngine {

namespace {

using Node = TextRope::Node;
using NodePtr = TextRope::NodePtr;

constexpr char16_t LF = u'\n';
constexpr char16_t CR = u'\r';

bool isHigh(char16_t u) { return (u & 0xFC00) == 0xD800; }
bool isLow(char16_t u) { return (u & 0xFC00) == 0xDC00; }

// A chunk boundary may not split a CR LF pair or a surrogate pair.
bool badCut(char16_t before, char16_t after)
{
    return (before == CR && after == LF) || (isHigh(before) && isLow(after));
}

qint64 utf8Units(const char16_t* p, std::size_t n, std::size_t i)
{
    const char16_t u = p[i];
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (isHigh(u))
        return (i + 1 < n && isLow(p[i + 1])) ? 4 : 3;
    if (isLow(u))
        return (i > 0 && isHigh(p[i - 1])) ? 0 : 3;
    return 3;
}

// A line break ending just after unit i, if unit i starts one: an LF that follows a CR belongs
// to that CR's break.
void noteBreak(const char16_t* p, std::size_t n, std::size_t i, std::vector<std::uint16_t>& breakEnds)
{
    if (p[i] == LF) {
        if (i == 0 || p[i - 1] != CR)
            breakEnds.push_back(static_cast<std::uint16_t>(i + 1));
    } else if (i + 1 < n && p[i + 1] == LF) {
        breakEnds.push_back(static_cast<std::uint16_t>(i + 2));
    } else {
        breakEnds.push_back(static_cast<std::uint16_t>(i + 1));
    }
}

// Finds the line breaks and the UTF-8 size of a chunk in one pass. Blocks of eight units are
// compared at once: ASCII blocks count eight bytes, and only the units that are a CR or an LF
// (a few in a line of source code) are looked at one by one.
void analyse(const char16_t* p, std::size_t n, std::vector<std::uint16_t>& breakEnds, qint64& utf8)
{
    utf8 = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(static_cast<short>(LF));
    const __m128i cr = _mm_set1_epi16(static_cast<short>(CR));
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Two mask bits a unit: the low one of each pair is taken.
        unsigned breaks = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr)))) & 0x5555u;
        const int ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero));
        if (ascii == 0xFFFF) {
            utf8 += 8;
        } else {
            for (std::size_t j = i; j < i + 8; ++j)
                utf8 += utf8Units(p, n, j);
        }
        for (; breaks; breaks &= breaks - 1)
            noteBreak(p, n, i + static_cast<std::size_t>(std::countr_zero(breaks)) / 2, breakEnds);
    }
#endif
    for (; i < n; ++i) {
        utf8 += utf8Units(p, n, i);
        if (p[i] == LF || p[i] == CR)
            noteBreak(p, n, i, breakEnds);
    }
}

// Fills a chunk's summary and line breaks from its units.
void summarise(Node& node, std::u16string_view units)
{
    // The break ends are gathered in a scratch list so the chunk's own list is allocated once, at
    // its size.
    thread_local std::vector<std::uint16_t> scratch;
    scratch.clear();
    analyse(units.data(), units.size(), scratch, node.summary.utf8);
    node.breakEnds.assign(scratch.begin(), scratch.end());
    node.summary.units = static_cast<qint64>(units.size());
    node.summary.breaks = static_cast<qint64>(node.breakEnds.size());
}

NodePtr makeChunk(std::vector<char16_t> units)
{
    auto node = std::make_shared<Node>();
    node->ownUnits = std::move(units);
    summarise(*node, node->text());
    return node;
}

NodePtr makeChunk(const char16_t* p, std::size_t n)
{
    return makeChunk(std::vector<char16_t>(p, p + n));
}

int height(const NodePtr& n) { return n ? n->height : -1; }

NodePtr makeNode(NodePtr l, NodePtr r)
{
    auto node = std::make_shared<Node>();
    node->height = std::max(l->height, r->height) + 1;
    node->summary.units = l->summary.units + r->summary.units;
    node->summary.breaks = l->summary.breaks + r->summary.breaks;
    node->summary.utf8 = l->summary.utf8 + r->summary.utf8;
    node->left = std::move(l);
    node->right = std::move(r);
    return node;
}

// Joins two AVL trees whose heights differ by at most two.
NodePtr balance(const NodePtr& l, const NodePtr& r)
{
    const int hl = l->height;
    const int hr = r->height;
    if (hl > hr + 1) {
        if (height(l->left) >= height(l->right))
            return makeNode(l->left, makeNode(l->right, r));
        const NodePtr& lr = l->right;
        return makeNode(makeNode(l->left, lr->left), makeNode(lr->right, r));
    }
    if (hr > hl + 1) {
        if (height(r->right) >= height(r->left))
            return makeNode(makeNode(l, r->left), r->right);
        const NodePtr& rl = r->left;
        return makeNode(makeNode(l, rl->left), makeNode(rl->right, r->right));
    }
    return makeNode(l, r);
}

NodePtr join(const NodePtr& a, const NodePtr& b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->height > b->height + 1)
        return balance(a->left, join(a->right, b));
    if (b->height > a->height + 1)
        return balance(join(a, b->left), b->right);
    return makeNode(a, b);
}

// Splits at an offset that is a chunk boundary.
std::pair<NodePtr, NodePtr> split(const NodePtr& node, qint64 offset)
{
    if (!node || offset <= 0)
        return { nullptr, node };
    if (offset >= node->summary.units || node->isChunk())
        return { node, nullptr };
    const qint64 leftUnits = node->left->summary.units;
    if (offset == leftUnits)
        return { node->left, node->right };
    if (offset < leftUnits) {
        auto [a, b] = split(node->left, offset);
        return { a, join(b, node->right) };
    }
    auto [a, b] = split(node->right, offset - leftUnits);
    return { join(node->left, a), b };
}

NodePtr buildBalanced(const std::vector<NodePtr>& chunks, std::size_t lo, std::size_t hi)
{
    if (lo >= hi)
        return nullptr;
    if (hi - lo == 1)
        return chunks[lo];
    const std::size_t mid = lo + (hi - lo) / 2;
    return makeNode(buildBalanced(chunks, lo, mid), buildBalanced(chunks, mid, hi));
}

// Cuts text into chunks of at most kMaxChunk units and, when there is more than one, at least
// half that, never at a bad boundary.
void chunkInto(const char16_t* p, std::size_t n, std::vector<NodePtr>& out)
{
    const auto maxChunk = static_cast<std::size_t>(TextRope::kMaxChunk);
    if (n == 0)
        return;
    if (n <= maxChunk) {
        out.push_back(makeChunk(p, n));
        return;
    }
    const std::size_t pieces = (n + maxChunk - 1) / maxChunk;
    std::size_t start = 0;
    for (std::size_t k = 1; k <= pieces; ++k) {
        std::size_t cut = k == pieces ? n : (n * k) / pieces;
        if (cut < n && cut > start + 1 && badCut(p[cut - 1], p[cut]))
            --cut;
        if (cut <= start)
            continue;
        out.push_back(makeChunk(p + start, cut - start));
        start = cut;
    }
}

std::pair<const Node*, qint64> findChunk(const Node* node, qint64 offset)
{
    qint64 base = 0;
    while (!node->isChunk()) {
        const qint64 leftUnits = node->left->summary.units;
        if (offset < base + leftUnits) {
            node = node->left.get();
        } else {
            base += leftUnits;
            node = node->right.get();
        }
    }
    return { node, base };
}

NodePtr replaceChunkAt(const NodePtr& node, qint64 offset, NodePtr chunk)
{
    if (node->isChunk())
        return chunk;
    const qint64 leftUnits = node->left->summary.units;
    if (offset < leftUnits)
        return makeNode(replaceChunkAt(node->left, offset, std::move(chunk)), node->right);
    return makeNode(node->left, replaceChunkAt(node->right, offset - leftUnits, std::move(chunk)));
}

qint64 footprintOf(const Node* node)
{
    if (!node)
        return 0;
    // The shared pointer's control block sits beside the node (make_shared).
    qint64 bytes = static_cast<qint64>(sizeof(Node)) + 16;
    bytes += static_cast<qint64>((node->store ? node->storedUnits.size() : node->ownUnits.capacity()) * sizeof(char16_t));
    bytes += static_cast<qint64>(node->breakEnds.capacity() * sizeof(std::uint16_t));
    return bytes + footprintOf(node->left.get()) + footprintOf(node->right.get());
}

} // namespace

TextRope::TextRope(std::u16string_view text)
{
    std::vector<NodePtr> chunks;
    chunkInto(text.data(), text.size(), chunks);
    root_ = buildBalanced(chunks, 0, chunks.size());
}

void TextRope::Builder::flushFull(bool all)
{
    const auto maxChunk = static_cast<std::size_t>(kMaxChunk);
    if (all) {
        chunkInto(pending_.data(), pending_.size(), leaves_);
        pending_.clear();
        return;
    }
    std::size_t start = 0;
    // Keeps one unit past every cut so the cut can be checked, and a tail for the next append.
    while (pending_.size() - start > 2 * maxChunk) {
        std::size_t cut = start + maxChunk;
        if (badCut(pending_[cut - 1], pending_[cut]))
            --cut;
        leaves_.push_back(makeChunk(pending_.data() + start, cut - start));
        start = cut;
    }
    if (start > 0)
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
}

void TextRope::Builder::append(std::u16string_view piece)
{
    pending_.insert(pending_.end(), piece.begin(), piece.end());
    if (pending_.size() > static_cast<std::size_t>(4 * kMaxChunk))
        flushFull(false);
}

void TextRope::Builder::appendChunk(std::vector<char16_t> units)
{
    if (!units.empty())
        leaves_.push_back(makeChunk(std::move(units)));
}

void TextRope::Builder::appendStoredChunk(std::u16string_view decoded, std::u16string_view stored, std::shared_ptr<const TextChunkStore> store)
{
    if (stored.empty())
        return;
    auto node = std::make_shared<Node>();
    node->storedUnits = stored;
    node->store = std::move(store);
    summarise(*node, decoded);
    leaves_.push_back(std::move(node));
}

TextRope TextRope::Builder::finish()
{
    flushFull(true);
    TextRope rope(buildBalanced(leaves_, 0, leaves_.size()));
    leaves_.clear();
    return rope;
}

TextRope TextRope::followedBy(const TextRope& other) const
{
    return TextRope(join(root_, other.root_));
}

qint64 TextRope::length() const
{
    return root_ ? root_->summary.units : 0;
}

qint64 TextRope::breakCount() const
{
    return root_ ? root_->summary.breaks : 0;
}

qint64 TextRope::utf8Length() const
{
    return root_ ? root_->summary.utf8 : 0;
}

char16_t TextRope::unitAt(qint64 offset) const
{
    if (!root_ || offset < 0 || offset >= root_->summary.units)
        return 0;
    auto [chunk, base] = findChunk(root_.get(), offset);
    return chunk->text()[static_cast<std::size_t>(offset - base)];
}

qint64 TextRope::breaksEndingAtOrBefore(qint64 offset) const
{
    const Node* node = root_.get();
    if (!node)
        return 0;
    qint64 count = 0;
    qint64 base = 0;
    while (!node->isChunk()) {
        const Node* left = node->left.get();
        if (offset >= base + left->summary.units) {
            count += left->summary.breaks;
            base += left->summary.units;
            node = node->right.get();
        } else {
            node = left;
        }
    }
    const qint64 local = offset - base;
    if (local < 0)
        return count;
    const auto& ends = node->breakEnds;
    const auto bound = local > 0xFFFF ? ends.end() : std::upper_bound(ends.begin(), ends.end(), static_cast<std::uint16_t>(local));
    return count + static_cast<qint64>(bound - ends.begin());
}

qint64 TextRope::breakEnd(qint64 k) const
{
    const Node* node = root_.get();
    if (!node || k <= 0)
        return 0;
    if (k > node->summary.breaks)
        return node->summary.units;
    qint64 base = 0;
    while (!node->isChunk()) {
        const Node* left = node->left.get();
        if (k <= left->summary.breaks) {
            node = left;
        } else {
            k -= left->summary.breaks;
            base += left->summary.units;
            node = node->right.get();
        }
    }
    return base + node->breakEnds[static_cast<std::size_t>(k - 1)];
}

bool TextRope::chunkVisitor(const Node* node, qint64 base, qint64 from, qint64 to, void* context,
    bool (*visit)(void*, std::u16string_view, qint64)) const
{
    const qint64 end = base + node->summary.units;
    if (end <= from || base >= to)
        return true;
    if (node->isChunk()) {
        const qint64 s = std::max(from, base) - base;
        const qint64 e = std::min(to, end) - base;
        return visit(context, node->text().substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)), base + s);
    }
    if (!chunkVisitor(node->left.get(), base, from, to, context, visit))
        return false;
    return chunkVisitor(node->right.get(), base + node->left->summary.units, from, to, context, visit);
}

void TextRope::copy(qint64 from, qint64 count, char16_t* dst) const
{
    forEachChunk(from, from + count, [&](std::u16string_view chunk, qint64) {
        std::memcpy(dst, chunk.data(), chunk.size() * sizeof(char16_t));
        dst += chunk.size();
        return true;
    });
}

TextRope TextRope::replaced(qint64 location, qint64 count, std::u16string_view text) const
{
    const qint64 total = length();
    if (total == 0)
        return TextRope(text);
    if (count == 0 && text.empty())
        return *this;

    // The chunk holding the unit before the edit and the one holding the unit after it: their
    // outer boundaries keep their neighbours, so no boundary can become a bad one.
    auto [first, regionStart] = findChunk(root_.get(), std::max<qint64>(location - 1, 0));
    const qint64 after = location + count;
    auto [last, lastStart] = findChunk(root_.get(), std::min(after, total - 1));
    qint64 regionEnd = lastStart + last->summary.units;

    std::vector<char16_t> middle;
    middle.reserve(static_cast<std::size_t>(location - regionStart) + text.size() + static_cast<std::size_t>(std::max<qint64>(regionEnd - after, 0)));
    middle.insert(middle.end(), first->text().begin(), first->text().begin() + (location - regionStart));
    middle.insert(middle.end(), text.begin(), text.end());
    if (after < regionEnd)
        middle.insert(middle.end(), last->text().begin() + (after - lastStart), last->text().end());

    const bool singleChunk = first == last;
    bool merged = false;
    if (static_cast<qint64>(middle.size()) < kMinChunk) {
        // Small pieces are merged into a neighbour so chunks stay large.
        if (regionEnd < total) {
            auto [next, nextStart] = findChunk(root_.get(), regionEnd);
            middle.insert(middle.end(), next->text().begin(), next->text().end());
            regionEnd = nextStart + next->summary.units;
            merged = true;
        } else if (regionStart > 0) {
            auto [previous, previousStart] = findChunk(root_.get(), regionStart - 1);
            middle.insert(middle.begin(), previous->text().begin(), previous->text().end());
            regionStart = previousStart;
            merged = true;
        }
    }

    if (singleChunk && !merged && !middle.empty() && static_cast<qint64>(middle.size()) <= kMaxChunk)
        return TextRope(replaceChunkAt(root_, regionStart, makeChunk(middle.data(), middle.size())));

    std::vector<NodePtr> chunks;
    chunkInto(middle.data(), middle.size(), chunks);
    auto [left, rest] = split(root_, regionStart);
    auto [removed, right] = split(rest, regionEnd - regionStart);
    (void)removed;
    return TextRope(join(join(left, buildBalanced(chunks, 0, chunks.size())), right));
}

namespace {

// Walks a tree's chunks in order and can step over a whole subtree unread.
class ChunkCursor {
public:
    explicit ChunkCursor(const Node* root)
    {
        if (root)
            pending_.push_back(root);
    }
    // The unread rest of the chunk at hand; empty between subtrees.
    std::u16string_view view;
    // The subtree the cursor stands before, when it stands between subtrees.
    const Node* next() const { return view.empty() && !pending_.empty() ? pending_.back() : nullptr; }
    void skip() { pending_.pop_back(); }
    // Into the next subtree: its two halves, or a chunk's text.
    void open()
    {
        const Node* node = pending_.back();
        pending_.pop_back();
        if (node->isChunk()) {
            view = node->text();
        } else {
            pending_.push_back(node->right.get());
            pending_.push_back(node->left.get());
        }
    }

private:
    std::vector<const Node*> pending_;
};

} // namespace

bool TextRope::contentEquals(const TextRope& other) const
{
    if (root_ == other.root_)
        return true;
    if (length() != other.length() || breakCount() != other.breakCount() || utf8Length() != other.utf8Length())
        return false;
    // Both trees side by side: a subtree both hold at the same offset is equal unread, so a text
    // edited and changed back compares in the time of its edits, not of its length.
    ChunkCursor a(root_.get());
    ChunkCursor b(other.root_.get());
    for (;;) {
        if (a.view.empty() && b.view.empty()) {
            const Node* x = a.next();
            const Node* y = b.next();
            if (!x && !y)
                return true;
            if (x == y) {
                a.skip();
                b.skip();
            } else if (x && (!y || x->summary.units >= y->summary.units)) {
                // The larger side opens first: a shared subtree is met at its own size.
                a.open();
            } else {
                b.open();
            }
            continue;
        }
        if (a.view.empty() || b.view.empty()) {
            ChunkCursor& empty = a.view.empty() ? a : b;
            if (!empty.next())
                return false;
            empty.open();
            continue;
        }
        const std::size_t n = std::min(a.view.size(), b.view.size());
        if (a.view.data() != b.view.data() && std::memcmp(a.view.data(), b.view.data(), n * sizeof(char16_t)) != 0)
            return false;
        a.view.remove_prefix(n);
        b.view.remove_prefix(n);
    }
}

qint64 TextRope::footprint() const
{
    return footprintOf(root_.get());
}

} // namespace EditorEngine
