/*
 * Builds the tokens for a window of lines from two sources: a scan that finds block comments
 * across the whole text, and regex rules run on one line at a time. Line tokens that start within
 * a block comment are dropped, and the blocks that reach the window are appended after the rest,
 * so the result as a whole is not in text order. The block spans of the last scanned snapshot are
 * kept in process-wide state under a lock.
 */
#include "EditorEngine/Syntax/RegexFallbackSyntaxProvider.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace EditorEngine {

using EditorDomain::EditorRange;

namespace {

bool rangeLess(const EditorSyntaxToken& a, const EditorSyntaxToken& b)
{
    if (a.range.start != b.range.start)
        return a.range.start < b.range.start;
    return a.range.end < b.range.end;
}

// Calls `onComment` with each block comment ending before `to`; answers where a comment still
// open at `to` starts, or -1.
template <typename OnComment>
qint64 scanBlockComments(const TextBuffer& buffer, qint64 to, OnComment&& onComment)
{
    // What "/\*[\s\S]*?\*/" finds: an opening "/*", then the first "*/" after it. Read chunk by
    // chunk, so that a large text is not copied whole on every request.
    qint64 open = -1;
    // The previous unit when it may begin "/*" or "*/"; cleared when a delimiter consumed it.
    char16_t previous = 0;
    // `open` and `previous` live outside the callback, so a delimiter split between two chunks is
    // still found.
    buffer.forEachChunk(0, to, [&](std::u16string_view chunk, qint64 start) {
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const char16_t unit = chunk[i];
            if (open < 0 && previous == u'/' && unit == u'*') {
                open = start + qint64(i) - 1;
                previous = 0;
            } else if (open >= 0 && previous == u'*' && unit == u'/') {
                onComment(open, start + qint64(i) + 1);
                open = -1;
                previous = 0;
            } else {
                previous = unit;
            }
        }
        return true;
    });
    return open;
}

} // namespace

const QSet<QString>& RegexFallbackSyntaxProvider::blockCommentLanguageIDs()
{
    // Independent of the grammars: "java", "go" and "rust" have no built-in grammar, so with the
    // built-in registry they get block comments and no line tokens.
    static const QSet<QString>* const ids = new QSet<QString> { "typescript", "tsx", "javascript", "jsx", "swift", "c",
        "cpp", "java", "css", "scss", "go", "rust", "kotlin" };
    return *ids;
}

std::vector<std::pair<qint64, qint64>> RegexFallbackSyntaxProvider::blockCommentSpans(const TextBuffer& buffer)
{
    std::vector<std::pair<qint64, qint64>> spans;
    scanBlockComments(buffer, buffer.utf16Length(), [&spans](qint64 start, qint64 end) { spans.emplace_back(start, end); });
    return spans;
}

std::optional<qint64> RegexFallbackSyntaxProvider::openBlockCommentStart(const TextBuffer& buffer, qint64 offset)
{
    const qint64 open = scanBlockComments(buffer, std::clamp<qint64>(offset, 0, buffer.utf16Length()), [](qint64, qint64) { });
    return open < 0 ? std::nullopt : std::optional(open);
}

std::shared_ptr<const std::vector<std::pair<qint64, qint64>>> RegexFallbackSyntaxProvider::sharedBlockCommentSpans(const TextBuffer& buffer)
{
    // A view colours one window after another of the same text: the whole-text scan is done once
    // per snapshot. Any thread.
    static std::mutex mutex;
    static std::weak_ptr<const void> identity;
    static std::shared_ptr<const std::vector<std::pair<qint64, qint64>>> spans;
    {
        const std::lock_guard lock(mutex);
        // `spans` is null until the first store, so an identity that was never set is not
        // compared.
        if (spans && buffer.isSnapshot(identity))
            return spans;
    }
    // Scanned without the lock, so a long text does not hold up other threads. Two threads that
    // miss together both scan, and the last to store is remembered. Callers hold their spans
    // through the shared pointer, even after another text replaces them.
    auto found = std::make_shared<const std::vector<std::pair<qint64, qint64>>>(blockCommentSpans(buffer));
    const std::lock_guard lock(mutex);
    identity = buffer.snapshotIdentity();
    spans = found;
    return found;
}

QList<EditorSyntaxToken> RegexFallbackSyntaxProvider::tokens(const TextBuffer& buffer, const SyntaxTokenRequest& request) const
{
    const qint64 lineCount = buffer.lineCount();
    const auto& range = request.lineRange;
    // Lines count from 1 and both bounds are included. In a text of 100 lines, 0 to 500 becomes 1
    // to 100, while 120 to 130 becomes 120 to 100 and yields nothing.
    const qint64 lastLine = range && range->upperBound < lineCount ? range->upperBound : lineCount;
    const qint64 firstLine = range && range->lowerBound >= 2 ? range->lowerBound : 1;
    if (lastLine < firstLine)
        return {};

    // Block comments over the whole text, in text order (the matches do not overlap).
    // Only those that reach the requested lines become tokens: a large text may have hundreds of
    // thousands.
    QList<EditorSyntaxToken> blocks;
    if (blockCommentLanguageIDs().contains(request.languageID)) {
        // lineStartOffset takes an index from 0, so firstLine - 1 is the first line wanted, and
        // lastLine below is the line after the window.
        const qint64 from = buffer.lineStartOffset(firstLine - 1);
        const qint64 to = lastLine < lineCount ? buffer.lineStartOffset(lastLine) : buffer.utf16Length();
        for (const auto& [start, end] : *sharedBlockCommentSpans(buffer)) {
            // A comment starting exactly at `to`, on the line after the window, passes here and is
            // dropped by the line check at the end.
            if (end >= from && start <= to)
                blocks << EditorSyntaxToken::make(EditorRange(buffer.lineColumn(start), buffer.lineColumn(end)), EditorSyntaxTokenKind::comment,
                    buffer.substring(start, end - start));
        }
    }
    const auto insideBlock = [&blocks](const EditorSyntaxToken& token) {
        // The last block starting at or before the token.
        auto after = std::upper_bound(blocks.cbegin(), blocks.cend(), token.range.start,
            [](const EditorDomain::EditorPosition& position, const EditorSyntaxToken& block) { return position < block.range.start; });
        return after != blocks.cbegin() && token.range.start < std::prev(after)->range.end;
    };

    QList<EditorSyntaxToken> result;
    const auto grammar = registry.grammars.constFind(request.languageID);
    if (grammar != registry.grammars.cend()) {
        // Copies of the shared rules: each has a matcher of its own for this call.
        std::vector<CompiledRegexSyntaxRule> rules
            = RegexSyntaxCompilationCache::shared().compiledRules(request.languageID, grammar->rules);
        for (qint64 n = firstLine; n <= lastLine; ++n) {
            for (EditorSyntaxToken& token : lineTokens(buffer.lineInfo(n), rules, maxHighlightedLineUTF16Length)) {
                // The css grammar's own comment rule also matches a block comment held on one
                // line. That token starts where the block does and goes here, so the comment is
                // not listed twice.
                if (!insideBlock(token))
                    result << std::move(token);
            }
        }
    }
    for (const EditorSyntaxToken& block : blocks) {
        if (block.range.end.line >= firstLine && block.range.start.line <= lastLine)
            result << block;
    }
    return result;
}

// Knows this line alone: one in the middle of a block comment is tokenized as if it were code. A
// language without a grammar gives an empty list.
QList<EditorSyntaxToken> RegexFallbackSyntaxProvider::tokenizeLine(const LineInfo& line, const QString& languageID,
    const QHash<QString, RegexSyntaxGrammar>& grammars, qint64 maxLength)
{
    const auto grammar = grammars.constFind(languageID);
    if (grammar == grammars.cend())
        return {};
    std::vector<CompiledRegexSyntaxRule> rules = RegexSyntaxCompilationCache::shared().compiledRules(languageID, grammar->rules);
    return lineTokens(line, rules, maxLength);
}

QList<EditorSyntaxToken> RegexFallbackSyntaxProvider::lineTokens(const LineInfo& line, std::vector<CompiledRegexSyntaxRule>& rules,
    qint64 maxLength)
{
    if (line.text.isEmpty() || line.text.size() > maxLength)
        return {};
    const qint64 lineNumber = std::max<qint64>(line.number, 1);
    const std::u16string_view text = u16(line.text);
    QList<EditorSyntaxToken> tokens;
    for (const CompiledRegexSyntaxRule& rule : rules) {
        // A negative group falls back to 0, the whole match; the upper bound keeps the cast to 32
        // bits from overflowing.
        const auto group = static_cast<std::int32_t>(std::clamp<qint64>(rule.captureGroup, 0, INT32_MAX));
        for (const auto& match : rule.regex.allGroupMatches(text, group)) {
            // Skips matches with no value for the group and empty ones, which would give tokens of
            // no width.
            if (!match || match->length < 1)
                continue;
            // Match offsets count from 0, columns from 1 with an exclusive end: a match at 4 of
            // length 3 covers columns 5 to 8.
            tokens << EditorSyntaxToken::make(EditorRange(lineNumber, match->start + 1, lineNumber, match->start + match->length + 1),
                rule.kind, line.text.mid(match->start, match->length));
        }
    }
    // Stable, so that tokens of the same range stay in rule order. In JavaScript, "Map(" gives
    // type, type and function over the same three letters; all are kept, as only comments and
    // strings hide others.
    std::stable_sort(tokens.begin(), tokens.end(), rangeLess);
    return removingOverlaps(std::move(tokens));
}

QList<EditorSyntaxToken> RegexFallbackSyntaxProvider::removingOverlaps(QList<EditorSyntaxToken> tokens)
{
    QList<std::pair<qint64, qint64>> comments;
    QList<std::pair<qint64, qint64>> strings;
    for (const EditorSyntaxToken& token : tokens) {
        if (token.kind == EditorSyntaxTokenKind::comment)
            comments << std::pair(token.range.start.column, token.range.end.column);
        else if (token.kind == EditorSyntaxTokenKind::string)
            strings << std::pair(token.range.start.column, token.range.end.column);
    }
    if (comments.isEmpty() && strings.isEmpty())
        return tokens;
    const auto startsInside = [](const QList<std::pair<qint64, qint64>>& spans, qint64 column) {
        return std::any_of(spans.cbegin(), spans.cend(), [column](const auto& span) { return span.first <= column && column < span.second; });
    };
    QList<EditorSyntaxToken> kept;
    kept.reserve(tokens.size());
    for (EditorSyntaxToken& token : tokens) {
        const qint64 column = token.range.start.column;
        // In `n = "12" // 34` the number 12 starts inside the string and 34 inside the comment;
        // both go, leaving the string and the comment.
        if (token.kind != EditorSyntaxTokenKind::comment) {
            if (startsInside(comments, column))
                continue;
            // Strings are not tested against strings, nor comments against comments: each would
            // find its own span and drop itself.
            if (token.kind != EditorSyntaxTokenKind::string && startsInside(strings, column))
                continue;
        }
        kept << std::move(token);
    }
    return kept;
}

} // namespace EditorEngine
