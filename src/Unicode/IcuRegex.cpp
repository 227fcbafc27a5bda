#include "Unicode/IcuRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>

namespace Unicode {

namespace {

// Wraps the caller's text without copying; ICU only reads it.
icu::UnicodeString alias(std::u16string_view text)
{
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

// What an idle matcher reads: a string that lives as long as the program, so the matcher never
// refers to one that is gone.
const icu::UnicodeString& noInput()
{
    static const icu::UnicodeString empty;
    return empty;
}

} // namespace

std::expected<IcuRegex, IcuRegex::CompileError> IcuRegex::compile(std::u16string_view pattern, bool caseInsensitive)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    const uint32_t flags = caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(alias(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return std::unexpected(CompileError { u_errorName(status), parseError.offset });
    IcuRegex regex;
    regex.pattern_ = std::move(compiled);
    return regex;
}

IcuRegex::IcuRegex(const IcuRegex& other)
    : pattern_(other.pattern_)
    , timeLimit_(other.timeLimit_)
{
}

IcuRegex& IcuRegex::operator=(const IcuRegex& other)
{
    if (this != &other) {
        pattern_ = other.pattern_;
        matcher_.reset();
        timeLimit_ = other.timeLimit_;
    }
    return *this;
}

IcuRegex::IcuRegex(IcuRegex&&) noexcept = default;
IcuRegex& IcuRegex::operator=(IcuRegex&&) noexcept = default;
IcuRegex::~IcuRegex() = default;

void IcuRegex::setTimeLimit(std::int32_t steps)
{
    timeLimit_ = steps;
    if (matcher_) {
        UErrorCode status = U_ZERO_ERROR;
        matcher_->setTimeLimit(timeLimit_, status);
    }
}

template <typename OnMatch>
void IcuRegex::scan(std::u16string_view text, std::int32_t from, std::int32_t to, OnMatch&& onMatch) const
{
    const auto length = static_cast<std::int32_t>(text.size());
    if (to < 0 || to > length)
        to = length;
    from = std::clamp(from, 0, length);
    if (!pattern_ || from > to)
        return;

    UErrorCode status = U_ZERO_ERROR;
    if (!matcher_) {
        matcher_.reset(pattern_->matcher(status));
        if (U_FAILURE(status) || !matcher_) {
            matcher_.reset();
            return;
        }
        matcher_->setTimeLimit(timeLimit_, status);
        status = U_ZERO_ERROR;
    }
    // ICU keeps a pointer to the string object itself, not only to its characters.
    // The alias must outlive every use below; the matcher lets go of it at the end.
    const icu::UnicodeString input = alias(text);
    matcher_->reset(input);
    matcher_->region(from, to, status);
    // Anchors and look-around see the range as the whole text.
    matcher_->useTransparentBounds(false);
    matcher_->useAnchoringBounds(true);
    while (U_SUCCESS(status) && matcher_->find(status)) {
        if (!onMatch(*matcher_))
            break;
    }
    matcher_->reset(noInput());
}

namespace {

// The range of one group of the matcher's current match; none when the group took no part.
std::optional<IcuRegex::Match> groupRange(const icu::RegexMatcher& matcher, int32_t group)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t start = matcher.start(group, status);
    const int32_t end = matcher.end(group, status);
    if (U_FAILURE(status) || start < 0)
        return std::nullopt;
    return IcuRegex::Match { start, end - start };
}

} // namespace

std::vector<IcuRegex::Match> IcuRegex::allMatches(std::u16string_view text, std::int32_t from, std::int32_t to) const
{
    std::vector<Match> matches;
    scan(text, from, to, [&](const icu::RegexMatcher& matcher) {
        const auto match = groupRange(matcher, 0);
        if (match)
            matches.push_back(*match);
        return match.has_value();
    });
    return matches;
}

std::vector<std::optional<IcuRegex::Match>> IcuRegex::allGroupMatches(std::u16string_view text, std::int32_t group) const
{
    std::vector<std::optional<Match>> matches;
    scan(text, 0, -1, [&](const icu::RegexMatcher& matcher) {
        matches.push_back(groupRange(matcher, std::clamp(group, 0, matcher.groupCount())));
        return true;
    });
    return matches;
}

std::optional<IcuRegex::Match> IcuRegex::firstMatch(std::u16string_view text, std::int32_t from, std::int32_t to) const
{
    std::optional<Match> first;
    scan(text, from, to, [&](const icu::RegexMatcher& matcher) {
        first = groupRange(matcher, 0);
        return false;
    });
    return first;
}

std::optional<std::vector<std::optional<IcuRegex::Match>>> IcuRegex::firstMatchGroups(std::u16string_view text, std::int32_t from,
    std::int32_t to) const
{
    std::optional<std::vector<std::optional<Match>>> first;
    scan(text, from, to, [&](const icu::RegexMatcher& matcher) {
        std::vector<std::optional<Match>> groups;
        for (int32_t group = 0; group <= matcher.groupCount(); ++group)
            groups.push_back(groupRange(matcher, group));
        if (groups.front())
            first = std::move(groups);
        return false;
    });
    return first;
}

std::u16string IcuRegex::replaceAll(std::u16string_view text, std::u16string_view replacementTemplate) const
{
    if (!pattern_)
        return std::u16string(text);
    UErrorCode status = U_ZERO_ERROR;
    // A matcher of its own: replacing must not disturb a scan in progress.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(alias(text), status));
    if (U_FAILURE(status) || !matcher)
        return std::u16string(text);
    matcher->setTimeLimit(timeLimit_, status);
    const icu::UnicodeString result = matcher->replaceAll(alias(replacementTemplate), status);
    if (U_FAILURE(status))
        return std::u16string(text);
    return std::u16string(result.getBuffer(), static_cast<size_t>(result.length()));
}

} // namespace Unicode
