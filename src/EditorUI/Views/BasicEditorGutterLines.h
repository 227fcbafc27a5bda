#pragma once

#include <QList>

#include <initializer_list>
#include <optional>

namespace EditorUI {

// The line numbers a gutter shows, top to bottom, kept as runs of consecutive lines: a text
// without folds is one run however many lines it has, so making, comparing and reading the
// lines of a 2-million-line file costs no more than for a short one. Runs are kept joined, so
// equal lines compare equal.
class BasicEditorGutterLines {
public:
    BasicEditorGutterLines() = default;
    BasicEditorGutterLines(std::initializer_list<qint64> lines);
    BasicEditorGutterLines(const QList<qint64>& lines);

    // `count` lines from `first` on, after the ones already there.
    void append(qint64 first, qint64 count = 1);

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // The line of row `index`.
    qint64 at(qsizetype index) const;
    qint64 largest() const;
    // The row showing the line; none when the line is not shown.
    std::optional<qsizetype> indexOf(qint64 line) const;
    QList<qint64> toList() const;

    bool operator==(const BasicEditorGutterLines&) const = default;

private:
    struct Run {
        qint64 first = 1;
        qint64 count = 0;
        // The row of `first`.
        qsizetype start = 0;
        bool operator==(const Run&) const = default;
    };
    QList<Run> runs_;
    qsizetype size_ = 0;
};

} // namespace EditorUI
