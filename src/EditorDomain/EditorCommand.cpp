#include "EditorDomain/EditorCommand.h"
#include "EditorDomain/EditorEditOperation.h"

namespace EditorDomain {

const EditorTransaction& EditorTransaction::empty()
{
    static const EditorTransaction transaction;
    return transaction;
}

namespace {

    // True when a boundary at `index` would fall between the two halves of a surrogate pair.
    bool splitsPair(const QString& text, qsizetype index)
    {
        return index > 0 && index < text.size() && text[index - 1].isHighSurrogate() && text[index].isLowSurrogate();
    }

} // namespace

EditorEditOperation EditorEditOperation::between(const QString& before, const QString& after, EditorSelection beforeSelection,
    EditorSelection afterSelection, EditorEditKind kind, QDateTime timestamp)
{
    const qsizetype a = before.size();
    const qsizetype b = after.size();
    qsizetype p = 0;
    while (p < a && p < b && before[p] == after[p])
        ++p;
    if (splitsPair(before, p) || splitsPair(after, p))
        --p;
    qsizetype ea = a;
    qsizetype eb = b;
    while (ea > p && eb > p && before[ea - 1] == after[eb - 1]) {
        --ea;
        --eb;
    }
    // The suffixes are equal, so a low surrogate at one boundary is at both: take it into the change.
    if ((splitsPair(before, ea) || splitsPair(after, eb)) && ea < a && eb < b) {
        ++ea;
        ++eb;
    }

    EditorEditOperation operation;
    operation.replacedRange = { p, ea - p };
    operation.replacedText = before.mid(p, ea - p);
    operation.insertedText = after.mid(p, eb - p);
    operation.beforeSelection = beforeSelection;
    operation.afterSelection = afterSelection;
    operation.kind = kind;
    operation.timestamp = std::move(timestamp);
    return operation;
}

} // namespace EditorDomain
