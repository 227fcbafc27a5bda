/*
 * Keeps a completion list in step with its query and tracks which proposal is selected. The full
 * answer is kept beside the filtered list, and each query change filters the full answer again, so
 * shortening the query brings proposals back. The selected index refers to the filtered list, so
 * the two must change together.
 */
#include "EditorEngine/CompletionSession.h"

#include "Common/Utf16Text.h"

#include "EditorEngine/TextBuffer.h"

#include "Unicode/CharacterProperties.h"

namespace EditorEngine {

namespace {

QString lowered(const QString& text)
{
    // Full lower-casing can change a text's length, so the result serves only for comparison with
    // other lowered text, not for offsets.
    const std::u16string lower = Unicode::toLower(u16(text));
    return Common::qStringFromUtf16(lower);
}

} // namespace

CompletionSession::CompletionSession(EditorDomain::EditorPosition anchor, std::optional<EditorDomain::EditorRange> replacementRange,
    QString query, QList<CompletionItem> items, std::optional<qsizetype> selectedIndex)
    : anchor(anchor), replacementRange(replacementRange), query(std::move(query)), items(std::move(items))
{
    // Reads the members, because the parameters of the same names have already been moved from.
    filteredItems = filter(this->items, this->query);
    // The empty case is split off because the clamp's upper bound would be −1, below its lower
    // bound.
    if (filteredItems.isEmpty())
        this->selectedIndex.reset();
    else
        this->selectedIndex = std::clamp<qsizetype>(selectedIndex.value_or(0), 0, filteredItems.size() - 1);
}

QList<CompletionItem> CompletionSession::filter(const QList<CompletionItem>& items, const QString& query)
{
    if (query.isEmpty())
        return items;
    const QString q = lowered(query);
    QList<CompletionItem> kept;
    for (const CompletionItem& item : items) {
        if (lowered(item.label).startsWith(q) || (item.filterText && lowered(*item.filterText).startsWith(q)) || lowered(item.insertText).startsWith(q))
            kept.append(item);
    }
    return kept;
}

std::optional<CompletionItem> CompletionSession::selectedItem() const
{
    // The fields are public, so the index is checked against the list before use.
    if (!selectedIndex || *selectedIndex < 0 || *selectedIndex >= filteredItems.size())
        return std::nullopt;
    return filteredItems[*selectedIndex];
}

std::optional<CompletionAcceptance> CompletionSession::acceptance() const
{
    auto item = selectedItem();
    if (!item)
        return std::nullopt;
    return CompletionAcceptance { std::move(*item), query, anchor, replacementRange };
}

void CompletionSession::updateQuery(const QString& newQuery, std::optional<EditorDomain::EditorRange> newReplacementRange)
{
    // The id must be taken before filtering, while the index still refers to the old list.
    std::optional<QString> selectedID;
    if (auto item = selectedItem())
        selectedID = item->id;
    query = newQuery;
    // Without a new range the previous one stays in force.
    if (newReplacementRange)
        replacementRange = newReplacementRange;
    filteredItems = filter(items, query);
    selectedIndex.reset();
    if (selectedID) {
        for (qsizetype i = 0; i < filteredItems.size(); ++i) {
            if (filteredItems[i].id == *selectedID) {
                selectedIndex = i;
                break;
            }
        }
    }
    if (!selectedIndex && !filteredItems.isEmpty())
        selectedIndex = 0;
}

void CompletionSession::moveSelectionUp()
{
    const qsizetype n = filteredItems.size();
    if (n == 0) {
        selectedIndex.reset();
        return;
    }
    // Adding n − 1 avoids a negative remainder: with three items, 0 becomes (0 + 2) % 3 = 2.
    selectedIndex = (selectedIndex.value_or(0) + n - 1) % n;
}

void CompletionSession::moveSelectionDown()
{
    const qsizetype n = filteredItems.size();
    if (n == 0) {
        selectedIndex.reset();
        return;
    }
    // An absent selection counts as the last item, so the first step down lands on 0.
    selectedIndex = (selectedIndex.value_or(n - 1) + 1) % n;
}

} // namespace EditorEngine
