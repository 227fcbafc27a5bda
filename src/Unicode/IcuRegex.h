#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
U_NAMESPACE_END

namespace Unicode {

// Regular expressions with ICU's syntax over UTF-16 text: the dialect programs and users expect
// from the search and link detection (look-behind, \w over all of Unicode, POSIX brackets).
// A pattern is compiled once and matched many times; offsets are UTF-16 code units.
class IcuRegex {
public:
    struct Match {
        std::int32_t start = 0;
        std::int32_t length = 0;
        bool operator==(const Match&) const = default;
    };

    // The ICU error text and the offset in the pattern where compiling failed.
    struct CompileError {
        std::string message;
        std::int32_t offset = -1;
    };

    static std::expected<IcuRegex, CompileError> compile(std::u16string_view pattern, bool caseInsensitive = false);

    // Bounds the work of each match attempt, in ICU's match-engine steps (roughly milliseconds);
    // an attempt that runs out ends the scan with the matches found so far. 0: no bound.
    // Applies from the next scan on, also after earlier scans.
    void setTimeLimit(std::int32_t steps);

    // A copy shares the compiled pattern and keeps a matcher of its own: one copy per thread lets
    // several threads match one pattern at once (a single IcuRegex is not for concurrent use).
    IcuRegex(const IcuRegex& other);
    IcuRegex& operator=(const IcuRegex& other);
    IcuRegex(IcuRegex&&) noexcept;
    IcuRegex& operator=(IcuRegex&&) noexcept;
    ~IcuRegex();

    // The first match that starts at or after `from` and ends at or before `to` (a range of the
    // text; -1 for `to` means the end). Matching treats the range as the whole input, as a search
    // restricted to a range does.
    std::optional<Match> firstMatch(std::u16string_view text, std::int32_t from = 0, std::int32_t to = -1) const;

    // The first match as `firstMatch` finds it, with the range of every capture group: index 0 is
    // the whole match, and a group that took no part in it has no range.
    std::optional<std::vector<std::optional<Match>>> firstMatchGroups(std::u16string_view text, std::int32_t from = 0,
        std::int32_t to = -1) const;

    // Every non-overlapping match in the range, in order.
    std::vector<Match> allMatches(std::u16string_view text, std::int32_t from = 0, std::int32_t to = -1) const;

    // Every non-overlapping match of the whole text, in order, as the range of capture group
    // `group` (the pattern's last group when it has fewer); none where that group took no part.
    std::vector<std::optional<Match>> allGroupMatches(std::u16string_view text, std::int32_t group) const;

    // The text with every non-overlapping match replaced by the template, where "$1" stands for a
    // capture group and "\\$" for a dollar sign (ICU's replacement syntax). A template that names
    // a missing group leaves the text unchanged.
    std::u16string replaceAll(std::u16string_view text, std::u16string_view replacementTemplate) const;

private:
    IcuRegex() = default;
    // Calls onMatch(matcher) for each match until it returns false.
    template <typename OnMatch>
    void scan(std::u16string_view text, std::int32_t from, std::int32_t to, OnMatch&& onMatch) const;
    std::shared_ptr<const icu::RegexPattern> pattern_;
    mutable std::unique_ptr<icu::RegexMatcher> matcher_;
    std::int32_t timeLimit_ = 0;
};

} // namespace Unicode
