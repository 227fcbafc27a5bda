#pragma once

#include <unicode/normalizer2.h>

namespace Unicode::detail {

// ICU's shared NFD normaliser, or null where ICU has no data for it.
const icu::Normalizer2* nfdNormalizer();

} // namespace Unicode::detail
