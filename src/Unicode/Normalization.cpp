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
    const icu::UnicodeString na = n->normalize(icu::UnicodeString(false, a.data(), static_cast<int32_t>(a.size())), status);
    const icu::UnicodeString nb = n->normalize(icu::UnicodeString(false, b.data(), static_cast<int32_t>(b.size())), status);
    return U_SUCCESS(status) && na == nb;
}

bool hasNormalizationBoundaryBefore(char32_t c)
{
    const icu::Normalizer2* n = detail::nfdNormalizer();
    return !n || n->hasBoundaryBefore(static_cast<UChar32>(c));
}

} // namespace Unicode
