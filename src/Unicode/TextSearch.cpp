/*
 * Finds matches by folding query and text alike into UTF-16 units and running Knuth-Morris-Pratt
 * over them. Folder pairs surrogates, decomposes, folds case and orders marks as the comparison
 * asks, then hands each unit with its text range to a sink: QueryCollector while State is built,
 * State's Matcher for the text. In the folded comparisons a complete match waits as a candidate
 * until the next unit shows whether it may end there. Pieces are fed in order, and finish must
 * come last, since it releases the held surrogate, marks and candidate.
 */
#include "Unicode/TextSearch.h"
#include "Unicode/NormalizerInstance.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace Unicode {

namespace {

using Comparison = TextSearch::Comparison;

// One unit of the folded text, with the range of the text's scalar it came from.
struct FoldedUnit {
    char16_t unit = 0;
    bool firstOfScalar = true; // the first unit the scalar folded to
    bool lastOfScalar = true;  // the last unit the scalar folded to
    bool mark = false;         // it belongs to a scalar of nonzero combining class
    // Half-open range in UTF-16 offsets from the first piece. Units folded from one scalar share
    // it: with case folded, "ß" at offset 4 gives two "s" units, both with 4 to 5.
    std::int64_t origStart = 0;
    std::int64_t origEnd = 0;
};

// Turns text into folded units. Sink: unit(FoldedUnit), dropped(origEnd) for a scalar that
// folded to nothing.
template <typename Sink>
class Folder {
public:
    Folder(Comparison comparison, Sink& sink) : comparison_(comparison), sink_(sink) { }

    // Offsets and a lead surrogate at the end of a piece carry over to the next call, so a pair
    // split between two pieces still becomes one scalar.
    void feed(std::u16string_view piece)
    {
        for (char16_t u : piece) {
            const std::int64_t at = offset_++;
            if (hasHigh_) {
                hasHigh_ = false;
                if (U16_IS_TRAIL(u)) {
                    scalar(U16_GET_SUPPLEMENTARY(high_, u), highAt_, at + 1);
                    continue;
                }
                scalar(high_, highAt_, highAt_ + 1);
            }
            if (comparison_ != Comparison::exact && U16_IS_LEAD(u)) {
                hasHigh_ = true;
                high_ = u;
                highAt_ = at;
                continue;
            }
            scalar(u, at, at + 1);
        }
    }

    void finish()
    {
        if (hasHigh_) {
            hasHigh_ = false;
            scalar(high_, highAt_, highAt_ + 1);
        }
        flushMarks();
    }

private:
    struct PendingMark {
        UChar32 c;
        std::uint8_t combiningClass;
        std::int64_t start;
        std::int64_t end;
        bool first;
        bool last;
    };

    bool canonical() const { return comparison_ == Comparison::canonical || comparison_ == Comparison::canonicalIgnoringCase; }
    bool foldsCase() const { return comparison_ == Comparison::canonicalIgnoringCase || comparison_ == Comparison::ignoringCaseAndDiacritics; }

    void scalar(UChar32 c, std::int64_t start, std::int64_t end)
    {
        if (comparison_ == Comparison::exact) {
            sink_.unit(FoldedUnit { static_cast<char16_t>(c), true, true, false, start, end });
            return;
        }
        if (c < 0x80) {
            if (foldsCase() && c >= 'A' && c <= 'Z')
                c += 32;
            flushMarks();
            sink_.unit(FoldedUnit { static_cast<char16_t>(c), true, true, false, start, end });
            return;
        }
        icu::UnicodeString decomposition;
        const icu::Normalizer2* n = detail::nfdNormalizer();
        if (!n || !n->getDecomposition(c, decomposition))
            decomposition = icu::UnicodeString(c);
        UChar32 scalars[32];
        int32_t count = 0;
        for (int32_t i = 0; i < decomposition.length() && count < 32; i = decomposition.moveIndex32(i, 1)) {
            const UChar32 x = decomposition.char32At(i);
            if (comparison_ == Comparison::ignoringCaseAndDiacritics && u_charType(x) == U_NON_SPACING_MARK)
                continue;
            scalars[count++] = x;
        }
        const bool emitted = count > 0;
        for (int32_t index = 0; index < count; ++index) {
            const UChar32 x = scalars[index];
            const bool first = index == 0;
            const bool last = index == count - 1;
            // Class 0 sends a scalar straight on. Outside the canonical comparisons every class is
            // taken as 0, so marks that were not dropped keep their text order.
            const auto combiningClass = canonical() ? static_cast<std::uint8_t>(u_getCombiningClass(x)) : std::uint8_t { 0 };
            if (combiningClass != 0) {
                marks_.push_back(PendingMark { x, combiningClass, start, end, first, last });
            } else {
                flushMarks();
                emit(x, start, end, first, last, false);
            }
        }
        if (!emitted)
            sink_.dropped(end);
    }

    // Sends out the pending marks once a scalar of class 0 or the end of the text closes their
    // run. Their order in the text then does not matter: U+0301 (class 230) before U+0323 (class
    // 220) comes out as U+0323, U+0301.
    void flushMarks()
    {
        if (marks_.empty())
            return;
        // Canonical order: marks sorted by combining class, equal classes keeping their order.
        std::stable_sort(marks_.begin(), marks_.end(), [](const PendingMark& a, const PendingMark& b) { return a.combiningClass < b.combiningClass; });
        for (const PendingMark& mark : marks_)
            emit(mark.c, mark.start, mark.end, mark.first, mark.last, true);
        marks_.clear();
    }

    // One scalar can fold to several units, and only the outermost ones may carry the first and
    // last flags. For "ß" the first "s" is firstOfScalar and the second lastOfScalar. If folding
    // fails, the scalar goes out unfolded.
    void emit(UChar32 x, std::int64_t start, std::int64_t end, bool firstOfScalar, bool lastOfScalar, bool mark)
    {
        char16_t buffer[8];
        int32_t length = 0;
        if (foldsCase()) {
            char16_t source[2];
            int32_t sourceLength = 0;
            U16_APPEND_UNSAFE(source, sourceLength, x);
            UErrorCode status = U_ZERO_ERROR;
            length = u_strFoldCase(buffer, 8, source, sourceLength, U_FOLD_CASE_DEFAULT, &status);
            if (U_FAILURE(status)) {
                length = 0;
                U16_APPEND_UNSAFE(buffer, length, x);
            }
        } else {
            U16_APPEND_UNSAFE(buffer, length, x);
        }
        for (int32_t i = 0; i < length; ++i)
            sink_.unit(FoldedUnit { buffer[i], firstOfScalar && i == 0, lastOfScalar && i == length - 1, mark, start, end });
    }

    Comparison comparison_;
    Sink& sink_;
    std::int64_t offset_ = 0;
    bool hasHigh_ = false;
    char16_t high_ = 0;
    std::int64_t highAt_ = 0;
    std::vector<PendingMark> marks_;
};

struct QueryCollector {
    std::u16string units;
    void unit(const FoldedUnit& u) { units.push_back(u.unit); }
    void dropped(std::int64_t) { }
};

} // namespace

struct TextSearch::State {
    // The matcher half: a streaming Knuth-Morris-Pratt over folded units.
    struct Matcher {
        State* owner;
        void unit(const FoldedUnit& u) { owner->onUnit(u); }
        void dropped(std::int64_t end) { owner->onDropped(end); }
    };

    Comparison comparison;
    std::u16string query;
    // failure[k] is the length of the longest proper prefix of the query's first k units that is
    // also their suffix; "abab" gives 0, 0, 0, 1, 2.
    std::vector<std::int32_t> failure;
    std::vector<FoldedUnit> ring;
    std::uint64_t unitCount = 0;
    // Query units matched so far. Between units it equals the query's length only while a
    // candidate waits, and onUnit lowers it before using it as an index again.
    std::int32_t matched = 0;
    bool hasCandidate = false;
    Match candidate;
    // The text offset the next match may start at (non-overlap in text offsets).
    std::int64_t searchFrom = 0;
    std::vector<Match> matches;
    // Declared before folder, which keeps a reference to it. It points back to this State, so a
    // State must stay at its address; moving a TextSearch moves only the pointer.
    Matcher matcher { this };
    Folder<Matcher> folder;

    State(std::u16string_view rawQuery, Comparison c) : comparison(c), folder(c, matcher)
    {
        QueryCollector collector;
        Folder<QueryCollector> queryFolder(c, collector);
        queryFolder.feed(rawQuery);
        queryFolder.finish();
        query = std::move(collector.units);
        const auto m = static_cast<std::int32_t>(query.size());
        failure.assign(static_cast<size_t>(m) + 1, 0);
        failure[0] = -1;
        for (std::int32_t i = 1, k = 0; i < m; ++i) {
            while (k > 0 && query[static_cast<size_t>(i)] != query[static_cast<size_t>(k)])
                k = failure[static_cast<size_t>(k)];
            if (query[static_cast<size_t>(i)] == query[static_cast<size_t>(k)])
                ++k;
            failure[static_cast<size_t>(i) + 1] = k;
        }
        if (m > 0)
            failure[0] = 0;
        ring.resize(static_cast<size_t>(std::max(m, 1)));
    }

    bool folded() const { return comparison != Comparison::exact; }

    // Resetting matched to 0 keeps units of this match out of the next: "aa" is found once in
    // "aaa".
    void accept()
    {
        matches.push_back(candidate);
        searchFrom = candidate.start + candidate.length;
        hasCandidate = false;
        matched = 0;
    }

    // With diacritics ignored, query "e" on "e" + U+0301 first holds a candidate of length 1, then
    // end 2 stretches it to length 2.
    void onDropped(std::int64_t end)
    {
        // Marks the query ignores belong to the match they follow.
        if (hasCandidate && comparison == Comparison::ignoringCaseAndDiacritics)
            candidate.length = std::max(candidate.length, end - candidate.start);
    }

    void onUnit(const FoldedUnit& u)
    {
        if (hasCandidate) {
            // A match may not end inside a scalar's folding nor before a combining mark.
            if (u.firstOfScalar && !u.mark) {
                accept();
            } else {
                // The candidate is refused, as with "e" before U+0301 in a canonical search. The
                // longest prefix that can be reused stays matched, so u can still continue an
                // overlapping attempt.
                hasCandidate = false;
                matched = failure[query.size()];
            }
        }
        if (query.empty() || u.origStart < searchFrom)
            return;
        const auto m = static_cast<std::int32_t>(query.size());
        ring[unitCount % ring.size()] = u;
        ++unitCount;
        while (matched > 0 && query[static_cast<size_t>(matched)] != u.unit)
            matched = failure[static_cast<size_t>(matched)];
        if (query[static_cast<size_t>(matched)] == u.unit)
            ++matched;
        if (matched < m)
            return;
        // Marks may have been reordered, so the range comes from the lowest start and highest end,
        // not from the first and last unit.
        std::int64_t start = INT64_MAX;
        std::int64_t end = 0;
        bool startsOnScalar = true;
        for (std::int32_t i = 0; i < m; ++i) {
            // Reads oldest first: with m = 3 and unitCount = 5, units 2, 3 and 4 lie in slots 2, 0
            // and 1.
            const FoldedUnit& f = ring[(unitCount - static_cast<std::uint64_t>(m) + static_cast<std::uint64_t>(i)) % ring.size()];
            if (i == 0)
                startsOnScalar = f.firstOfScalar;
            start = std::min(start, f.origStart);
            end = std::max(end, f.origEnd);
        }
        if (!folded()) {
            candidate = Match { start, end - start };
            accept();
            return;
        }
        // A match must cover whole scalars: with case folded, "s" finds nothing in "ß", whose
        // first "s" is not the last of its scalar and whose second is not the first.
        if (!startsOnScalar || !u.lastOfScalar || start < searchFrom) {
            matched = failure[static_cast<size_t>(m)];
            return;
        }
        candidate = Match { start, end - start };
        hasCandidate = true;
    }
};

TextSearch::TextSearch(std::u16string_view query, Comparison comparison) : state_(std::make_unique<State>(query, comparison)) { }
TextSearch::TextSearch(TextSearch&&) noexcept = default;
TextSearch& TextSearch::operator=(TextSearch&&) noexcept = default;
TextSearch::~TextSearch() = default;

bool TextSearch::isEmpty() const
{
    return state_->query.empty();
}

void TextSearch::feed(std::u16string_view piece)
{
    if (!state_->query.empty())
        state_->folder.feed(piece);
}

void TextSearch::finish()
{
    if (state_->query.empty())
        return;
    // Flushing the folder comes first: held marks may still refuse the candidate or complete a
    // match. A candidate left after that ends with the text and is accepted.
    state_->folder.finish();
    if (state_->hasCandidate)
        state_->accept();
}

// A candidate still waiting is not listed until a later unit or finish settles it.
const std::vector<TextSearch::Match>& TextSearch::matches() const
{
    return state_->matches;
}

std::vector<TextSearch::Match> TextSearch::findAll(std::u16string_view text, std::u16string_view query, Comparison comparison)
{
    TextSearch search(query, comparison);
    search.feed(text);
    search.finish();
    return search.matches();
}

} // namespace Unicode
