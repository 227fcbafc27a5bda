/*
 * Converts the files of a git diff into side-by-side comparison documents for the editor. The
 * scope of the diff is first turned into a tab reference, which then decides the document's id and
 * title, the default side titles and whether the right side can be edited. Each side's text is
 * rebuilt from the parsed lines, while the hunks are converted separately with their line ranges.
 * Both take line content through the same helper, so they agree on the first line.
 */
#include "GitEditorIntegration/GitDiffComparisonAdapter.h"

#include <algorithm>

#include <QDir>

namespace GitEditorIntegration::GitDiffComparisonAdapter {

using namespace EditorDomain;
using namespace GitDomain;

namespace {

// A file's byte-order mark is its encoding, not text: git shows it at the start of line 1, the
// editor keeps it out of the text (and its write-back puts it back).
QString shownContent(const GitDiffLine& line)
{
    const bool firstLine = line.oldLine == 1 || line.newLine == 1;
    return firstLine && line.content.startsWith(QChar(0xFEFF)) ? line.content.mid(1) : line.content;
}

// Joins the context lines with those of the `changed` kind: deletion gives the old side, addition
// the new one. Hunks follow each other without a gap, so a position in this text equals the file's
// line number only if the diff leaves no lines out.
QString sideText(const GitDiffFile& file, GitDiffLineKind changed)
{
    QString text;
    // A flag is needed because an empty text does not mean that no line was added: a blank line
    // followed by "a" must give a line break and "a", not "a" alone.
    bool first = true;
    for (const GitDiffHunk& hunk : file.hunks) {
        for (const GitDiffLine& line : hunk.parsedLines) {
            if (line.kind != GitDiffLineKind::context && line.kind != changed)
                continue;
            if (!first)
                text += u'\n';
            text += shownContent(line);
            first = false;
        }
    }
    return text;
}

EditorComparisonLineKind lineKind(GitDiffLineKind kind)
{
    switch (kind) {
    case GitDiffLineKind::context:
        return EditorComparisonLineKind::context;
    case GitDiffLineKind::addition:
        return EditorComparisonLineKind::insertion;
    case GitDiffLineKind::deletion:
        return EditorComparisonLineKind::deletion;
    case GitDiffLineKind::metadata:
        break;
    }
    return EditorComparisonLineKind::metadata;
}

// The member pointer selects old or new numbers, and lines without a number on that side are
// skipped: 4, none, 5 gives 4 to 5. A side with no numbers at all, such as the old side of an
// added file, gives 0 to 0, which cannot be mistaken for a real line because lines count from 1.
EditorLineRange range(const GitDiffHunk& hunk, std::optional<qint64> GitDiffLine::*number)
{
    std::optional<qint64> low, high;
    for (const GitDiffLine& line : hunk.parsedLines) {
        if (const std::optional<qint64> value = line.*number) {
            low = low ? std::min(*low, *value) : *value;
            high = high ? std::max(*high, *value) : *value;
        }
    }
    return low ? EditorLineRange{*low, *high} : EditorLineRange{0, 0};
}

EditorComparisonHunk comparisonHunk(const GitDiffHunk& hunk)
{
    EditorComparisonHunk result;
    result.id = hunk.id;
    result.header = hunk.header;
    result.oldRange = range(hunk, &GitDiffLine::oldLine);
    result.newRange = range(hunk, &GitDiffLine::newLine);
    result.lines.reserve(hunk.parsedLines.size());
    for (const GitDiffLine& line : hunk.parsedLines)
        result.lines.push_back(EditorComparisonLine{line.id, lineKind(line.kind), line.oldLine, line.newLine, shownContent(line)});
    return result;
}

std::pair<QString, QString> defaultTitles(const GitDiffTabReference& reference)
{
    switch (reference.scope) {
    case GitDiffTabScope::unstaged:
        return {QStringLiteral("Index"), QStringLiteral("Working Tree")};
    case GitDiffTabScope::staged:
        return {QStringLiteral("HEAD"), QStringLiteral("Index")};
    case GitDiffTabScope::commit:
        return {reference.parentCommit.value_or(QStringLiteral("Parent")), reference.commit.value_or(QStringLiteral("Commit"))};
    case GitDiffTabScope::workingTree:
        break;
    }
    // For a working-tree scope parentCommit carries the base ref, which tabReference puts there.
    return {reference.parentCommit.value_or(QStringLiteral("Base")), QStringLiteral("Working Tree")};
}

} // namespace

GitDiffTabReference tabReference(const GitDiffFile& file, const GitDiffScope& scope)
{
    switch (scope.kind) {
    case GitDiffScope::Kind::unstaged:
        return {file.path, GitDiffTabScope::unstaged, std::nullopt, std::nullopt};
    case GitDiffScope::Kind::staged:
        return {file.path, GitDiffTabScope::staged, std::nullopt, std::nullopt};
    case GitDiffScope::Kind::commit:
        return {file.path, GitDiffTabScope::commit, scope.parent, scope.commit};
    case GitDiffScope::Kind::workingTree:
        break;
    }
    return {file.path, GitDiffTabScope::workingTree, scope.baseRef, std::nullopt};
}

EditorComparisonDocument comparisonDocument(const GitDiffFile& file, const std::optional<GitDiffTabReference>& reference,
                                            const QString& leftTitle, const QString& rightTitle, const std::optional<QUrl>& rootURL)
{
    // Without a reference the file is treated as unstaged, which also counts as being on disk in
    // the editability check below.
    const GitDiffTabReference tab = reference.value_or(GitDiffTabReference{file.path, GitDiffTabScope::unstaged, std::nullopt, std::nullopt});
    EditorComparisonDocument document;
    document.id = tab.key();
    document.title = tab.title();

    document.left.title = leftTitle;
    document.left.text = sideText(file, GitDiffLineKind::deletion);
    // A file without an old path gets an id made from the tab key, not the plain path that the
    // right side uses.
    document.left.documentID = EditorDocumentID(file.oldPath.value_or(tab.key() + QStringLiteral(":base")));

    document.right.title = rightTitle;
    document.right.text = sideText(file, GitDiffLineKind::addition);
    document.right.documentID = EditorDocumentID(file.path);
    // In the staged and commit scopes the right side shows the index or a commit, so an edit would
    // not belong to the file on disk. A root of "/repo/" with "a/b.txt" is joined with a double
    // slash, which cleanPath reduces to "/repo/a/b.txt".
    const bool onDisk = tab.scope == GitDiffTabScope::unstaged || tab.scope == GitDiffTabScope::workingTree;
    if (onDisk && rootURL && rootURL->isLocalFile())
        document.right.editableDocumentID = EditorDocumentID(QDir::cleanPath(rootURL->toLocalFile() + u'/' + file.path));

    document.hunks.reserve(file.hunks.size());
    for (const GitDiffHunk& hunk : file.hunks)
        document.hunks.push_back(comparisonHunk(hunk));
    document.isBinary = file.isBinary;
    // Set for collapsed files only, so the presence of the counts itself says that the file was
    // collapsed.
    if (file.isCollapsedLarge)
        document.collapsedChangeCounts = EditorComparisonDocument::ChangeCounts{file.additions, file.deletions};
    return document;
}

std::vector<EditorComparisonDocument> comparisonDocuments(const GitDiffSnapshot& snapshot, const GitDiffScope& scope,
                                                          const std::optional<QString>& leftTitle, const std::optional<QString>& rightTitle,
                                                          const std::optional<QUrl>& rootURL)
{
    std::vector<EditorComparisonDocument> documents;
    documents.reserve(snapshot.files.size());
    for (const GitDiffFile& file : snapshot.files) {
        const GitDiffTabReference reference = tabReference(file, scope);
        const auto [defaultLeft, defaultRight] = defaultTitles(reference);
        documents.push_back(comparisonDocument(file, reference, leftTitle.value_or(defaultLeft), rightTitle.value_or(defaultRight), rootURL));
    }
    return documents;
}

std::vector<EditorComparisonDocument> workingTreeDocuments(const GitDiffSnapshot& snapshot)
{
    std::vector<EditorComparisonDocument> documents;
    documents.reserve(snapshot.files.size());
    for (const GitDiffFile& file : snapshot.files)
        documents.push_back(comparisonDocument(file, std::nullopt, QStringLiteral("Base"), QStringLiteral("Working Tree"), std::nullopt));
    return documents;
}

} // namespace GitEditorIntegration::GitDiffComparisonAdapter
