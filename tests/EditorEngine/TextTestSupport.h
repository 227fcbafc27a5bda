/*
 * Supplies what the text tests share: printers that make failed comparisons readable, a scan of a
 * whole text to check incrementally kept line indexes against, and random text to drive them. A
 * test edits such text, builds a ReferenceIndex from the result and compares its two lists, where
 * entries at the same position describe the same line.
 */
#pragma once

#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorSelection.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <ostream>

namespace EditorDomain {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to stay in the
// namespace of their types.
inline void PrintTo(const EditorPosition& p, std::ostream* os) { *os << "(" << p.line << ":" << p.column << ")"; }
inline void PrintTo(const EditorRange& r, std::ostream* os) { *os << "(" << r.start.line << ":" << r.start.column << "-" << r.end.line << ":" << r.end.column << ")"; }
inline void PrintTo(const EditorSelection& s, std::ostream* os) { *os << "{" << s.location << "," << s.length << "}"; }
inline void PrintTo(const Utf16Range& r, std::ostream* os) { *os << "{" << r.location << "," << r.length << "}"; }
} // namespace EditorDomain

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace EditorEngineTest {

// A fresh line scan written straight from the rules, the oracle for the incremental indexes.
struct ReferenceIndex {
    QList<qint64> starts;
    QList<qint64> contentLengths;

    // finalBreakStartsLine: a break that ends the text starts an empty last line.
    ReferenceIndex(const QString& text, bool finalBreakStartsLine)
    {
        const qint64 n = text.size();
        starts.append(0);
        for (qint64 i = 0; i < n;) {
            const QChar u = text[i];
            qint64 next = i + 1;
            // CR LF is one break: in "a\r\nb" next goes from 2 to 3, so the starts are 0 and 3.
            if (u == u'\r' && next < n && text[next] == u'\n')
                next = i + 2;
            if ((u == u'\n' || u == u'\r') && (finalBreakStartsLine || next < n))
                starts.append(next);
            i = next;
        }
        for (qsizetype j = 0; j < starts.size(); ++j) {
            const qint64 end = j + 1 < starts.size() ? starts[j + 1] : n;
            qint64 k = end - starts[j];
            // For "a\n" without a final empty line, the single line spans 2 units and k drops to
            // 1.
            while (k > 0 && (text[starts[j] + k - 1] == u'\r' || text[starts[j] + k - 1] == u'\n'))
                --k;
            contentLengths.append(k);
        }
    }
};

// Texts heavy in line breaks and surrogates, where incremental indexes go wrong.
inline QString randomText(QRandomGenerator& random, int tokens)
{
    // Neighbouring tokens can join, a CR with a following LF or two lone halves into a pair, and a
    // token is one to three units long, so the token count is not the text length.
    static const QString alphabet[] = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\r"), QStringLiteral("\n"),
        QStringLiteral("\r\n"), QString(QChar(0xD83D)) + QChar(0xDE00), QString(QChar(0xD83D)), QString(QChar(0xDE00)),
        QStringLiteral("\u00e9"), QStringLiteral("xyz") };
    QString out;
    for (int i = 0; i < tokens; ++i)
        out += alphabet[random.bounded(int(std::size(alphabet)))];
    return out;
}

} // namespace EditorEngineTest
