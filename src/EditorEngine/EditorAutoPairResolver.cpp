/*
 * Works out what typing one character, or pressing Backspace, does around brackets and quotes. The
 * public overloads wrap either a string view or an editable model in a small adapter with the same
 * three functions, and one template holds the rules for both. Typing is tried in a fixed order:
 * step over a closing character, wrap a selection, insert a pair, or leave the key to its ordinary
 * handling. Nothing is modified here.
 */
#include "EditorEngine/EditorAutoPairResolver.h"

#include "Unicode/CharacterProperties.h"
#include "Unicode/Graphemes.h"

#include <algorithm>

namespace EditorEngine {

namespace {

using Resolution = EditorAutoPairResolver::Resolution;

// Reads the text through one interface: length, the character at an offset, a substring.
struct PlainText {
    QStringView text;
    qint64 length() const { return text.size(); }
    std::optional<char16_t> unit(qint64 i) const
    {
        if (i < 0 || i >= text.size())
            return std::nullopt;
        return text[i].unicode();
    }
    // sliced() requires a range inside the text; resolveIn clamps the selection's end and calls
    // this only when start < end.
    QString substring(qint64 at, qint64 n) const { return text.sliced(at, n).toString(); }
};

struct ModelText {
    // Held by reference, so the adapter must not outlive the model; it is built as a temporary for
    // one call.
    const EditableTextModel& model;
    qint64 length() const { return model.length(); }
    std::optional<char16_t> unit(qint64 i) const { return model.character(i); }
    QString substring(qint64 at, qint64 n) const { return model.substring(at, n); }
};

template <typename Text>
std::optional<char16_t> characterAt(const Text& text, qint64 i)
{
    const auto u = text.unit(i);
    if (!u)
        return std::nullopt;
    // The mask catches both halves of a surrogate pair, 0xD800 to 0xDFFF: 0xDE00 & 0xF800 is
    // 0xD800. Reading them as a space lets "(" typed before an emoji still get its partner.
    return (*u & 0xF800) == 0xD800 ? u' ' : *u;
}

bool shouldInsertPair(char16_t typed, std::optional<char16_t> previous, std::optional<char16_t> next)
{
    const auto& closing = EditorAutoPairResolver::closingCharacters();
    // Before ordinary text, as with "(" typed in front of "name", a partner would land between the
    // bracket and the word. The end of the text, white space and closing characters do not block
    // it.
    if (next && !Unicode::isWhiteSpace(*next) && !closing.contains(*next))
        return false;
    // This concerns quotes, which are closing characters too: the apostrophe in "don't" stays
    // single. "(" is not in the closing set, so "f(" still pairs.
    if (closing.contains(typed) && previous && (Unicode::isLetter(*previous) || Unicode::isNumber(*previous) || *previous == u'_'))
        return false;
    return true;
}

template <typename Text>
Resolution resolveIn(const QString& typed, const Text& text, const EditorDomain::EditorSelection& selection)
{
    if (!Unicode::Graphemes::isSingleCluster(u16(typed)) || typed.size() != 1)
        return Resolution::none();
    const char16_t c = typed[0].unicode();
    const qint64 start = std::max<qint64>(selection.location, 0);
    const qint64 end = std::min(start + std::max<qint64>(selection.length, 0), text.length());
    const auto next = characterAt(text, end);
    const auto previous = characterAt(text, start - 1);
    // Must come before the pair lookup, because a quote is also an opening character: typed in
    // front of the same quote it moves past it instead of inserting two more.
    if (start == end && EditorAutoPairResolver::closingCharacters().contains(c) && next == c)
        return Resolution::skipOver();
    const auto& pairs = EditorAutoPairResolver::pairs();
    const auto pair = pairs.constFind(c);
    if (pair == pairs.constEnd())
        return Resolution::none();
    const QString closing = QString(QChar(*pair));
    if (start < end) {
        const QString selected = text.substring(start, end - start);
        // With "ab" selected at 4..6, typing "(" gives "(ab)" and the selection 5..7, so the same
        // text stays selected inside the pair.
        return Resolution::editing({ typed + selected + closing, start + 1, start + 1 + selected.size() });
    }
    if (shouldInsertPair(c, previous, next))
        return Resolution::editing({ typed + closing, start + 1, start + 1 });
    return Resolution::none();
}

template <typename Text>
std::optional<Utf16Range> backspaceIn(const Text& text, qint64 caret)
{
    // A pair needs a unit on each side of the caret. This check also guarantees that previous
    // holds a value when it is dereferenced below.
    if (caret <= 0 || caret >= text.length())
        return std::nullopt;
    const auto previous = characterAt(text, caret - 1);
    const auto next = characterAt(text, caret);
    const auto& pairs = EditorAutoPairResolver::pairs();
    const auto pair = pairs.constFind(*previous);
    // In "f()" with the caret at 2, "(" is at 1 and ")" at 2, so the range is (1, 2).
    if (pair != pairs.constEnd() && next == *pair)
        return Utf16Range { caret - 1, 2 };
    return std::nullopt;
}

} // namespace

const QHash<char16_t, char16_t>& EditorAutoPairResolver::pairs()
{
    static const QHash<char16_t, char16_t> table {
        { u'(', u')' }, { u'[', u']' }, { u'{', u'}' }, { u'"', u'"' }, { u'\'', u'\'' }, { u'`', u'`' },
    };
    return table;
}

const QSet<char16_t>& EditorAutoPairResolver::closingCharacters()
{
    // These are the values of pairs(). A pair added there must have its closing character added
    // here, or it would be neither stepped over nor accepted as the next character.
    static const QSet<char16_t> set { u')', u']', u'}', u'"', u'\'', u'`' };
    return set;
}

Resolution EditorAutoPairResolver::resolve(const QString& typed, QStringView text, const EditorDomain::EditorSelection& selection) const
{
    return resolveIn(typed, PlainText { text }, selection);
}

Resolution EditorAutoPairResolver::resolve(const QString& typed, const EditableTextModel& text, const EditorDomain::EditorSelection& selection) const
{
    return resolveIn(typed, ModelText { text }, selection);
}

std::optional<Utf16Range> EditorAutoPairResolver::backspaceRange(QStringView text, qint64 caret) const
{
    return backspaceIn(PlainText { text }, caret);
}

std::optional<Utf16Range> EditorAutoPairResolver::backspaceRange(const EditableTextModel& text, qint64 caret) const
{
    return backspaceIn(ModelText { text }, caret);
}

} // namespace EditorEngine
