/*
 * Splits UTF-16 text into grapheme clusters by walking ICU's character boundaries. The public
 * functions all rest on one walk, which hands each boundary to a callback that can stop it early.
 * The break iterator behind it is cached per thread, so a callback must not start another walk on
 * the same thread.
 */
#include "Unicode/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace Unicode::Graphemes {

namespace {

// One iterator per thread: creating a break iterator costs far more than using it.
icu::BreakIterator* iterator()
{
    // Runs once per thread, so a failed creation is remembered as null and that thread keeps using
    // the fallback.
    thread_local std::unique_ptr<icu::BreakIterator> cached = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            it.reset();
        return it;
    }();
    return cached.get();
}

// Calls onBoundary for every boundary in order until it returns false.
template <typename OnBoundary>
void forEachBoundary(std::u16string_view text, OnBoundary&& onBoundary)
{
    const auto length = static_cast<int32_t>(text.size());
    icu::BreakIterator* it = iterator();
    if (!it) {
        // Without ICU data every code unit stands alone; never reached on a working install.
        for (int32_t i = 0; i <= length; ++i) {
            if (!onBoundary(i))
                return;
        }
        return;
    }
    // A read-only alias, so the characters are not copied; false says they need not end in a NUL.
    const icu::UnicodeString input(false, text.data(), length);
    it->setText(input);
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
        if (!onBoundary(b))
            break;
    }
    it->setText(icu::UnicodeString());
}

} // namespace

std::vector<std::int32_t> boundaries(std::u16string_view text)
{
    std::vector<std::int32_t> result;
    result.reserve(text.size() + 1);
    forEachBoundary(text, [&](int32_t b) {
        result.push_back(b);
        return true;
    });
    return result;
}

std::int64_t count(std::u16string_view text)
{
    // Starts at -1 because there is one more boundary than clusters: "ab" has 0, 1 and 2, which
    // counts to 2.
    std::int64_t n = -1;
    forEachBoundary(text, [&](int32_t) {
        ++n;
        return true;
    });
    return n < 0 ? 0 : n;
}

std::int32_t prefixLength(std::u16string_view text, std::int64_t clusters)
{
    // A negative count would never equal seen below, and the whole text would be returned.
    if (clusters <= 0)
        return 0;
    std::int32_t end = static_cast<std::int32_t>(text.size());
    std::int64_t seen = -1;
    forEachBoundary(text, [&](int32_t b) {
        // The boundary at 0 brings seen to 0. For "e", U+0301, "x" and one cluster, the next
        // boundary is 2, so the result is 2.
        if (++seen == clusters) {
            end = b;
            return false;
        }
        return true;
    });
    return end;
}

bool isSingleCluster(std::u16string_view text)
{
    return !text.empty() && count(text) == 1;
}

} // namespace Unicode::Graphemes
