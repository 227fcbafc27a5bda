/*
 * Maps rows to line numbers and back through runs that each know the row they start at. Everything
 * is built through append, which keeps those starts and the total size in step.
 */
#include "EditorUI/Views/BasicEditorGutterLines.h"

#include <algorithm>

namespace EditorUI {

BasicEditorGutterLines::BasicEditorGutterLines(std::initializer_list<qint64> lines)
{
    for (const qint64 line : lines)
        append(line);
}

BasicEditorGutterLines::BasicEditorGutterLines(const QList<qint64>& lines)
{
    for (const qint64 line : lines)
        append(line);
}

void BasicEditorGutterLines::append(qint64 first, qint64 count)
{
    if (count <= 0)
        return;
    if (!runs_.isEmpty() && runs_.last().first + runs_.last().count == first)
        runs_.last().count += count;
    else
        runs_.append({ first, count, size_ });
    size_ += count;
}

qint64 BasicEditorGutterLines::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size_);
    // Finds the first run starting after the row and steps back one, which works because the first
    // run starts at 0. With runs 1–3 and 10–12, row 4 gives 10 + (4 - 3) = 11.
    const auto run = std::upper_bound(runs_.cbegin(), runs_.cend(), index, [](qsizetype row, const Run& each) { return row < each.start; }) - 1;
    return run->first + (index - run->start);
}

qint64 BasicEditorGutterLines::largest() const
{
    qint64 largest = 0;
    for (const Run& run : runs_)
        largest = std::max(largest, run.first + run.count - 1);
    return largest;
}

std::optional<qsizetype> BasicEditorGutterLines::indexOf(qint64 line) const
{
    // Lines may come in any order: runs are few, so each is looked at.
    for (const Run& run : runs_) {
        if (line >= run.first && line < run.first + run.count)
            return run.start + (line - run.first);
    }
    return std::nullopt;
}

QList<qint64> BasicEditorGutterLines::toList() const
{
    QList<qint64> lines;
    lines.reserve(size_);
    for (const Run& run : runs_) {
        for (qint64 line = run.first; line < run.first + run.count; ++line)
            lines.append(line);
    }
    return lines;
}

} // namespace EditorUI
