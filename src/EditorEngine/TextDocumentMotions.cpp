/*
 * Moves a caret by line or by subword over the unchanged text. The subword motions sort units into
 * classes with characterClass, use isWordCharacter to tell words from gaps, and ask boundary
 * whether a word splits between two neighbours. A motion with nowhere to go hands back the
 * selection it was given, length included; otherwise the result is an empty selection.
 */
#include "EditorEngine/TextDocument.h"

#include "Unicode/CharacterProperties.h"

#include <algorithm>

namespace EditorEngine {

namespace {

constexpr int lowercase = 0;
constexpr int uppercase = 1;
constexpr int underscore = 3;

bool isSurrogate(char16_t u) { return (u & 0xF800) == 0xD800; }

} // namespace

int TextDocument::characterClass(qint64 offset) const
{
    if (offset < 0 || offset >= text_.size())
        return 5;
    const char16_t u = text_[offset].unicode();
    if (u >= u'0' && u <= u'9')
        return 2;
    if (u >= u'A' && u <= u'Z')
        return uppercase;
    if (u >= u'a' && u <= u'z')
        return lowercase;
    if (u == u'_')
        return underscore;
    // Surrogates are settled before the Unicode lookups, since half a pair is not a character.
    if (isSurrogate(u))
        return 5;
    if (Unicode::isLowercaseLetter(u))
        return lowercase;
    if (Unicode::isUppercaseOrTitlecaseLetter(u))
        return uppercase;
    if (Unicode::isLetter(u) || Unicode::isMark(u))
        return 4;
    return 5;
}

bool TextDocument::isWordCharacter(qint64 offset) const
{
    if (offset < 0 || offset >= text_.size())
        return false;
    const char16_t u = text_[offset].unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_')
        return true;
    return !isSurrogate(u) && (Unicode::isLetter(u) || Unicode::isMark(u));
}

bool TextDocument::boundary(int e, int d, int r) const
{
    // A lowercase to uppercase step splits, as in "foo|Bar", and so does another change of class,
    // as in "foo|2". Lowercase after an uppercase reference does not, which keeps "Bar" whole, and
    // nothing splits right after an underscore, so "_bar" stays together.
    return e != underscore && ((e == lowercase && d == uppercase) || (e != d && !(r == uppercase && d == lowercase)));
}

EditorSelection TextDocument::movingVertically(const EditorSelection& selection, qint64 count) const
{
    const qint64 n = text_.size();
    const qint64 c = std::clamp<qint64>(selection.location, 0, n);
    const LineInfo line = buffer_.lineInfoContaining(c);
    const qint64 column = c - line.range.location;
    LineInfo target;
    // Just the sign of count is used: positive goes one line down, anything else one line up.
    if (count <= 0) {
        if (line.range.location == 0)
            return selection;
        target = buffer_.lineInfoContaining(line.range.location - 1);
    } else {
        const qint64 e = line.range.end();
        // A final empty line starts at n, so moving down does not enter it.
        if (e >= n)
            return selection;
        target = buffer_.lineInfoContaining(e);
    }
    // The caret stops on the last character, not after it: column 5 over "abc" becomes 2, and an
    // empty line gives 0.
    return EditorSelection(std::max<qint64>(0, target.range.location + std::min(column, std::max<qint64>(target.contentRange.length - 1, 0))), 0);
}

EditorSelection TextDocument::nextSubwordStart(const EditorSelection& selection) const
{
    const qint64 n = text_.size();
    const qint64 p = std::max<qint64>(selection.location, 0);
    if (p >= n)
        return selection;
    qint64 q = p;
    if (isWordCharacter(p)) {
        const int r = characterClass(p);
        q = p + 1;
        while (q < n && isWordCharacter(q) && !boundary(characterClass(q - 1), characterClass(q), r))
            ++q;
    }
    // Skips the gap after the word, or the one the caret started in: in "fooBar baz", 0 goes to 3
    // and 3 goes to 7.
    while (q < n && !isWordCharacter(q))
        ++q;
    return EditorSelection(std::clamp<qint64>(q, 0, n), 0);
}

EditorSelection TextDocument::previousSubwordStart(const EditorSelection& selection) const
{
    if (selection.location < 0)
        return selection;
    const qint64 n = std::min<qint64>(selection.location, text_.size());
    if (n < 1)
        return selection;
    // Starting one unit before the caret makes a caret already on a subword start move to the one
    // before: in "foo bar", 7 goes to 4 and 4 goes to 0.
    qint64 pos = n - 1;
    while (pos >= 1 && !isWordCharacter(pos))
        --pos;
    if (pos < 1)
        return EditorSelection(0, 0);
    while (pos > 0) {
        if (!isWordCharacter(pos - 1) || boundary(characterClass(pos - 1), characterClass(pos), characterClass(pos - 1)))
            break;
        --pos;
    }
    return EditorSelection(std::clamp<qint64>(pos, 0, text_.size()), 0);
}

EditorSelection TextDocument::subwordEnd(const EditorSelection& selection) const
{
    const qint64 n = text_.size();
    qint64 i = std::max<qint64>(selection.location, 0);
    if (i >= n)
        return selection;
    while (i < n && !isWordCharacter(i))
        ++i;
    // With no word left, i is n here, characterClass answers 5 and the caret ends at n.
    const int r = characterClass(i);
    while (i + 1 < n) {
        const qint64 next = i + 1;
        if (!isWordCharacter(next))
            break;
        // An underscore joins the word before it, so from 0 "foo_bar" ends at 6, while "fooBar"
        // ends at 2. The result is the last unit itself, and a caret already there stays.
        if (text_[next] != u'_' && boundary(characterClass(i), characterClass(next), r))
            break;
        i = next;
    }
    return EditorSelection(std::min<qint64>(i, n), 0);
}

} // namespace EditorEngine
