/*
 * Compares and normalises UTF-16 text with ICU's Normalizer2, looking each normaliser up once and
 * keeping it in a function-local static. Where ICU yields none, the functions still answer:
 * differing texts count as unequal, text comes back as it was and each scalar counts as a
 * boundary. A failure in a single comparison or conversion ends in the same answers.
 */
#include "Unicode/Normalization.h"
#include "Unicode/NormalizerInstance.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace Unicode {

const icu::Normalizer2* detail::nfdNormalizer()
{
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

bool canonicallyEquivalent(std::u16string_view a, std::u16string_view b)
{
    if (a == b)
        return true;
    const icu::Normalizer2* n = detail::nfdNormalizer();
    if (!n)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The false flag makes the UnicodeString alias the view's memory, which need not end in a
    // null. Both calls share one status: ICU does nothing once it holds a failure, so one check
    // afterwards covers the two.
    const icu::UnicodeString na = n->normalize(icu::UnicodeString(false, a.data(), static_cast<int32_t>(a.size())), status);
    const icu::UnicodeString nb = n->normalize(icu::UnicodeString(false, b.data(), static_cast<int32_t>(b.size())), status);
    return U_SUCCESS(status) && na == nb;
}

std::u16string toNFC(std::u16string_view text)
{
    static const icu::Normalizer2* nfc = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    // Below U+0300 nothing composes or decomposes: most names and paths take this path.
    bool plain = true;
    for (char16_t u : text) {
        if (u >= 0x300) {
            plain = false;
            break;
        }
    }
    if (plain || !nfc)
        return std::u16string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    if (nfc->isNormalized(input, status) && U_SUCCESS(status))
        return std::u16string(text);
    // A failed isNormalized leaves its error in status, and normalize would then do nothing, so it
    // is cleared first.
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = nfc->normalize(input, status);
    if (U_FAILURE(status))
        return std::u16string(text);
    return std::u16string(reinterpret_cast<const char16_t*>(normalized.getBuffer()), static_cast<size_t>(normalized.length()));
}

bool hasNormalizationBoundaryBefore(char32_t c)
{
    const icu::Normalizer2* n = detail::nfdNormalizer();
    return !n || n->hasBoundaryBefore(static_cast<UChar32>(c));
}

} // namespace Unicode
