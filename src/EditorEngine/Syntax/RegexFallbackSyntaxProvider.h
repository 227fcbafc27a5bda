#pragma once

#include "EditorEngine/Syntax/RegexSyntaxCompilationCache.h"
#include "EditorEngine/Syntax/RegexSyntaxRegistry.h"
#include "EditorEngine/Syntax/SyntaxTokenProvider.h"

#include <QSet>

#include <memory>
#include <optional>

#include <utility>
#include <vector>

namespace EditorEngine {

// Highlights every language that has a regex grammar, line by line: each rule's matches on a line
// become tokens, and tokens that start inside a comment or a string of the same line are dropped.
// For a fixed set of languages, block comments are found over the whole text. Lines longer than
// the limit get no line tokens.
class RegexFallbackSyntaxProvider final : public SyntaxTokenProvider {
public:
    RegexFallbackSyntaxProvider(RegexSyntaxRegistry registry, qint64 maxHighlightedLineUTF16Length)
        : registry(std::move(registry)), maxHighlightedLineUTF16Length(maxHighlightedLineUTF16Length)
    {
    }

    RegexSyntaxRegistry registry;
    qint64 maxHighlightedLineUTF16Length;

    bool supports(const QString& languageID) const override { return registry.grammars.contains(languageID); }
    // Does not consult `supports`: a language without a grammar still gets its block comments.
    QList<EditorSyntaxToken> tokens(const TextBuffer& buffer, const SyntaxTokenRequest& request) const override;

    // The languages whose block comments are found over the whole text.
    static const QSet<QString>& blockCommentLanguageIDs();
    // The block comments' [start, end) offsets in text order: "/*", the shortest run of anything, "*/".
    static std::vector<std::pair<qint64, qint64>> blockCommentSpans(const TextBuffer& buffer);
    // The start of a block comment still open at an offset: a "/*" before it and no "*/" between.
    static std::optional<qint64> openBlockCommentStart(const TextBuffer& buffer, qint64 offset);
    // The same, remembered for the last snapshot asked about.
    static std::shared_ptr<const std::vector<std::pair<qint64, qint64>>> sharedBlockCommentSpans(const TextBuffer& buffer);

    // The tokens of one line, sorted by range with overlaps removed.
    static QList<EditorSyntaxToken> tokenizeLine(const LineInfo& line, const QString& languageID,
        const QHash<QString, RegexSyntaxGrammar>& grammars, qint64 maxLength);
    // Drops tokens that start inside a comment (all but comments) or a string (all but comments
    // and strings) of the same line, comparing start columns.
    static QList<EditorSyntaxToken> removingOverlaps(QList<EditorSyntaxToken> tokens);

private:
    static QList<EditorSyntaxToken> lineTokens(const LineInfo& line, std::vector<CompiledRegexSyntaxRule>& rules, qint64 maxLength);
};

} // namespace EditorEngine
