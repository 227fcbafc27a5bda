/*
 * Turns a comparison into what a unified or side-by-side diff view shows: one side's text, the
 * changes marked in it, the folds over unchanged stretches, and the gap and header rows between
 * them. unifiedLines() flattens the hunks into one side's lines, foldRanges() picks the lines to
 * hide, widgetRows() places the extra rows, and projection() packs everything together. The left
 * side is folded from the right side's folds, so both hide facing lines. Line numbers are 1-based
 * positions in the flattened text, not in the file. A fold with bounds lower and upper hides lines
 * lower + 1 to upper and leaves lower visible.
 */
#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"
#include "EditorDomain/EditorLanguageRegistry.h"

#include "Unicode/Graphemes.h"
#include "Unicode/IcuRegex.h"

#include <algorithm>
#include <limits>

namespace EditorDomain {

namespace {

    using Builder = EditorComparisonUnifiedDiffBuilder;

    // Borrows the characters without copying, so the result is valid only as long as the text
    // behind it.
    std::u16string_view utf16(QStringView text)
    {
        return { text.utf16(), static_cast<size_t>(text.size()) };
    }

    // Spaces, tabs and the other horizontal whitespace characters.
    bool isBlank(QChar c)
    {
        // Most characters are ASCII and are settled here without a category lookup. Line breaks
        // are not blanks, while a no-break space is one through the category test below.
        if (c.unicode() < 0x80)
            return c == u' ' || c == u'\t';
        return c.category() == QChar::Separator_Space;
    }

    // Returns a view into the same text; a line of nothing but blanks gives an empty view.
    QStringView trimmedBlanks(QStringView text)
    {
        qsizetype start = 0;
        qsizetype end = text.size();
        while (start < end && isBlank(text[start]))
            ++start;
        while (end > start && isBlank(text[end - 1]))
            --end;
        return text.mid(start, end - start);
    }

    // A Markdown heading names itself: the text without its number signs and the blanks after them.
    QString headingContext(QStringView trimmed)
    {
        // Compiled once per thread, because buildSideBySide() may have projections running on two
        // threads at a time.
        thread_local const auto pattern = Unicode::IcuRegex::compile(u"^#+\\s*");
        // If the pattern does not compile, the heading is shown with its number signs.
        if (!pattern)
            return trimmed.toString();
        const auto match = pattern->firstMatch(utf16(trimmed));
        if (!match)
            return trimmed.toString();
        // For "## Setup" the match starts at 0 with length 3, which leaves "Setup".
        return trimmed.left(match->start).toString() + trimmed.mid(match->start + match->length).toString();
    }

    // A declaration is named by its text up to the opening brace, at most 100 characters.
    QString declarationContext(QStringView trimmed)
    {
        // "class Foo {" becomes "class Foo"; a line without a brace is used whole.
        const qsizetype brace = trimmed.indexOf(u'{');
        const QStringView head = trimmedBlanks(brace < 0 ? trimmed : trimmed.left(brace));
        const auto text = utf16(head);
        // If the longest allowed prefix is already the entire text, nothing is cut. Otherwise the
        // prefix is one character shorter, so that with the ellipsis it still fits the limit.
        // Cutting by graphemes keeps combined characters whole.
        if (Unicode::Graphemes::prefixLength(text, Builder::maxContextLength) == static_cast<std::int32_t>(text.size()))
            return head.toString();
        return head.left(Unicode::Graphemes::prefixLength(text, Builder::maxContextLength - 1)).toString() + QChar(0x2026);
    }

    // What one line offers to the walk upward from a stretch's first line. Declarations are only
    // looked for on lines indented less than `declarationBelow`: no stretch could use the others.
    struct LineClass {
        bool blank = true;
        bool heading = false;
        bool declaration = false;
        // Stays 0 for blank lines and headings, so it has a meaning only after those two are ruled
        // out.
        qint64 indentation = 0;
    };

    // Stops at the first answer that settles the line: blank, then heading, then declaration. The
    // declaration tests cost most and therefore come last.
    LineClass classify(QStringView line, bool markdown, qint64 declarationBelow = std::numeric_limits<qint64>::max())
    {
        LineClass result;
        qsizetype first = 0;
        while (first < line.size() && isBlank(line[first]))
            ++first;
        result.blank = first == line.size();
        if (result.blank)
            return result;
        // The number sign may be indented. Outside Markdown such a line goes on to the declaration
        // tests like any other.
        result.heading = markdown && line[first] == u'#';
        if (!result.heading) {
            result.indentation = Builder::indentationWidth(line);
            // A declaration must be indented less than the line it names, so one at exactly this
            // width is of no use either.
            if (result.indentation < declarationBelow) {
                const QStringView trimmed = trimmedBlanks(line);
                result.declaration = Builder::isDeclarationLine(trimmed) || Builder::isFunctionHeader(trimmed);
            }
        }
        return result;
    }

    // Expects a line that classify() found to be a heading or a declaration; anything but a
    // heading is treated as a declaration.
    QString contextFrom(QStringView line, const LineClass& cls)
    {
        const QStringView trimmed = trimmedBlanks(line);
        return cls.heading ? headingContext(trimmed) : declarationContext(trimmed);
    }

    // The contexts of many lines in ascending order in one pass: the walk upward from line L ends
    // at the nearest heading, or at the nearest declaration indented less than L, so a sweep that
    // remembers the last heading and the last declaration of each smaller indentation answers
    // every line at once, where separate walks could each cross the whole file.
    class ContextSweep {
    public:
        // `widest`: the largest indentation of a line that will be asked about.
        ContextSweep(const QStringList& lines, qint64 widest, bool markdown) : lines_(lines), widest_(widest), markdown_(markdown) { }

        // Must be called with ascending line numbers: the sweep never goes back, so an earlier
        // line asked about later could be given a context that stands below it. Lines outside the
        // text get an empty context.
        QString contextOf(qint64 line)
        {
            if (line < 1 || line > lines_.size())
                return {};
            advanceTo(line);
            const QStringView text = lines_[line - 1];
            const QStringView trimmed = trimmedBlanks(text);
            if (markdown_ && trimmed.startsWith(u'#'))
                return headingContext(trimmed);
            // Nothing stands above the first line.
            if (line == 1)
                return {};
            const qint64 width = Builder::indentationWidth(text);
            qint64 best = lastHeading_;
            for (auto it = declarations_.rbegin(); it != declarations_.rend(); ++it) {
                if (it->indentation < width) {
                    best = std::max(best, it->line);
                    break;
                }
            }
            // Still 0, so there is neither a heading nor a fitting declaration above.
            if (best < 1)
                return {};
            return contextFrom(lines_[best - 1], classify(lines_[best - 1], markdown_));
        }

    private:
        struct Declaration {
            qint64 indentation;
            qint64 line;
        };

        // Takes in every line before `line`.
        void advanceTo(qint64 line)
        {
            // next_ survives between calls, so each line is classified at most once however many
            // stretches are asked about. The line itself is left out, as it cannot be its own
            // context from above.
            for (; next_ < line; ++next_) {
                const LineClass cls = classify(lines_[next_ - 1], markdown_, widest_);
                if (cls.blank)
                    continue;
                if (cls.heading) {
                    // The stored declarations stay; contextOf() compares line numbers to decide
                    // whether the heading or a declaration is nearer.
                    lastHeading_ = next_;
                } else if (cls.declaration) {
                    // A newer declaration at the same or a smaller indentation serves every later
                    // line the older ones at that indentation or deeper could serve.
                    while (!declarations_.empty() && declarations_.back().indentation >= cls.indentation)
                        declarations_.pop_back();
                    // After the removals the last entry is indented less than this one, which
                    // keeps the order contextOf() relies on. Stored indentations 0, 4, 8 followed
                    // by a new 4 become 0, 4.
                    declarations_.push_back({ cls.indentation, next_ });
                }
            }
        }

        // A reference only, so the list must outlive the sweep.
        const QStringList& lines_;
        qint64 widest_;
        bool markdown_;
        // The first line not yet classified, 1-based.
        qint64 next_ = 1;
        // 0 means that no heading has been seen.
        qint64 lastHeading_ = 0;
        std::vector<Declaration> declarations_; // indentation and line both ascending
    };

    qint64 hiddenLineCount(const std::vector<HalfOpenRange>& ranges)
    {
        qint64 hidden = 0;
        for (const HalfOpenRange& range : ranges)
            hidden += range.upper - range.lower;
        return hidden;
    }

    EditorUnifiedDiffProjection projection(const Builder::UnifiedLines& u, std::vector<HalfOpenRange> folds, bool markdown)
    {
        // Computed before the folds are moved into the result on the next statement.
        std::vector<EditorWidgetRow> rows = Builder::widgetRows(folds, u.lines.size(), u.lines, markdown);
        // Deleted lines are not part of the text but take rows of their own, so 20 lines with 3
        // deleted ones give 23 rendered rows.
        return EditorUnifiedDiffProjection::make(u.lines.join(u'\n'), u.decorations, u.deletionBlocks, u.lines.size() + u.deletedLineCount,
            std::move(folds), std::nullopt, std::move(rows));
    }

} // namespace

EditorUnifiedDiffProjection EditorUnifiedDiffProjection::make(QString newText, std::vector<EditorLineDecoration> decorations,
    std::vector<EditorDeletionBlock> deletionBlocks, qint64 renderedRowCount, std::vector<HalfOpenRange> foldRanges,
    std::optional<qint64> visibleRowCount, std::vector<EditorWidgetRow> widgetRows)
{
    EditorUnifiedDiffProjection result;
    result.newText = std::move(newText);
    result.decorations = std::move(decorations);
    result.deletionBlocks = std::move(deletionBlocks);
    result.renderedRowCount = renderedRowCount;
    // Without a given count, the visible rows are the rendered ones minus the hidden lines: 23
    // rendered and 8 hidden leave 15. This has to run before foldRanges is moved from below.
    result.visibleRowCount = visibleRowCount ? *visibleRowCount : std::max<qint64>(0, renderedRowCount - hiddenLineCount(foldRanges));
    result.foldRanges = std::move(foldRanges);
    result.widgetRows = std::move(widgetRows);
    return result;
}

// One shared instance, built on the first call and returned by reference.
const EditorUnifiedDiffProjection& EditorUnifiedDiffProjection::empty()
{
    static const EditorUnifiedDiffProjection projection;
    return projection;
}

// isDeclarationLine() skips pieces shorter than 2 or longer than 10 characters, the lengths of
// "fn" and "subroutine". A keyword outside that range would never match unless those limits change
// too.
const QStringList& EditorComparisonUnifiedDiffBuilder::declarationKeywords()
{
    static const QStringList keywords {
        QStringLiteral("func"),
        QStringLiteral("function"),
        QStringLiteral("fn"),
        QStringLiteral("def"),
        QStringLiteral("class"),
        QStringLiteral("struct"),
        QStringLiteral("enum"),
        QStringLiteral("protocol"),
        QStringLiteral("interface"),
        QStringLiteral("extension"),
        QStringLiteral("actor"),
        QStringLiteral("trait"),
        QStringLiteral("impl"),
        QStringLiteral("module"),
        QStringLiteral("namespace"),
        QStringLiteral("type"),
        QStringLiteral("subroutine"),
        QStringLiteral("proc"),
        QStringLiteral("method"),
        QStringLiteral("object"),
        QStringLiteral("package"),
    };
    return keywords;
}

EditorComparisonUnifiedDiffBuilder::UnifiedLines EditorComparisonUnifiedDiffBuilder::unifiedLines(const EditorComparisonDocument& document)
{
    return unifiedLines(document, Side::right);
}

// Joins the lines of all hunks into one text. Context and insertions become lines; deletions are
// gathered into blocks anchored at the line that follows them. For the left side the kinds are
// swapped, so the lines deleted from the old version are the ones marked as insertions.
EditorComparisonUnifiedDiffBuilder::UnifiedLines EditorComparisonUnifiedDiffBuilder::unifiedLines(const EditorComparisonDocument& document, Side side)
{
    // The left side is walked as the reversed document would be, without copying it.
    const bool reversedSide = side == Side::left;
    // An upper bound for the reservations, since deletions and metadata add no line.
    size_t total = 0;
    for (const EditorComparisonHunk& hunk : document.hunks)
        total += hunk.lines.size();

    // Only the right side's facing lines are ever read (to fold the left side where it folds).
    const bool facing = !reversedSide;
    UnifiedLines u;
    u.lines.reserve(static_cast<qsizetype>(total));
    if (facing) {
        u.oldLineNumbers.reserve(total + 1);
        u.oldLineNumbers.push_back(std::nullopt);
    }
    QStringList pending;
    // Position in the other side's flattened text; context and deletions advance it, insertions do
    // not.
    qint64 otherSideLines = 0;

    auto flushPending = [&] {
        if (pending.isEmpty())
            return;
        u.deletedLineCount += pending.size();
        // The anchor is the line about to be appended. Deletions at the very end get one past the
        // last line: after 5 lines the anchor is 6.
        u.deletionBlocks.push_back({ u.lines.size() + 1, std::move(pending) });
        // The moved-from list is replaced so that the next block starts from a known empty one.
        pending = QStringList();
    };

    for (const EditorComparisonHunk& hunk : document.hunks) {
        // The end of a hunk does not flush, so deletions that end one hunk and begin the next
        // share a block.
        for (const EditorComparisonLine& line : hunk.lines) {
            switch (reversedSide ? reversed(line.kind) : line.kind) {
            case EditorComparisonLineKind::context:
                flushPending();
                u.lines.append(line.text);
                ++otherSideLines;
                if (facing)
                    u.oldLineNumbers.push_back(otherSideLines);
                break;
            case EditorComparisonLineKind::insertion:
                flushPending();
                u.lines.append(line.text);
                // The size after the append is the 1-based number of the new line.
                u.decorations.push_back({ u.lines.size(), EditorDiffDecorationKind::insertion, {} });
                // An insertion faces no line on the other side.
                if (facing)
                    u.oldLineNumbers.push_back(std::nullopt);
                break;
            case EditorComparisonLineKind::deletion:
                pending.append(line.text);
                ++otherSideLines;
                break;
            case EditorComparisonLineKind::metadata:
                // Unlike in aligned(), metadata does not end a run here, so deletions on both
                // sides of it stay in one block.
                break;
            }
        }
    }
    // Deletions at the end of the last hunk have no later line to flush them.
    flushPending();
    return u;
}

// Marks every line within `context` of a change as kept and folds the runs that remain. Without
// any change it returns no folds, so the whole text stays visible.
std::vector<HalfOpenRange> EditorComparisonUnifiedDiffBuilder::foldRanges(const std::vector<EditorLineDecoration>& decorations,
    const std::vector<EditorDeletionBlock>& deletionBlocks, qint64 lineCount, qint64 context)
{
    if (lineCount <= 0 || (decorations.empty() && deletionBlocks.empty()))
        return {};
    // Has one extra entry so that it can be indexed by 1-based line; entry 0 is unused.
    std::vector<char> kept(static_cast<size_t>(lineCount) + 1, 0);
    auto keepAround = [&](qint64 changed) {
        const qint64 from = std::max<qint64>(1, changed - context);
        // Clamped because a block after the last line is anchored at lineCount + 1.
        const qint64 to = std::min(changed + context, lineCount);
        for (qint64 line = from; line <= to; ++line)
            kept[static_cast<size_t>(line)] = 1;
    };
    for (const EditorLineDecoration& decoration : decorations)
        keepAround(decoration.line);
    for (const EditorDeletionBlock& block : deletionBlocks) {
        keepAround(block.anchorLine);
        if (block.anchorLine >= 2)
            keepAround(block.anchorLine - 1);
    }

    std::vector<HalfOpenRange> folds;
    for (qint64 line = 1; line <= lineCount;) {
        if (kept[static_cast<size_t>(line)]) {
            ++line;
            continue;
        }
        const qint64 runStart = line;
        while (line <= lineCount && !kept[static_cast<size_t>(line)])
            ++line;
        const qint64 runEnd = line - 1;
        const qint64 lower = std::max<qint64>(1, runStart - 1);
        if (runEnd - lower >= 2)
            folds.push_back({ lower, runEnd });
    }
    return folds;
}

// Adds a gap row after each fold and a header row before each visible stretch. All gaps come first
// in the result and the headers follow, so the rows are not sorted by line, but at a shared line
// the gap precedes the header.
std::vector<EditorWidgetRow> EditorComparisonUnifiedDiffBuilder::widgetRows(const std::vector<HalfOpenRange>& foldRanges, qint64 lineCount,
    const QStringList& lines, bool markdown)
{
    if (lineCount <= 0)
        return {};
    std::vector<char> hidden(static_cast<size_t>(lineCount) + 1, 0);
    std::vector<EditorWidgetRow> rows;
    for (const HalfOpenRange& range : foldRanges) {
        if (range.upper <= range.lower)
            continue;
        const qint64 from = std::max<qint64>(1, range.lower + 1);
        const qint64 to = std::min(range.upper, lineCount);
        for (qint64 line = from; line <= to; ++line)
            hidden[static_cast<size_t>(line)] = 1;
        rows.push_back({ std::min(lineCount + 1, range.upper + 1), EditorWidgetRow::Gap { range.upper - range.lower, range } });
    }
    std::vector<qint64> starts; // the first line of every visible stretch
    qint64 widest = 0;
    for (qint64 line = 1; line <= lineCount; ++line) {
        if (hidden[static_cast<size_t>(line)] || (line > 1 && !hidden[static_cast<size_t>(line - 1)]))
            continue;
        starts.push_back(line);
        // lineCount may exceed the lines given; contextOf() returns an empty context for such a
        // start.
        if (line <= lines.size())
            widest = std::max(widest, indentationWidth(lines[line - 1]));
    }
    ContextSweep contexts(lines, widest, markdown);
    // The starts were collected in ascending order, as contextOf() requires.
    for (qint64 line : starts)
        rows.push_back({ line, EditorWidgetRow::HunkHeader { contexts.contextOf(line) } });
    return rows;
}

// Finds the context of a single line by walking upward from it. It follows the same rules as
// ContextSweep, so a change to either must be made in both. A walk may cross the whole text, which
// is why widgetRows() uses the sweep for many lines.
QString EditorComparisonUnifiedDiffBuilder::hunkContext(qint64 line, const QStringList& lines, bool markdown)
{
    if (line < 1 || line > lines.size())
        return {};
    const QStringView text = lines[line - 1];
    const QStringView trimmed = trimmedBlanks(text);
    if (markdown && trimmed.startsWith(u'#'))
        return headingContext(trimmed);
    if (line == 1)
        return {};
    const qint64 width = indentationWidth(text);
    for (qint64 k = line - 1; k >= 1; --k) {
        const LineClass cls = classify(lines[k - 1], markdown);
        if (cls.blank)
            continue;
        // A heading ends the walk whatever its indentation; a declaration does so only when
        // indented less than the starting line.
        if (cls.heading || (cls.indentation < width && cls.declaration))
            return contextFrom(lines[k - 1], cls);
    }
    return {};
}

// Splits the text at blanks, parentheses, braces and colons and looks for a keyword among the
// first four pieces. "public static class Foo" matches at its third piece; a keyword in fifth
// place is not found.
bool EditorComparisonUnifiedDiffBuilder::isDeclarationLine(QStringView text)
{
    // Every line of a file may be asked, so pieces are compared by length before by text.
    const QStringList& keywords = declarationKeywords();
    auto separator = [](QChar c) { return c == u' ' || c == u'(' || c == u'{' || c == u':'; };
    int pieces = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && pieces < 4) {
        while (i < n && separator(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !separator(text[i]))
            ++i;
        // Only separators were left.
        if (i == start)
            break;
        ++pieces;
        const qsizetype length = i - start;
        // Skipped pieces still count towards the four.
        if (length < 2 || length > 10)
            continue;
        const QStringView piece = text.mid(start, length);
        for (const QString& keyword : keywords) {
            if (keyword.size() == length && keyword.front() == piece.front() && piece == keyword)
                return true;
        }
    }
    return false;
}

bool EditorComparisonUnifiedDiffBuilder::isFunctionHeader(QStringView text)
{
    // "int main(void) {", "static void run(int a) {", "void Type::name() const {": a name and
    // its parameters opening a body. Control statements, preprocessor lines, comments, closing
    // braces and assignments of a call's result are not.
    if (!text.endsWith(u'{') || text.startsWith(u'}') || text.startsWith(u'#') || text.startsWith(u'/') || text.startsWith(u'*'))
        return false;
    const qsizetype paren = text.indexOf(u'(');
    // No parenthesis at all, or no name in front of it.
    if (paren <= 0)
        return false;
    const QChar beforeParen = text[paren - 1];
    // The name must touch the parenthesis, so "if (a) {" is already turned down here.
    if (!beforeParen.isLetterOrNumber() && beforeParen != u'_')
        return false;
    // Only the part before the parenthesis is searched, so default values among the parameters do
    // no harm.
    if (text.left(paren).contains(u'='))
        return false;
    // Takes the leading word, which catches control statements written without a blank: "if(a) {"
    // gives "if". "~Type() {" gives an empty word, which is not in the list, and passes.
    qsizetype end = 0;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
        ++end;
    static const QStringList control { QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"), QStringLiteral("switch"),
        QStringLiteral("else"), QStringLiteral("do"), QStringLiteral("catch"), QStringLiteral("try"), QStringLiteral("return"),
        QStringLiteral("case"), QStringLiteral("foreach"), QStringLiteral("with"), QStringLiteral("using"), QStringLiteral("lock"),
        QStringLiteral("synchronized"), QStringLiteral("defer"), QStringLiteral("guard") };
    return !control.contains(text.left(end));
}

// Decided by the right side's document, then the left side's, then the title. Only the part after
// the last slash is looked up; without a slash lastIndexOf() gives -1 and the whole string is
// used.
bool EditorComparisonUnifiedDiffBuilder::isMarkdown(const EditorComparisonDocument& document)
{
    QString path;
    if (document.right.documentID)
        path = document.right.documentID->rawValue;
    else if (document.left.documentID)
        path = document.left.documentID->rawValue;
    else
        path = document.title;
    return EditorLanguageRegistry::shared().languageForFileName(path.mid(path.lastIndexOf(u'/') + 1)) == EditorLanguageIdentifier::markdown;
}

// A tab adds a flat 4 wherever it stands, so a space and a tab make 5. Counting stops at any other
// character, including the wider blanks that isBlank() accepts.
qint64 EditorComparisonUnifiedDiffBuilder::indentationWidth(QStringView text)
{
    qint64 width = 0;
    for (const QChar c : text) {
        if (c == u' ')
            width += 1;
        else if (c == u'\t')
            width += 4;
        else
            break;
    }
    return width;
}

// The unified view is the right side's text, with the deleted lines kept beside it as blocks.
EditorUnifiedDiffProjection EditorComparisonUnifiedDiffBuilder::build(const EditorComparisonDocument& document)
{
    const UnifiedLines u = unifiedLines(document, Side::right);
    return projection(u, foldRanges(u.decorations, u.deletionBlocks, u.lines.size(), contextLineCount), isMarkdown(document));
}

namespace {

    // The left side folds the run of its lines that each right fold's hidden lines face.
    std::vector<HalfOpenRange> facingFolds(const Builder::UnifiedLines& right, const std::vector<HalfOpenRange>& rightFolds)
    {
        std::vector<HalfOpenRange> mapped;
        mapped.reserve(rightFolds.size());
        const auto& faced = right.oldLineNumbers;
        for (const HalfOpenRange& fold : rightFolds) {
            // Skips folds that hide nothing or reach outside the numbered lines, which would index
            // past the table.
            if (fold.upper < fold.lower + 1 || fold.lower + 1 < 0 || fold.upper >= static_cast<qint64>(faced.size()))
                continue;
            const auto first = faced[static_cast<size_t>(fold.lower + 1)];
            const auto last = faced[static_cast<size_t>(fold.upper)];
            // Both ends must face a line on the left; an inserted line faces none.
            if (!first || !last || *last < *first)
                continue;
            mapped.push_back({ std::max<qint64>(1, *first - 1), *last });
        }
        return mapped;
    }

} // namespace

// The right side is walked as well because its folds decide the left ones; folds computed from the
// left side alone could hide lines that do not face each other.
EditorUnifiedDiffProjection EditorComparisonUnifiedDiffBuilder::buildLeftSide(const EditorComparisonDocument& document)
{
    const UnifiedLines right = unifiedLines(document, Side::right);
    const UnifiedLines left = unifiedLines(document, Side::left);
    const std::vector<HalfOpenRange> rightFolds = foldRanges(right.decorations, right.deletionBlocks, right.lines.size(), contextLineCount);
    return projection(left, facingFolds(right, rightFolds), isMarkdown(document));
}

EditorComparisonUnifiedDiffBuilder::SideBySide EditorComparisonUnifiedDiffBuilder::buildSideBySide(const EditorComparisonDocument& document)
{
    // Runs each job at once on the calling thread, so the returned wait has nothing to do.
    return buildSideBySide(document, [](const std::function<void()>& job) {
        job();
        return [] { };
    });
}

// `aside` starts a job, possibly on another thread, and returns a function that waits for its end.
// The jobs hold references to locals of this method, so each wait has to be called before their
// results are read and before the method returns.
EditorComparisonUnifiedDiffBuilder::SideBySide EditorComparisonUnifiedDiffBuilder::buildSideBySide(const EditorComparisonDocument& document,
    const RunAside& aside)
{
    SideBySide sides;
    sides.markdown = isMarkdown(document);
    const bool markdown = sides.markdown;
    UnifiedLines left;
    // The job writes only `left` while this thread fills `right`, so the two walks do not touch
    // each other's data.
    const auto waitForWalk = aside([&left, &document] { left = unifiedLines(document, Side::left); });
    UnifiedLines right = unifiedLines(document, Side::right);
    std::vector<HalfOpenRange> rightFolds = foldRanges(right.decorations, right.deletionBlocks, right.lines.size(), contextLineCount);
    // The next job reads `left`, so the first one must have finished.
    waitForWalk();
    std::vector<HalfOpenRange> leftFolds = facingFolds(right, rightFolds);
    // The job fills the left members of `sides` and this thread the right ones. The order inside
    // matters: projection() reads the lines before they are moved out.
    const auto waitForProjection = aside([&sides, &left, &leftFolds, markdown] {
        sides.left = projection(left, std::move(leftFolds), markdown);
        sides.leftLines = std::move(left.lines);
    });
    sides.right = projection(right, std::move(rightFolds), markdown);
    sides.rightLines = std::move(right.lines);
    // The job still refers to `sides`, `left` and `leftFolds`, which end with this method.
    waitForProjection();
    return sides;
}

// Rebuilds only the extra rows of the right side, for folds the caller supplies instead of
// computed ones.
std::vector<EditorWidgetRow> EditorComparisonUnifiedDiffBuilder::widgetRows(const EditorComparisonDocument& document,
    const std::vector<HalfOpenRange>& foldRanges)
{
    const UnifiedLines u = unifiedLines(document, Side::right);
    return widgetRows(foldRanges, u.lines.size(), u.lines, isMarkdown(document));
}

} // namespace EditorDomain
