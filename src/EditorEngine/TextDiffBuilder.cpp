/*
 * Finds the one span in which two texts differ by trimming what they share at the front, then at
 * the back. Both diff overloads arrive at the same three numbers, the prefix length k and the ends
 * i and j of the differing spans, and finish decides from them whether the difference counts. The
 * overloads differ in how they read the old text: by index, or in chunks from a snapshot. edit
 * converts the snapshot result to line and column positions.
 */
#include "EditorEngine/TextDiffBuilder.h"

#include "Unicode/Normalization.h"

#include <algorithm>

namespace EditorEngine::TextDiffBuilder {

namespace {

bool isTrail(char16_t u) { return (u & 0xFC00) == 0xDC00; }

// Whether a text may be cut before position i without changing how it normalises.
template <typename Unit>
bool boundaryAt(Unit&& unit, qint64 i, qint64 size)
{
    if (i <= 0 || i >= size)
        return true;
    const char16_t u = unit(i);
    if (isTrail(u))
        return false;
    // A surrogate pair is joined first, because the boundary property belongs to the whole code
    // point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    char32_t c = u;
    if ((u & 0xFC00) == 0xD800 && i + 1 < size && isTrail(unit(i + 1)))
        c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(unit(i + 1)) - 0xDC00);
    return Unicode::hasNormalizationBoundaryBefore(c);
}

// Given the common prefix k and the ends i and j of the differing spans, answers none when the
// spans, widened to normalisation boundaries, are canonically equivalent.
template <typename Unit, typename Sub>
std::optional<TextDiff> finish(qint64 k, qint64 i, qint64 j, qint64 oldSize, Unit&& oldUnit, Sub&& oldSub, QStringView newText)
{
    if (k == i && k == j)
        return std::nullopt;
    // Below k both texts agree, so one start serves both; past i and j they agree again, so the
    // two ends advance together. boundaryAt answers true at 0 and at the old size, which ends both
    // walks.
    qint64 s = k;
    while (!boundaryAt(oldUnit, s, oldSize))
        --s;
    qint64 eOld = i;
    qint64 eNew = j;
    while (!boundaryAt(oldUnit, eOld, oldSize)) {
        ++eOld;
        ++eNew;
    }
    const QString oldSpan = oldSub(s, eOld - s);
    if (Unicode::canonicallyEquivalent(u16(oldSpan), u16(newText.sliced(s, eNew - s))))
        return std::nullopt;
    // The widened span served the comparison alone; the answer keeps the narrow one.
    return TextDiff { Utf16Range { k, std::max<qint64>(0, i - k) }, newText.sliced(k, std::max<qint64>(0, j - k)).toString() };
}

} // namespace

std::optional<TextDiff> diff(QStringView oldText, QStringView newText)
{
    qint64 i = oldText.size();
    qint64 j = newText.size();
    qint64 k = 0;
    const qint64 limit = std::min(i, j);
    while (k < limit && oldText[k] == newText[k])
        ++k;
    // Stopping at k keeps the suffix from overlapping the prefix: for "aa" and "aaa", k is 2, so i
    // stays 2, j stays 3, and the diff inserts one "a" at 2.
    while (k < i && k < j && oldText[i - 1] == newText[j - 1]) {
        --i;
        --j;
    }
    return finish(
        k, i, j, oldText.size(), [&](qint64 at) { return char16_t(oldText[at].unicode()); },
        [&](qint64 at, qint64 n) { return oldText.sliced(at, n).toString(); }, newText);
}

std::optional<TextDiff> diff(const TextBuffer& oldText, QStringView newText)
{
    const qint64 oldSize = oldText.utf16Length();
    qint64 i = oldSize;
    qint64 j = newText.size();
    qint64 k = 0;
    oldText.forEachChunk(0, std::min(i, j), [&](std::u16string_view chunk, qint64 start) {
        const auto* theirs = newText.utf16() + start;
        // std::mismatch gets no end for newText, so the chunks must stop at the shorter length
        // given as the range.
        const auto mismatch = std::mismatch(chunk.begin(), chunk.end(), theirs);
        k = start + (mismatch.first - chunk.begin());
        return mismatch.first == chunk.end();
    });
    // The common suffix, walked back a window of chunks at a time.
    constexpr qint64 window = 4096;
    bool differs = false;
    while (!differs && i > k && j > k) {
        // Taking at most j - k units keeps j from dropping below k inside the inner loop.
        const qint64 from = std::max(k, i - std::min(window, j - k));
        std::u16string piece;
        oldText.forEachChunk(from, i, [&](std::u16string_view chunk, qint64) {
            piece.append(chunk);
            return true;
        });
        for (qint64 p = static_cast<qint64>(piece.size()) - 1; p >= 0; --p) {
            if (piece[static_cast<std::size_t>(p)] != newText[j - 1].unicode()) {
                differs = true;
                break;
            }
            --i;
            --j;
        }
    }
    return finish(
        k, i, j, oldSize, [&](qint64 at) { return oldText.unitAt(at); }, [&](qint64 at, qint64 n) { return oldText.substring(at, n); },
        newText);
}

std::optional<TextEdit> edit(const TextBuffer& oldText, QStringView newText)
{
    const auto d = diff(oldText, newText);
    if (!d)
        return std::nullopt;
    return TextEdit { EditorRange(oldText.lineColumn(d->range.location), oldText.lineColumn(d->range.location + d->range.length)), d->replacement };
}

} // namespace EditorEngine::TextDiffBuilder
