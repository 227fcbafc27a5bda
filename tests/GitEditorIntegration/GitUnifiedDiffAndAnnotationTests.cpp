/*
 * Covers the two other readers of a parsed diff: the builder that turns it into one text with
 * decorations and deletion blocks, and the contributor that marks changed lines in an editor.
 * Small diffs built by hand fix the numbering rules. A real repository then proves that nothing is
 * lost, by rebuilding the old file from the unified form. The last test goes the whole way from
 * the Git service through the comparison adapter to the all-changes buffer.
 */
#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include "EditorDomain/MultibufferBigFilePolicy.h"
#include "EditorDomain/EditorComparisonDocument.h"
#include "EditorDomain/MultibufferModel.h"
#include "GitEditorIntegration/GitChangedLinesAnnotationContributor.h"
#include "GitEditorIntegration/GitDiffComparisonAdapter.h"
#include "GitEditorIntegration/GitUnifiedDiffBuilder.h"
#include "GitInfrastructure/LocalGitService.h"
#include "GitTestSupport/GitTestRepository.h"

#include "ComparisonSide.h"

using namespace EditorDomain;
using namespace GitDomain;
using namespace GitEditorIntegration;
using GitTestSupport::GitTestRepository;

namespace {

// A side on which the line does not exist is passed as {}, so a deletion has only an old number
// and an addition only a new one.
GitDiffLine line(GitDiffLineKind kind, std::optional<qint64> oldLine, std::optional<qint64> newLine, QString content, QString id = {})
{
    return GitDiffLine{std::move(id), kind, oldLine, newLine, std::move(content)};
}

// Ids are made from positions: the second line of the first hunk in f.txt becomes "f.txt#0:1".
// Context and metadata lines are counted too, which matters where a test expects an id.
GitDiffFile fileWith(QList<QList<GitDiffLine>> hunks, QString path = "f.txt")
{
    GitDiffFile file;
    file.path = path;
    for (qsizetype h = 0; h < hunks.size(); ++h) {
        GitDiffHunk hunk;
        hunk.id = path + "#" + QString::number(h);
        for (qsizetype i = 0; i < hunks[h].size(); ++i) {
            GitDiffLine parsed = hunks[h][i];
            // An id set by the caller is kept.
            if (parsed.id.isEmpty())
                parsed.id = hunk.id + ":" + QString::number(i);
            hunk.parsedLines << parsed;
        }
        file.hunks << hunk;
    }
    return file;
}

// The old file put back together from a unified diff of a whole-file patch: new-side lines that
// are not added, with each deletion block before the line it is anchored at.
QString oldTextFrom(const GitUnifiedDiff& diff)
{
    // Splitting an empty string gives one empty line, which would leave a stray blank line in the
    // old text of a wholly deleted file.
    const QStringList newLines = diff.newText.isEmpty() ? QStringList{} : diff.newText.split(u'\n');
    QSet<qint64> added;
    for (const EditorLineDecoration& decoration : diff.decorations)
        added.insert(decoration.line);
    QStringList old;
    auto blockAt = [&](qint64 number) {
        for (const EditorDeletionBlock& block : diff.deletionBlocks)
            if (block.anchorLine == number)
                old << block.lines;
    };
    for (qsizetype i = 0; i < newLines.size(); ++i) {
        // Comes before the line itself, because a block belongs above its anchor; the other way
        // round a replaced line would end up in the wrong order.
        blockAt(i + 1);
        if (!added.contains(i + 1))
            old << newLines[i];
    }
    blockAt(newLines.size() + 1);
    return old.join(u'\n');
}

} // namespace

TEST(GitUnifiedDiffBuilder, BlocksAndDecorationsByLineNumber)
{
    using K = GitDiffLineKind;
    // Deletions at a hunk's start, between context, a replaced line, deletions running across
    // two hunks, and deletions after the last new-side line.
    const GitDiffFile file = fileWith({
        {line(K::deletion, 39, {}, "gone 39"), line(K::context, 40, 40, "c40"), line(K::deletion, 41, {}, "gone 41"),
         line(K::addition, {}, 41, "new 41"), line(K::context, 42, 42, "c42"), line(K::deletion, 43, {}, "gone 43")},
        {line(K::deletion, 60, {}, "gone 60"), line(K::metadata, {}, {}, "\\ No newline at end of file"), line(K::addition, {}, 59, "new 59"),
         line(K::deletion, 61, {}, "gone 61")},
    });
    const GitUnifiedDiff diff = GitUnifiedDiffBuilder::build(file);
    // The text holds only the lines found in the hunks, yet decorations and anchors keep the
    // file's own numbers: "new 41" is the second line here and is still decorated as 41.
    EXPECT_EQ(diff.newText, "c40\nnew 41\nc42\nnew 59");
    EXPECT_EQ(diff.decorations, (std::vector<EditorLineDecoration>{{41, EditorDiffDecorationKind::insertion, {}},
                                                                    {59, EditorDiffDecorationKind::insertion, {}}}));
    // A deletion waits for the next new-side line. "gone 43" ends the first hunk with none after
    // it, so it is joined by "gone 60" and both are anchored at 59; the metadata line between them
    // and "new 59" does not break the block. "gone 61" follows the last line, 59, and gets 60.
    EXPECT_EQ(diff.deletionBlocks, (std::vector<EditorDeletionBlock>{{40, {"gone 39"}}, {41, {"gone 41"}},
                                                                      {59, {"gone 43", "gone 60"}}, {60, {"gone 61"}}}));

    // Context without a number takes the next one; a whole file deleted anchors at 1.
    EXPECT_EQ(GitUnifiedDiffBuilder::build(fileWith({{line(K::context, {}, {}, "a"), line(K::addition, {}, {}, "b")}})).decorations,
              (std::vector<EditorLineDecoration>{{2, EditorDiffDecorationKind::insertion, {}}}));
    EXPECT_EQ(GitUnifiedDiffBuilder::build(fileWith({{line(K::deletion, 1, {}, "a"), line(K::deletion, 2, {}, "b")}})),
              (GitUnifiedDiff{"", {}, {{1, {"a", "b"}}}}));
    // A note about the line break is not content, so a diff with nothing else equals an empty one.
    EXPECT_EQ(GitUnifiedDiffBuilder::build(fileWith({{line(K::metadata, {}, {}, "\\ note")}})), GitUnifiedDiff::empty());
    EXPECT_EQ(GitUnifiedDiffBuilder::build(GitDiffFile{}), GitUnifiedDiff::empty());
}

TEST(GitUnifiedDiffBuilder, GivesBackBothFilesOfARealDiff)
{
    GitTestRepository repository;
    QByteArray before;
    for (int i = 1; i <= 40; ++i)
        before += "line " + QByteArray::number(i) + "\n";
    repository.write("f.txt", before);
    repository.write("whole.txt", "only\nlines\n");
    repository.commitAll("base");
    QByteArray after = before;
    // The edits touch the first line, turn two lines into one, insert a line and drop the last.
    // The new file has 38 lines, so the final deletion is anchored at 39, past its end.
    after.replace("line 1\n", "");
    after.replace("line 7\nline 8\n", "seven\n");
    after.replace("line 20\n", "line 20\ninserted\n");
    after.replace("line 40\n", "");
    repository.write("f.txt", after);
    repository.remove("whole.txt");

    GitInfrastructure::LocalGitService service(repository.url(), {std::nullopt, repository.environment()});
    const GitResult<GitDiffSnapshot> diff = service.diff(GitDiffScope::unstaged()).result();
    ASSERT_TRUE(diff.has_value());
    ASSERT_EQ(diff->files.size(), 2);
    for (const GitDiffFile& file : diff->files) {
        const GitUnifiedDiff unified = GitUnifiedDiffBuilder::build(file);
        // whole.txt was removed, so its new text is expected to be empty.
        const QString now = repository.exists(file.path) ? sideOf(repository.read(file.path)) : QString();
        EXPECT_EQ(unified.newText, now) << file.path.toStdString();
        // The index is the old side of an unstaged diff. Its final line break is dropped, as the
        // rebuilt text has none.
        EXPECT_EQ(oldTextFrom(unified), sideOf(repository.git({"show", ":" + file.path}).toUtf8())) << file.path.toStdString();
    }
}

TEST(GitChangedLinesAnnotationContributor, MarksAddedAndDeletedLinesOfTheMatchingFile)
{
    using K = GitDiffLineKind;
    // The last addition has no line number, so there is no place to mark and it yields no
    // annotation.
    const GitDiffFile changed = fileWith({{line(K::context, 1, 1, "a"), line(K::deletion, 2, {}, "b"), line(K::addition, {}, 2, "B"),
                                           line(K::metadata, {}, {}, "\\ No newline at end of file"), line(K::addition, {}, {}, "lost")}},
                                         "src/a.c");
    GitDiffFile shadow = fileWith({{line(K::addition, {}, 9, "x")}}, "src/a.c");
    GitChangedLinesAnnotationContributor contributor(GitDiffSnapshot{{changed, shadow, fileWith({}, "bin.png")}});

    const EditorAnnotationContext context{EditorDocumentDescriptor{EditorDocumentID("src/a.c"), "a.c", EditorLanguageIdentifier::c}, "ignored"};
    // The ids end in 1 and 2 because the unmarked context line already took position 0.
    EXPECT_EQ(contributor.annotations(context).result(),
              (std::vector<EditorAnnotation>{
                  {"git-change:src/a.c#0:1", EditorAnnotationKind::gitChange, {2, 2}, "Deleted line"},
                  {"git-change:src/a.c#0:2", EditorAnnotationKind::gitChange, {2, 2}, "Added line"},
              }));
    // Ids are matched exactly: an absolute path or a file without hunks gives nothing.
    EXPECT_TRUE(contributor.annotationsFor(EditorDocumentID("/repo/src/a.c")).empty());
    EXPECT_TRUE(contributor.annotationsFor(EditorDocumentID("bin.png")).empty());
    EXPECT_TRUE(GitChangedLinesAnnotationContributor(GitDiffSnapshot{}).annotationsFor(EditorDocumentID("src/a.c")).empty());
}

// The all-changes buffer of a real change set: text files shown line by line, a binary file and
// one with over 10,000 changed lines collapsed with their notes.
TEST(GitDiffComparisonAdapter, AllChangesBufferOfARealChangeSet)
{
    GitTestRepository repository;
    repository.write("small.txt", "a\nb\nc\n");
    // The length is given because the bytes include a zero, at which a plain C string would end. A
    // zero byte is also what makes Git treat the file as binary.
    repository.write("image.png", QByteArray("\x89PNG\0\1\2", 7));
    repository.write("big.txt", "start\n");
    repository.commitAll("base");
    repository.write("small.txt", "a\nB\nc\n");
    repository.write("image.png", QByteArray("\x89PNG\0\3\4", 7));
    // The first line stays as committed, so the file counts as 10,500 additions and no deletions,
    // the number its note has to show.
    QByteArray big = "start\n";
    for (int i = 0; i < 10'500; ++i)
        big += "generated " + QByteArray::number(i) + "\n";
    repository.write("big.txt", big);

    GitInfrastructure::LocalGitService service(repository.url(), {std::nullopt, repository.environment()});
    const GitResult<GitDiffSnapshot> diff = service.diff(GitDiffScope::unstaged()).result();
    ASSERT_TRUE(diff.has_value());
    const std::vector<EditorComparisonDocument> documents =
        GitDiffComparisonAdapter::comparisonDocuments(*diff, GitDiffScope::unstaged(), std::nullopt, std::nullopt, repository.url());
    ASSERT_EQ(documents.size(), 3u);
    const MultibufferModel model = MultibufferBuilder::build(documents, false);
    ASSERT_EQ(model.excerpts.size(), 3u);

    // Collected by path, so the checks do not depend on the order of the files in the buffer.
    QHash<QString, qint64> lineCounts;
    QHash<QString, QString> notes;
    for (const MultibufferExcerpt& excerpt : model.excerpts)
        lineCounts.insert(excerpt.fileID, excerpt.lineCount);
    // The rows are of several kinds, and only file headers carry a path and a note.
    for (const EditorWidgetRow& row : model.widgetRows)
        if (const auto* header = std::get_if<EditorWidgetRow::FileHeader>(&row.kind))
            notes.insert(header->path, header->note);
    // A collapsed file keeps its excerpt, as the count of three above shows, but adds no lines to
    // the buffer.
    EXPECT_EQ(lineCounts.value("big.txt"), 0);
    EXPECT_EQ(lineCounts.value("image.png"), 0);
    EXPECT_GT(lineCounts.value("small.txt"), 0);
    // The expected text is taken from the policy itself, so this checks which reason was chosen
    // and not how it is worded.
    EXPECT_EQ(notes.value("image.png"), MultibufferBigFilePolicy::Reason{MultibufferBigFilePolicy::Reason::Binary{}}.label());
    EXPECT_EQ(notes.value("big.txt"), MultibufferBigFilePolicy::Reason{MultibufferBigFilePolicy::Reason::CollapsedLarge{10'500}}.label());
    EXPECT_EQ(notes.value("small.txt"), "");
    EXPECT_TRUE(model.text.contains("B"));
    // The buffer's text must be free of the collapsed lines as well; a zero line count alone would
    // not show that.
    EXPECT_FALSE(model.text.contains("generated"));
}
