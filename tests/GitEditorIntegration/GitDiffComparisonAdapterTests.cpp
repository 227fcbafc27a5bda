/*
 * Feeds diffs of a real scratch repository through the Git service into the comparison adapter,
 * then checks each side's text against what Git and the disk hold for the same path. The expected
 * text is read straight from the blob or the file, so neither the parser nor the adapter can
 * confirm its own mistake. ChangeSet prepares the repository afresh for each test that needs one.
 * Cases that are awkward to get from Git, such as oddly ordered lines and huge counts, use a diff
 * file built by hand.
 */
#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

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

QByteArray numbered(int from, int to, const QByteArray& prefix = "line ")
{
    QByteArray text;
    for (int i = from; i <= to; ++i)
        text += prefix + QByteArray::number(i) + "\n";
    return text;
}

// A repository with staged and unstaged edits, an addition, a deletion, a rename, a file
// without a final newline and an untracked file.
struct ChangeSet {
    // Must be declared before service, which is initialised from its URL and environment; members
    // are built in the order of declaration.
    GitTestRepository repository;
    GitInfrastructure::LocalGitService service{repository.url(), {std::nullopt, repository.environment()}};

    ChangeSet()
    {
        repository.write("edited.txt", numbered(1, 60));
        repository.write("gone.txt", "a\nb\n");
        repository.write("old-name.txt", numbered(1, 30, "moving "));
        repository.write("no-newline.txt", "x\ny");
        repository.commitAll("base");

        QByteArray staged = numbered(1, 60);
        staged.replace("line 5\n", "line five\n");
        repository.write("edited.txt", staged);
        repository.git({"add", "edited.txt"});
        // Starts from the staged text, not from the base, so the index and the file on disk differ
        // in exactly three places: a line added at the top, one removed in the middle and one
        // added at the end.
        QByteArray working = staged;
        working.replace("line 30\n", "");
        working.replace("line 1\n", "line 0\nline 1\n");
        working += "line 61\n";
        repository.write("edited.txt", working);

        // Removed from disk only; the index still has it, which makes this an unstaged deletion.
        repository.remove("gone.txt");
        repository.git({"mv", "old-name.txt", "new-name.txt"});
        // The append comes before the add, so the index and the disk agree on new-name.txt and it
        // appears in the staged diff alone.
        repository.append("new-name.txt", "moved\n");
        repository.git({"add", "new-name.txt"});
        repository.write("no-newline.txt", "x\nz");
        repository.write("added.txt", "fresh\n");
    }

    // A failed diff is recorded and an empty snapshot returned, so the caller goes on with no
    // files instead of reading a value that is not there.
    GitDiffSnapshot diff(const GitDiffScope& scope)
    {
        const GitResult<GitDiffSnapshot> result = service.diff(scope).result();
        EXPECT_TRUE(result.has_value());
        return result.value_or(GitDiffSnapshot{});
    }

    // What a side of the comparison must hold: the blob, or nothing when there is none.
    QString blob(const QString& spec)
    {
        // A spec of ":path" names the index and "HEAD:path" the last commit. For the untracked
        // added.txt, ":added.txt" names nothing, git show fails, and the expected side is empty.
        const GitTestSupport::GitRun run = repository.tryGit({"show", spec});
        return run.ok() ? sideOf(run.out) : QString();
    }
};

} // namespace

TEST(GitDiffComparisonAdapter, SidesHoldTheWholeFilesOfARealDiff)
{
    ChangeSet set;
    const QUrl root = set.repository.url();
    const GitDiffScope unstaged = GitDiffScope::unstaged();
    const std::vector<EditorComparisonDocument> documents =
        GitDiffComparisonAdapter::comparisonDocuments(set.diff(unstaged), unstaged, std::nullopt, std::nullopt, root);
    QStringList paths;
    for (const EditorComparisonDocument& document : documents) {
        const QString path = document.right.documentID->rawValue;
        paths << path;
        EXPECT_EQ(document.left.text, set.blob(":" + path)) << path.toStdString();
        // gone.txt is no longer on disk, so its right side has to be empty.
        const QString file = set.repository.exists(path) ? sideOf(set.repository.read(path)) : QString();
        EXPECT_EQ(document.right.text, file) << path.toStdString();
        EXPECT_EQ(document.left.title, "Index");
        EXPECT_EQ(document.right.title, "Working Tree");
        EXPECT_EQ(document.id, "unstaged:" + path);
        // Both sides show the same path, so the left id gets the scope in front and ":base" behind
        // to keep it distinct from the right one.
        EXPECT_EQ(document.left.documentID->rawValue, "unstaged:" + path + ":base");
        EXPECT_EQ(document.left.editableDocumentID, std::nullopt);
        // The id of the editable document is the absolute path, while the comparison itself goes
        // by the path within the repository.
        EXPECT_EQ(document.right.editableDocumentID, EditorDocumentID(set.repository.absolute(path)));
    }
    // Tracked files come first and the untracked one last, so this is not plain alphabetical
    // order. new-name.txt is missing because it has no unstaged change.
    EXPECT_EQ(paths, QStringList({"edited.txt", "gone.txt", "no-newline.txt", "added.txt"}));

    // The staged side: HEAD against the index, nothing editable; the rename keeps its old path
    // as the left document.
    const GitDiffScope staged = GitDiffScope::staged();
    const GitDiffSnapshot stagedDiff = set.diff(staged);
    // Only the right label is given; the left one is left open and falls back to "HEAD".
    const std::vector<EditorComparisonDocument> stagedDocuments =
        GitDiffComparisonAdapter::comparisonDocuments(stagedDiff, staged, std::nullopt, QString("Staged"), root);
    ASSERT_EQ(stagedDocuments.size(), 2u);
    for (const EditorComparisonDocument& document : stagedDocuments) {
        const QString path = document.right.documentID->rawValue;
        // An id ending in ":base" means the path did not change. For the rename the left id is the
        // old path itself, and the old text has to be looked up under it: HEAD has no
        // new-name.txt.
        const QString before = document.left.documentID->rawValue.endsWith(":base") ? path : document.left.documentID->rawValue;
        EXPECT_EQ(document.left.text, set.blob("HEAD:" + before)) << path.toStdString();
        EXPECT_EQ(document.right.text, set.blob(":" + path)) << path.toStdString();
        EXPECT_EQ(document.left.title, "HEAD");
        EXPECT_EQ(document.right.title, "Staged");
        EXPECT_EQ(document.right.editableDocumentID, std::nullopt);
    }
    EXPECT_EQ(stagedDocuments[1].left.documentID, EditorDocumentID("old-name.txt"));
    EXPECT_EQ(stagedDocuments[1].title, "new-name.txt diff");

    // The "no newline" note stays in the hunk's lines, in neither side's text.
    const EditorComparisonDocument& noNewline = documents[2];
    const auto& lines = noNewline.hunks.front().lines;
    // There are two notes because neither "y" in the old version nor "z" in the new one ends with
    // a line break.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const EditorComparisonLine& l) { return l.kind == EditorComparisonLineKind::metadata; }), 2);
    EXPECT_EQ(noNewline.left.text, "x\ny");
}

TEST(GitDiffComparisonAdapter, WithoutAFolderTheRightSideIsNotEditable)
{
    ChangeSet set;
    const GitDiffSnapshot diff = set.diff(GitDiffScope::unstaged());
    // Documents made without a scope call the left side "Base", where the unstaged scope above
    // says "Index".
    for (const EditorComparisonDocument& document : GitDiffComparisonAdapter::workingTreeDocuments(diff)) {
        EXPECT_EQ(document.right.editableDocumentID, std::nullopt);
        EXPECT_EQ(document.left.title, "Base");
        EXPECT_EQ(document.right.title, "Working Tree");
    }
    for (const EditorComparisonDocument& document : GitDiffComparisonAdapter::comparisonDocuments(diff, GitDiffScope::unstaged()))
        EXPECT_EQ(document.right.editableDocumentID, std::nullopt);
}

TEST(GitDiffComparisonAdapter, TitlesRangesAndReferencesByScope)
{
    GitDiffFile file;
    file.path = "dir/f.txt";
    GitDiffHunk additions{"dir/f.txt#0", "@@ -0,0 +1,2 @@", {}, {
        {"dir/f.txt#0:0", GitDiffLineKind::addition, std::nullopt, 1, "a"},
        {"dir/f.txt#0:1", GitDiffLineKind::addition, std::nullopt, 2, "b"},
    }};
    // The old numbers run backwards, 8 and then 7, so the range {7, 8} has to come from the
    // smallest and largest number and not from the first and last line. The side without numbers
    // gets {0, 0}, even though the header says +2,0.
    GitDiffHunk deletions{"dir/f.txt#1", "@@ -7,2 +2,0 @@", {}, {
        {"dir/f.txt#1:0", GitDiffLineKind::deletion, 8, std::nullopt, "y"},
        {"dir/f.txt#1:1", GitDiffLineKind::deletion, 7, std::nullopt, "x"},
    }};
    file.hunks = {additions, deletions};
    file.isCollapsedLarge = true;
    // Far more than the four lines in the hunks, so the collapsed counts can only come from these
    // fields.
    file.additions = 12000;
    file.deletions = 3;

    const GitDiffScope commit = GitDiffScope::commitRange("abc1", "def2");
    EditorComparisonDocument document = GitDiffComparisonAdapter::comparisonDocuments({{file}}, commit).front();
    EXPECT_EQ(document.id, "commit:abc1:def2:dir/f.txt");
    EXPECT_EQ(document.left.title, "abc1");
    EXPECT_EQ(document.right.title, "def2");
    EXPECT_EQ(document.hunks[0].oldRange, (EditorLineRange{0, 0}));
    EXPECT_EQ(document.hunks[0].newRange, (EditorLineRange{1, 2}));
    EXPECT_EQ(document.hunks[1].oldRange, (EditorLineRange{7, 8}));
    EXPECT_EQ(document.hunks[1].newRange, (EditorLineRange{0, 0}));
    EXPECT_EQ(document.hunks[0].lines[1], (EditorComparisonLine{"dir/f.txt#0:1", EditorComparisonLineKind::insertion, std::nullopt, 2, "b"}));
    EXPECT_EQ(document.collapsedChangeCounts, (EditorComparisonDocument::ChangeCounts{12000, 3}));
    EXPECT_EQ(document.right.editableDocumentID, std::nullopt);

    // A label that is passed in wins over the scope. With neither a label nor a commit the title
    // stays empty.
    document = GitDiffComparisonAdapter::comparisonDocuments({{file}}, GitDiffScope::commitRange({}, {}), QString("Before"), std::nullopt).front();
    EXPECT_EQ(document.left.title, "Before");
    EXPECT_EQ(document.right.title, "");
    // For a working tree scope the base revision travels in the reference's third field, and the
    // last one stays unset.
    const GitDiffTabReference workingTree = GitDiffComparisonAdapter::tabReference(file, GitDiffScope::workingTree("origin/main"));
    EXPECT_EQ(workingTree, (GitDiffTabReference{"dir/f.txt", GitDiffTabScope::workingTree, QString("origin/main"), std::nullopt}));
    // The folder URL ends in a slash, and the joined path must still have just one between folder
    // and file.
    document = GitDiffComparisonAdapter::comparisonDocuments({{file}}, GitDiffScope::workingTree("origin/main"), std::nullopt,
                                                            std::nullopt, QUrl::fromLocalFile("/w/repo/"))
                   .front();
    EXPECT_EQ(document.left.title, "origin/main");
    EXPECT_EQ(document.right.editableDocumentID, EditorDocumentID("/w/repo/dir/f.txt"));
    // The path an unstaged or staged scope names is not the file's.
    EXPECT_EQ(GitDiffComparisonAdapter::tabReference(file, GitDiffScope::staged(QString("other"))).path, "dir/f.txt");
    EXPECT_TRUE(GitDiffComparisonAdapter::comparisonDocuments({}, commit).empty());
}
