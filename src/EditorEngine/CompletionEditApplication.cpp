/*
 * Turns an accepted proposal into the new text and the caret that follows it. The word scan
 * supplies a default range, the insertion functions build the list of edits with the main edit
 * first, and `make` resolves that list to UTF-16 offsets, rejects overlaps and splices everything
 * in one pass. All ranges refer to the buffer as it was before any edit, so none has to be shifted
 * for the others. The main edit's place at index 0 is what later tells the caret where to go, so
 * the list must keep that order.
 */
#include "EditorEngine/CompletionEditApplication.h"

#include "Common/Utf16Text.h"

#include "EditorEngine/CompletionSession.h"

#include "Unicode/IcuRegex.h"

#include <algorithm>

namespace EditorEngine {

namespace {

bool isWordUnit(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'$';
}

// An edit reduced to offsets in the original text. `index` is its place in the unsorted list, so 0
// still marks the main edit after sorting.
struct ResolvedEdit {
    qsizetype index = 0;
    qint64 location = 0;
    qint64 length = 0;
    QString replacement;
};

// Snippet syntax flattened in three passes, compiled once for the process.
const std::vector<std::pair<Unicode::IcuRegex, std::u16string>>& snippetRules()
{
    // The passes run in this order, each on the output of the one before: `foo(${1:a}, ${2})$0`
    // becomes `foo(a, ${2})$0`, then `foo(a, )$0`, then `foo(a, )`. Defaults come out first so
    // that a bare tab stop inside one, as in `${1:$2}`, is still dropped by the last pass.
    static const auto rules = [] {
        std::vector<std::pair<Unicode::IcuRegex, std::u16string>> out;
        const std::pair<std::u16string_view, std::u16string_view> sources[] = {
            { u"\\$\\{\\d+:([^}]*)\\}", u"$1" },
            { u"\\$\\{\\d+\\}", u"" },
            { u"\\$\\d+", u"" },
        };
        for (const auto& [pattern, replacement] : sources) {
            // A pattern that doesn't compile is left out, and the remaining rules still apply.
            if (auto regex = Unicode::IcuRegex::compile(pattern))
                out.emplace_back(std::move(*regex), std::u16string(replacement));
        }
        return out;
    }();
    return rules;
}

} // namespace

CompletionReplacementContext::CompletionReplacementContext(const TextBuffer& buffer, qint64 offset)
{
    // Clamping comes first because both scans below read units next to this offset.
    const qint64 o = buffer.clampedOffset(offset);
    qint64 s = o;
    // With offset 6 in `foo.barBaz`, the scan back stops at 4 and the scan forward at 10, so
    // `barBaz` is replaced while the query is only `ba`. Between two non-word units both ranges
    // are empty, which makes the proposal a plain insertion.
    while (s > 0 && isWordUnit(buffer.unitAt(s - 1)))
        --s;
    qint64 e = o;
    while (e < buffer.utf16Length() && isWordUnit(buffer.unitAt(e)))
        ++e;
    replacementRange = EditorRange(buffer.lineColumn(s), buffer.lineColumn(e));
    queryRange = EditorRange(buffer.lineColumn(s), buffer.lineColumn(o));
    query = buffer.text(queryRange);
}

CompletionReplacementContext::CompletionReplacementContext(const TextBuffer& buffer, const EditorPosition& position)
    : CompletionReplacementContext(buffer, buffer.offset(position))
{
}

namespace CompletionInsertion {

EditorRange replacementRange(const TextBuffer& buffer, const EditorPosition& position)
{
    return CompletionReplacementContext(buffer, position).replacementRange;
}

EditorRange replacementRange(const TextBuffer& buffer, qint64 offset)
{
    return CompletionReplacementContext(buffer, offset).replacementRange;
}

QString insertText(const QString& text, InsertTextFormat format)
{
    if (format == InsertTextFormat::plainText)
        return text;
    std::u16string out(u16(text));
    for (const auto& [regex, replacement] : snippetRules())
        out = regex.replaceAll(out, replacement);
    return Common::qStringFromUtf16(out);
}

QList<TextEdit> edits(const CompletionItem& item, const TextBuffer& buffer, const EditorPosition& position,
    const std::optional<EditorRange>& replacementRange)
{
    QList<TextEdit> out;
    // The main edit must be appended first, since `make` recognises it by index 0. The format
    // applies to the main edit only; additional edits are taken literally.
    if (item.textEdit)
        out.append(TextEdit { item.textEdit->range, insertText(item.textEdit->replacement, item.insertTextFormat) });
    else
        out.append(TextEdit { replacementRange.value_or(CompletionInsertion::replacementRange(buffer, position)),
            insertText(item.insertText, item.insertTextFormat) });
    out.append(item.additionalTextEdits);
    return out;
}

} // namespace CompletionInsertion

std::optional<CompletionEditApplication> CompletionEditApplication::make(const CompletionItem& item, const TextBuffer& buffer,
    const EditorPosition& position, const std::optional<EditorRange>& replacementRange)
{
    const QList<TextEdit> edits = CompletionInsertion::edits(item, buffer, position, replacementRange);
    std::vector<ResolvedEdit> resolved;
    for (qsizetype i = 0; i < edits.size(); ++i) {
        const qint64 start = buffer.offset(edits[i].range.start);
        const qint64 end = buffer.offset(edits[i].range.end);
        // A range whose end precedes its start counts as an insertion at its start.
        resolved.push_back({ i, start, std::max<qint64>(0, end - start), edits[i].replacement });
    }
    std::vector<ResolvedEdit> sorted = resolved;
    // Ordering by location and then length lets a comparison of neighbours find every overlap.
    // Edits that merely touch pass: 2–5 followed by an insertion at 5 is accepted, while an
    // insertion at 4 or a second copy of 2–5 gives none.
    std::sort(sorted.begin(), sorted.end(), [](const ResolvedEdit& a, const ResolvedEdit& b) {
        return std::tie(a.location, a.length, a.index) < std::tie(b.location, b.length, b.index);
    });
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        if (sorted[k].location < sorted[k - 1].location + sorted[k - 1].length)
            return std::nullopt;
    }

    // One pass over the original text. At one location insertions come before a replacement,
    // so an inserted import lands before the main edit's text; insertions at the main edit's
    // own empty range follow it.
    std::sort(sorted.begin(), sorted.end(), [](const ResolvedEdit& a, const ResolvedEdit& b) {
        if (a.location != b.location)
            return a.location < b.location;
        if ((a.length == 0) != (b.length == 0))
            return a.length == 0;
        return a.index < b.index;
    });
    const QString original = buffer.storage();
    QString text;
    text.reserve(original.size());
    qint64 copied = 0;
    qint64 caret = 0;
    for (const ResolvedEdit& edit : sorted) {
        // Copies the untouched text between the previous edit and this one. The count can't be
        // negative, because overlapping edits were turned away above.
        text += QStringView(original).sliced(copied, edit.location - copied);
        text += edit.replacement;
        copied = edit.location + edit.length;
        // Later edits only append, so this caret stays right. With `import x;` and a newline
        // inserted at 0 and `fo` at 0–2 replaced by `foo`, the caret is 10 + 3 = 13.
        if (edit.index == 0)
            caret = text.size();
    }
    text += QStringView(original).sliced(copied);
    return CompletionEditApplication { edits, TextEditResult { text, EditorDomain::EditorSelection(std::clamp<qint64>(caret, 0, text.size()), 0) } };
}

std::optional<CompletionEditApplication> CompletionAcceptance::editApplication(const TextBuffer& buffer, const std::optional<EditorPosition>& position) const
{
    return CompletionEditApplication::make(item, buffer, position.value_or(anchor), replacementRange);
}

} // namespace EditorEngine
