#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace EditorEngine {

// A foldable span of whole lines: the start line stays visible, the lines after it through the
// end line are hidden when it is folded. Built normalised: start at least 1, end at least start.
struct FoldingRange {
    enum class Kind { braces, indentation };

    qint64 startLine = 1;
    qint64 endLine = 1;
    Kind kind = Kind::braces;

    FoldingRange() = default;
    FoldingRange(qint64 startLine, qint64 endLine, Kind kind);

    static QString rawValue(Kind kind);
    // None for anything but "braces" and "indentation".
    static std::optional<Kind> kindFromRawValue(const QString& raw);

    // "braces-3-10".
    QString id() const;
    // The hidden lines (start + 1 through end); none when the range spans one line.
    std::optional<std::pair<qint64, qint64>> hiddenLineRange() const;
    bool hides(qint64 line) const { return startLine < line && line <= endLine; }

    bool operator==(const FoldingRange&) const = default;
};

size_t qHash(const FoldingRange& range, size_t seed = 0);

} // namespace EditorEngine
