#pragma once

#include "EditorEngine/Syntax/SyntaxTokenProvider.h"

#include <QStringList>

#include <ostream>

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
    if (lines)
        r.lineRange = EditorEngine::SyntaxTokenRequest::LineRange { lines->first, lines->second };
    r.documentID = std::move(documentID);
    return r;
}

} // namespace SyntaxTesting

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "\n  " << list.join(QStringLiteral("\n  ")).toStdString();
}
QT_END_NAMESPACE
