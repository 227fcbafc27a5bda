#pragma once

#include "EditorDomain/EditorSyntaxToken.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace EditorEngine {

// One rule of a regex grammar: an ICU pattern whose matches (or one capture group of them) become
// tokens of a kind.
struct RegexSyntaxRule {
    // Option bit set: `caseInsensitive` is the only option the grammars use.
    static constexpr quint32 caseInsensitive = 1;

    QString pattern;
    EditorDomain::EditorSyntaxTokenKind kind = EditorDomain::EditorSyntaxTokenKind::plain;
    quint32 options = 0;
    // 0 the whole match, 1 the first group.
    qint64 captureGroup = 0;

    bool operator==(const RegexSyntaxRule&) const = default;
};

// The rules of one or more languages, in the order they run.
struct RegexSyntaxGrammar {
    QStringList languageIDs;
    QList<RegexSyntaxRule> rules;

    // The seven rules shared by C-like and script languages: keywords, type words, capitalised
    // names, numbers, called names, quoted texts and the line comment.
    static RegexSyntaxGrammar cLike(QStringList languageIDs, const QStringList& keywords, const QStringList& types,
        const QString& lineComment);

    bool operator==(const RegexSyntaxGrammar&) const = default;
};

} // namespace EditorEngine
