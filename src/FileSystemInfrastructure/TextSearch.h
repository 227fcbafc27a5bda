#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace FileSystemInfrastructure {

// A plain substring test over the lines of UTF-8 text, read as bytes: the query is found first and
// its line worked out after. Lines end at line feeds; a carriage return before one is not part of
// the line. Without case sensitivity both sides take the full Unicode lowercase mapping
// (independent of locale): ASCII lines compare byte by byte, other lines go through ICU.
class TextSearch {
public:
    // Nothing when the query, trimmed, is shorter than `minimumCharacters` user-perceived characters.
    static std::optional<TextSearch> prepare(const QString& query, bool isCaseSensitive, qsizetype minimumCharacters = 2);

    // Calls `onLine(number, line)` for each line holding the query, in order, once per line;
    // numbers count from 1. Stops when `onLine` returns false. The text must be valid UTF-8.
    void matchingLines(QByteArrayView text, const std::function<bool(qint64, QByteArrayView)>& onLine) const;

private:
    bool lineMatchesFolded(QByteArrayView line) const;

    bool caseSensitive_ = true;
    // The query's UTF-8 bytes, lowercased when case is ignored.
    QByteArray needle_;
    bool needleIsAscii_ = true;
    std::u16string foldedNeedle_;
};

} // namespace FileSystemInfrastructure
