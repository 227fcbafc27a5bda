/*
 * Parses single lines of an ignore file into rules and tests paths against them. fromLine strips
 * the markers from a line and records them as flags, which matches uses to choose between testing
 * the last name and the path below basePath. Plain patterns, and a "*" with a plain ending, are
 * compared directly; the others go through globMatches to Wildmatch. There, from walks pattern and
 * text together and hands over to star at a "*", and star calls from again for points where the
 * rest of the pattern might begin.
 */
#include "FileSystemInfrastructure/GitIgnoreRule.h"

#include <cctype>
#include <utility>

namespace FileSystemInfrastructure {

namespace {

// Has to list the characters that Wildmatch::from treats specially. One missing here would be
// compared as a literal by the shortcuts in matches and by the scan in star.
bool isGlobSpecial(char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

bool hasGlobSpecial(QByteArrayView text)
{
    for (const char c : text) {
        if (isGlobSpecial(c))
            return true;
    }
    return false;
}

// The outcomes of matching from one point: the last two tell the stars further out that trying
// more of the text cannot help (the text ran out), or that only a "**" may still help (a "*"
// met a "/" it cannot cross).
enum class Outcome { match, noMatch, abortAll, abortToDoubleStar };

// The test of a bracket expression's "[:name:]" class; none for a name git does not know.
using ClassTest = bool (*)(unsigned char);
// Names compare exactly, case included, so "[:DIGIT:]" is unknown and makes matchBracket reject
// the whole expression.
ClassTest classTest(QByteArrayView name)
{
    static const std::pair<const char*, ClassTest> classes[] = {
        { "alnum", [](unsigned char c) { return std::isalnum(c) != 0; } },
        { "alpha", [](unsigned char c) { return std::isalpha(c) != 0; } },
        { "blank", [](unsigned char c) { return c == ' ' || c == '\t'; } },
        { "cntrl", [](unsigned char c) { return std::iscntrl(c) != 0; } },
        { "digit", [](unsigned char c) { return std::isdigit(c) != 0; } },
        { "graph", [](unsigned char c) { return std::isgraph(c) != 0; } },
        { "lower", [](unsigned char c) { return std::islower(c) != 0; } },
        { "print", [](unsigned char c) { return std::isprint(c) != 0; } },
        { "punct", [](unsigned char c) { return std::ispunct(c) != 0; } },
        { "space", [](unsigned char c) { return std::isspace(c) != 0; } },
        { "upper", [](unsigned char c) { return std::isupper(c) != 0; } },
        { "xdigit", [](unsigned char c) { return std::isxdigit(c) != 0; } },
    };
    for (const auto& [known, test] : classes) {
        if (name == QByteArrayView(known))
            return test;
    }
    return nullptr;
}

class Wildmatch {
public:
    Wildmatch(QByteArrayView pattern, bool pathname)
        : pattern_(pattern)
        , pathname_(pathname)
    {
    }

    // Matches the pattern from p against the text from t, one byte of text per step. A "*" ends
    // this loop, because star matches the whole remainder itself.
    Outcome from(qsizetype p, QByteArrayView text, qsizetype t) const
    {
        const qsizetype patternEnd = pattern_.size();
        for (; p < patternEnd; ++p, ++t) {
            const char pc = pattern_[p];
            // Only a star can match an exhausted text. "abc" against "ab" stops here at "c", and
            // starting an outer star later would leave even less text.
            if (t >= text.size() && pc != '*')
                return Outcome::abortAll;
            switch (pc) {
            case '\\':
                // The next character stands for itself; a pattern that ends here matches nothing.
                if (++p >= patternEnd || text[t] != pattern_[p])
                    return Outcome::noMatch;
                break;
            case '?':
                if (pathname_ && text[t] == '/')
                    return Outcome::noMatch;
                break;
            case '*':
                return star(p, text, t);
            case '[': {
                // The cast keeps bytes above 127 non-negative, as the std::is... functions behind
                // the classes require.
                const auto bracket = matchBracket(p, static_cast<unsigned char>(text[t]));
                if (!bracket)
                    return Outcome::abortAll;
                // The slash needs its own test, since a negated set such as "[!a]" would otherwise
                // accept it.
                if (!bracket->matched || (pathname_ && text[t] == '/'))
                    return Outcome::noMatch;
                p = bracket->end;
                break;
            }
            default:
                if (text[t] != pc)
                    return Outcome::noMatch;
                break;
            }
        }
        // Text left over is a plain noMatch, so an outer star may still succeed from a later
        // point: "*b" against "bab" fails at the first "b" and matches at the last.
        return t >= text.size() ? Outcome::match : Outcome::noMatch;
    }

private:
    // Lets the star take nothing first, then one byte more on each round, and matches the rest of
    // the pattern from there. p has to point at the star, and crossesSlash says whether it may
    // step over a "/".
    Outcome star(qsizetype p, QByteArrayView text, qsizetype t) const
    {
        const qsizetype patternEnd = pattern_.size();
        bool crossesSlash = !pathname_;
        if (p + 1 < patternEnd && pattern_[p + 1] == '*') {
            const qsizetype first = p;
            while (p + 1 < patternEnd && pattern_[p + 1] == '*')
                ++p;
            const qsizetype next = p + 1;
            // "**" has its special meaning only as a whole path component, so the bytes on both
            // sides of the run of stars are checked; an escaped slash after it counts as well.
            const bool startsComponent = first == 0 || pattern_[first - 1] == '/';
            const bool endsComponent = next == patternEnd || pattern_[next] == '/'
                || (pattern_[next] == '\\' && next + 1 < patternEnd && pattern_[next + 1] == '/');
            if (startsComponent && endsComponent) {
                // "**/" may stand for no folder at all.
                if (next < patternEnd && pattern_[next] == '/' && from(next + 1, text, t) == Outcome::match)
                    return Outcome::match;
                crossesSlash = true;
            } else {
                // Stars inside a name, as in "a**b", act as a single "*".
                crossesSlash = !pathname_;
            }
        }
        ++p;
        if (p >= patternEnd) {
            // A trailing star takes the rest, which a single one may only do within one name.
            if (!crossesSlash && text.sliced(t).contains('/'))
                return Outcome::noMatch;
            return Outcome::match;
        }
        for (; t <= text.size(); ++t) {
            if (t == text.size())
                return Outcome::abortAll;
            // Before a literal, the star takes everything up to that character.
            if (!isGlobSpecial(pattern_[p])) {
                // Skips starting points that cannot match. For "*.txt" against "a/b.txt" with
                // pathname set, the scan stops at the "/", and no later start can help this star.
                while (t < text.size() && text[t] != pattern_[p] && (crossesSlash || text[t] != '/'))
                    ++t;
                if (t >= text.size())
                    return Outcome::abortAll;
                if (text[t] != pattern_[p])
                    return Outcome::abortToDoubleStar;
            }
            const Outcome rest = from(p, text, t);
            // Only noMatch makes a longer star worth trying. The aborts pass outwards at once,
            // which spares patterns with several stars from retrying hopeless splits; a star that
            // crosses slashes goes on after abortToDoubleStar, because it can step over the "/"
            // that stopped the inner one.
            if (rest != Outcome::noMatch) {
                if (!crossesSlash || rest != Outcome::abortToDoubleStar)
                    return rest;
            } else if (!crossesSlash && text[t] == '/') {
                return Outcome::abortToDoubleStar;
            }
        }
        return Outcome::abortAll;
    }

    struct Bracket {
        bool matched = false;
        qsizetype end = 0; // the closing "]"
    };
    // The bracket expression that opens at `p`, tested against one byte; none when malformed.
    std::optional<Bracket> matchBracket(qsizetype p, unsigned char c) const
    {
        const qsizetype patternEnd = pattern_.size();
        qsizetype i = p + 1;
        if (i >= patternEnd)
            return std::nullopt;
        bool negated = false;
        if (pattern_[i] == '!' || pattern_[i] == '^') {
            negated = true;
            ++i;
        }
        bool matched = false;
        int previous = -1;
        bool first = true;
        // The continue statements below also run first = false. Only a "]" in first place is a
        // literal, so "[]a]" accepts "]" or "a".
        for (;; first = false) {
            if (i >= patternEnd)
                return std::nullopt;
            char pc = pattern_[i];
            if (pc == ']' && !first)
                break;
            if (pc == '\\') {
                if (++i >= patternEnd)
                    return std::nullopt;
                pc = pattern_[i];
                if (static_cast<unsigned char>(pc) == c)
                    matched = true;
                previous = static_cast<unsigned char>(pc);
                ++i;
                continue;
            }
            // A "-" forms a range only between two characters. Clearing previous after a range
            // makes the next "-" a literal: "[a-c-e]" accepts a to c, "-" and "e".
            if (pc == '-' && previous >= 0 && i + 1 < patternEnd && pattern_[i + 1] != ']') {
                ++i;
                int high = static_cast<unsigned char>(pattern_[i]);
                if (pattern_[i] == '\\') {
                    if (++i >= patternEnd)
                        return std::nullopt;
                    high = static_cast<unsigned char>(pattern_[i]);
                }
                if (c >= previous && c <= high)
                    matched = true;
                previous = -1;
                ++i;
                continue;
            }
            if (pc == '[' && i + 1 < patternEnd && pattern_[i + 1] == ':') {
                const qsizetype nameStart = i + 2;
                qsizetype close = nameStart;
                while (close < patternEnd && pattern_[close] != ']')
                    ++close;
                if (close >= patternEnd)
                    return std::nullopt;
                // The name has to end in ":" before the first "]". In "[[:]" nothing lies between
                // the colon and the bracket, so "[" and ":" are taken as literals.
                if (close - nameStart >= 1 && pattern_[close - 1] == ':') {
                    const ClassTest test = classTest(pattern_.sliced(nameStart, close - 1 - nameStart));
                    if (!test)
                        return std::nullopt;
                    if (test(c))
                        matched = true;
                    previous = -1;
                    i = close + 1;
                    continue;
                }
                // Not a class after all: "[" stands for itself.
            }
            if (static_cast<unsigned char>(pc) == c)
                matched = true;
            previous = static_cast<unsigned char>(pc);
            ++i;
        }
        return Bracket { matched != negated, i };
    }

    // A view that owns nothing; globMatches builds and uses the matcher within one call, while the
    // caller's bytes are alive.
    QByteArrayView pattern_;
    bool pathname_;
};

} // namespace

QByteArrayView GitIgnoreRule::withoutOuterSlashes(QByteArrayView text)
{
    while (text.startsWith('/'))
        text = text.sliced(1);
    while (text.endsWith('/'))
        text.chop(1);
    return text;
}

std::optional<GitIgnoreRule> GitIgnoreRule::fromLine(QByteArrayView line, QByteArrayView basePath)
{
    if (line.isEmpty() || line.front() == '#')
        return std::nullopt;
    // Trailing spaces go, unless a backslash keeps the one after it.
    qsizetype end = line.size();
    qsizetype lastSpace = -1;
    for (qsizetype i = 0; i < end; ++i) {
        if (line[i] == ' ') {
            if (lastSpace < 0)
                lastSpace = i;
        } else if (line[i] == '\\') {
            ++i;
            lastSpace = -1;
        } else {
            lastSpace = -1;
        }
    }
    if (lastSpace >= 0)
        end = lastSpace;
    QByteArrayView text = line.first(end);
    GitIgnoreRule rule;
    if (text.startsWith('!')) {
        rule.isNegated = true;
        text = text.sliced(1);
    }
    if (text.endsWith('/')) {
        rule.directoryOnly = true;
        text.chop(1);
    }
    // Has to come after the trailing slash is cut and before the leading one is. "build/" then
    // matches by name at any depth, while "/build" is stored as "build" but stays anchored.
    rule.matchesName = !text.contains('/');
    if (text.startsWith('/'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    rule.pattern = text.toByteArray();
    rule.basePath = withoutOuterSlashes(basePath).toByteArray();
    return rule;
}

bool GitIgnoreRule::matches(QByteArrayView path, bool isDirectory) const
{
    if (directoryOnly && !isDirectory)
        return false;
    QByteArrayView below = path;
    if (!basePath.isEmpty()) {
        // The length test comes first, so the index stays in range. With the base "src", "srcs/a"
        // fails on the byte after the prefix, and "src/a" leaves "a".
        if (path.size() <= basePath.size() || path[basePath.size()] != '/' || !path.startsWith(basePath))
            return false;
        below = path.sliced(basePath.size() + 1);
    }
    if (matchesName) {
        const qsizetype slash = below.lastIndexOf('/');
        const QByteArrayView name = slash < 0 ? below : below.sliced(slash + 1);
        // Most patterns are a plain name or "*" and a plain ending.
        if (!hasGlobSpecial(pattern))
            return name == pattern;
        if (pattern.front() == '*' && !hasGlobSpecial(QByteArrayView(pattern).sliced(1)))
            return name.endsWith(QByteArrayView(pattern).sliced(1));
        // A single name holds no "/", so pathname makes no difference to the result here.
        return globMatches(pattern, name, false);
    }
    if (!hasGlobSpecial(pattern))
        return below == pattern;
    return globMatches(pattern, below, true);
}

bool GitIgnoreRule::globMatches(QByteArrayView pattern, QByteArrayView text, bool pathname)
{
    return Wildmatch(pattern, pathname).from(0, text, 0) == Outcome::match;
}

} // namespace FileSystemInfrastructure
