#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace GitInfrastructure::GitOutputText {

// Calls `line` with each line of git's output: split at LF only, a CR before the LF dropped, a
// final line break adding no empty line. A form feed, lone CR or other separator inside a line
// stays in it, so line numbers counted over the result match git's.
template <typename Line>
void forEachLine(QStringView text, Line&& line)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = size;
        QStringView piece = text.sliced(start, end - start);
        if (!last && piece.endsWith(u'\r'))
            piece.chop(1);
        line(piece);
        start = end + 1;
    }
}

// An optional sign then decimal digits, nothing else; no value for anything else or overflow.
std::optional<qint64> decimalInteger(QStringView text);

// A path field as git writes it: C-quoted (in double quotes, with backslash escapes and octal
// bytes) when it holds a quote, a backslash or a control character, else as it stands.
QString path(QStringView field);

// The path as git writes it: C-quoted when it holds a quote, a backslash or a control
// character (non-ASCII letters stay as they are), else unchanged. `path` reads it back.
QString quoted(const QString& path);

// Reads the C-quoted string that starts at `position` (at its opening quote) and moves
// `position` past the closing quote; no value when the quote is not closed.
std::optional<QString> readQuoted(QStringView text, qsizetype& position);

// Text trimmed of spaces and tabs only.
QStringView trimmedHorizontal(QStringView text);

} // namespace GitInfrastructure::GitOutputText
