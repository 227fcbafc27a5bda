/*
 * Gives the syntax tests their common helpers: tokens as readable text, short token requests, and
 * a memory-pressure setup that stays silent. The setup hands out one end of a socket pair as a
 * trigger and keeps the other, so it has to outlive whatever uses its options.
 */
#pragma once

#include "EditorEngine/Syntax/SyntaxTokenProvider.h"

#include "Platform/MemoryPressureSource.h"

#include <QStringList>

#include <ostream>

#include <sys/socket.h>
#include <unistd.h>

namespace SyntaxTesting {

using EditorEngine::EditorSyntaxToken;

// "line:col-line:col kind text", one token per entry: failures show what came out.
inline QStringList describe(const QList<EditorSyntaxToken>& tokens)
{
    QStringList out;
    for (const EditorSyntaxToken& token : tokens)
        out << QStringLiteral("%1:%2-%3:%4 %5 %6")
                   .arg(token.range.start.line)
                   .arg(token.range.start.column)
                   .arg(token.range.end.line)
                   .arg(token.range.end.column)
                   .arg(DomainCoding::rawValue(token.kind), token.text)
                   .trimmed();
    return out;
}

inline EditorEngine::SyntaxTokenRequest request(QString language, std::optional<std::pair<qint64, qint64>> lines = std::nullopt,
    std::optional<QString> documentID = std::nullopt)
{
    EditorEngine::SyntaxTokenRequest r;
    r.languageID = std::move(language);
    // Without lines the range stays unset, which asks for the whole text.
    if (lines)
        r.lineRange = EditorEngine::SyntaxTokenRequest::LineRange { lines->first, lines->second };
    r.documentID = std::move(documentID);
    return r;
}

// Memory-pressure options whose triggers never fire by themselves: tests inject the events.
// Keeps the far ends of its socket pairs open for its own lifetime.
struct QuietPressure {
    // Shared with the trigger function, which may be copied along with the options; this also lets
    // the const options() add to the list.
    std::shared_ptr<std::vector<int>> farEnds = std::make_shared<std::vector<int>>();

    Platform::MemoryPressureSource::Options options(std::chrono::milliseconds quietPeriod = std::chrono::minutes(10)) const
    {
        Platform::MemoryPressureSource::Options o;
        o.quietPeriod = quietPeriod;
        // Nothing is ever written to the far end, so the near one never becomes readable. The
        // caller receives the near end, or a negative errno when no pair could be made.
        o.openTrigger = [ends = farEnds](const QByteArray&) {
            int pair[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
                return -errno;
            ends->push_back(pair[1]);
            return pair[0];
        };
        return o;
    }
    ~QuietPressure()
    {
        for (int fd : *farEnds)
            ::close(fd);
    }
};

} // namespace SyntaxTesting

// googletest finds PrintTo() through the namespace of the argument's type, and QStringList is a
// QList, so the overload has to sit in Qt's namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "\n  " << list.join(QStringLiteral("\n  ")).toStdString();
}
QT_END_NAMESPACE
