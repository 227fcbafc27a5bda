#pragma once

#include "EditorDomain/EditorComparisonDocument.h"
#include "EditorDomain/EditorUnifiedDiffProjection.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace EditorDomain {

// Projects one side of a comparison for the unified and side-by-side views. Pure functions, safe
// on any thread.
//
// Positions are counted in the projected lines themselves, not taken from the hunks' file line
// numbers, so a document whose hunks leave lines out (git's default three lines of context)
// still colours its changed rows and folds none of them; for hunks that carry the whole file the
// two numberings are the same.
class EditorComparisonUnifiedDiffBuilder {
public:
    static constexpr qint64 contextLineCount = 3; // unchanged lines kept visible around a change
    static constexpr qint64 maxContextLength = 100; // grapheme clusters of a hunk context label

    // The right (new) side.
    static EditorUnifiedDiffProjection build(const EditorComparisonDocument& document);
    // The left (old) side, folded where the right side is.
    static EditorUnifiedDiffProjection buildLeftSide(const EditorComparisonDocument& document);
    // Both sides from one walk of the right side; the line lists are kept for later widget rows.
    struct SideBySide {
        EditorUnifiedDiffProjection right;
        EditorUnifiedDiffProjection left;
        QStringList rightLines;
        QStringList leftLines;
        bool markdown = false; // the file's headings name its stretches
    };
    static SideBySide buildSideBySide(const EditorComparisonDocument& document);
    // The same with the left side's walk and projection handed to `aside`, which starts a job
    // on another thread and returns what waits for it; the right side's run here meanwhile.
    using RunAside = std::function<std::function<void()>(std::function<void()>)>;
    static SideBySide buildSideBySide(const EditorComparisonDocument& document, const RunAside& aside);
    // The right side's widget rows for the given folds (after the user expanded a gap).
    static std::vector<EditorWidgetRow> widgetRows(const EditorComparisonDocument& document, const std::vector<HalfOpenRange>& foldRanges);

    // One walk over the lines of all hunks.
    struct UnifiedLines {
        std::vector<EditorLineDecoration> decorations;
        std::vector<EditorDeletionBlock> deletionBlocks;
        QStringList lines;
        // Entry k (k ≥ 1): the line of the other side's projection that projected line k faces,
        // absent for lines only on this side; entry 0 stands for no line.
        std::vector<std::optional<qint64>> oldLineNumbers;
        qint64 deletedLineCount = 0;
    };

    static UnifiedLines unifiedLines(const EditorComparisonDocument& document);
    static std::vector<HalfOpenRange> foldRanges(const std::vector<EditorLineDecoration>& decorations,
        const std::vector<EditorDeletionBlock>& deletionBlocks, qint64 lineCount, qint64 context = contextLineCount);
    // `markdown`: the lines are a Markdown file's, whose headings name what follows them. In any
    // other language a line starting with "#" (a C include, a shell comment) names nothing.
    static std::vector<EditorWidgetRow> widgetRows(const std::vector<HalfOpenRange>& foldRanges, qint64 lineCount, const QStringList& lines,
        bool markdown);
    // The declaration or Markdown heading that encloses a 1-based line, or "".
    static QString hunkContext(qint64 line, const QStringList& lines, bool markdown);
    // Whether the comparison's file is Markdown, by its name.
    static bool isMarkdown(const EditorComparisonDocument& document);
    static bool isDeclarationLine(QStringView text);
    // A C-family function's first line: a name and its parameters opening a body.
    static bool isFunctionHeader(QStringView text);
    static qint64 indentationWidth(QStringView text);

    static const QStringList& declarationKeywords();

private:
    enum class Side { right, left };
    static UnifiedLines unifiedLines(const EditorComparisonDocument& document, Side side);
};

} // namespace EditorDomain
