/*
 * Builds the diff views over throwaway git repositories and checks what they show, what they
 * report and what they leave on disk. Each test commits a base, changes the working tree, turns
 * the resulting diff into comparison documents and hands these to a side-by-side, unified or
 * all-changes view. State is then read from the view's model, or from labels found by object name
 * whose accessible names carry values such as "n=3". The all-changes view builds asynchronously,
 * so tests wait for its build count before reading it. The views need the Qt event loop to turn
 * for delayed results such as a refused write.
 */
#include "EditorUI/Diff/EditorDiffEmptyState.h"
#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "DiffTestSupport.h"

#include <QLabel>

using namespace EditorUI;
using DiffTesting::ChangedRepository;

namespace {
// Returns the accessible name of the label with this object name, searched through all
// descendants. A missing label gives a placeholder text, so the comparison fails readably instead
// of dereferencing null.
QString marker(const QWidget& view, const char* identifier)
{
    const auto* label = view.findChild<QLabel*>(QString::fromLatin1(identifier));
    return label ? label->accessibleName() : QStringLiteral("<no marker>");
}
} // namespace

// Runs both single-file views over two comparisons that have nothing to draw, and expects a
// message in place of an editor. The two cases differ in whether the file still counts as
// editable.
TEST(DiffViewsTests, emptyStatesForBinaryFilesAndComparisonsWithoutHunks)
{
    ChangedRepository repo;
    auto binary = repo.document(QStringLiteral("picture.bin"));
    ASSERT_TRUE(binary.isBinary);
    auto noHunks = repo.document(QStringLiteral("edited.txt"));
    // The document is a copy, so clearing its hunks leaves the repository's real changes alone.
    // Its text stays loaded, which makes this a readable file with nothing to display rather than
    // a binary one.
    noHunks.hunks.clear();
    const struct {
        const EditorDomain::EditorComparisonDocument* document;
        const char* message;
        const char* editable;
    } cases[] = {
        { &binary, "Binary file — preview not available", "false" },
        // Still editable: the file can be read and is not binary.
        { &noHunks, "No textual changes to display", "true" },
    };
    for (const auto& item : cases) {
        EditorDiffPaneView sideBySide(*item.document, true, EditorEngine::EditorThemeMode::light, std::nullopt, std::nullopt, 0, nullptr, std::nullopt);
        UnifiedDiffEditorView unified(*item.document, EditorEngine::EditorThemeMode::light, std::nullopt, std::nullopt, 0, nullptr, std::nullopt);
        // The casts give both pointers one type; without them the braced list has no common
        // element type to loop over.
        for (QWidget* view : { static_cast<QWidget*>(&sideBySide), static_cast<QWidget*>(&unified) }) {
            const auto* empty = view->findChild<EditorDiffEmptyState*>();
            ASSERT_TRUE(empty) << item.message;
            EXPECT_EQ(empty->message(), QString::fromUtf8(item.message));
            EXPECT_FALSE(view->findChild<ZirkoTextEditor*>());
        }
        // Only the last field of the marker is compared. The leading "|" makes the whole field
        // name match, not just its tail.
        EXPECT_TRUE(marker(sideBySide, "editor.diffPane.renderedFile").endsWith(QStringLiteral("|editableRight=") + QLatin1String(item.editable)));
        EXPECT_TRUE(marker(unified, "editor.unifiedDiff.renderedFile").endsWith(QStringLiteral("|editable=") + QLatin1String(item.editable)));
    }
}

TEST(DiffViewsTests, unifiedMarkersFollowTheModel)
{
    ChangedRepository repo;
    UnifiedDiffEditorView view(repo.document(QStringLiteral("edited.txt")), EditorEngine::EditorThemeMode::light, std::nullopt, std::nullopt, 0, nullptr, std::nullopt);
    view.resize(700, 500);
    view.show();
    ASSERT_TRUE(view.editor());
    // A reference, so the counts read further down are those after the fold is opened.
    const auto& model = view.model();
    EXPECT_EQ(marker(view, "editor.unifiedDiff.collapsedCount"), QStringLiteral("n=%1").arg(model.collapsedCount()));
    const qint64 visible = model.visibleRows();
    // Copied before expanding, because opening the fold removes it from the list it came from,
    // while its bounds are still needed for the row count below.
    const auto first = model.collapsedFolds().front();
    view.model().expandGap(first);
    EXPECT_EQ(marker(view, "editor.unifiedDiff.collapsedCount"), QStringLiteral("n=%1").arg(model.collapsedCount()));
    // Opening a fold gains upper minus lower rows: bounds of 4 and 17, for example, would add 13
    // to the earlier count.
    EXPECT_EQ(marker(view, "editor.unifiedDiff.visibleRows"), QStringLiteral("v=%1").arg(visible + first.upper - first.lower));
    // Opening the first fold must not move the view from the top.
    EXPECT_EQ(marker(view, "editor.unifiedDiff.scrollY"), QStringLiteral("y=0"));
}

TEST(DiffViewsTests, sideBySideShowsBothEditorsTitledAndSaysWhenTheDiskChangedUnderAnEdit)
{
    ChangedRepository repo;
    EditorDiffPaneView view(repo.document(QStringLiteral("edited.txt")), true, EditorEngine::EditorThemeMode::light, std::nullopt, std::nullopt, 0, nullptr,
        std::nullopt);
    view.resize(900, 500);
    view.show();
    ASSERT_TRUE(view.leftEditor() && view.rightEditor());
    QStringList titles;
    for (const QLabel* label : view.findChildren<QLabel*>())
        titles << label->toolTip();
    // Titles are matched through tooltips, so the check does not depend on the text the labels
    // draw.
    EXPECT_TRUE(titles.contains(view.model().leftTitle()) && titles.contains(view.model().rightTitle())) << titles.join(',').toStdString();

    // Order matters here: the view already holds the earlier content when the file is rewritten,
    // and the edit comes afterwards. Rewriting before the view was built would leave no conflict
    // to report.
    repo.repository.write(QStringLiteral("edited.txt"), "rewritten by an agent\n");
    auto* writeBack = view.model().writeBack();
    ASSERT_TRUE(writeBack);
    // Set before the edit, so that the write is attempted almost at once instead of after the
    // normal pause.
    writeBack->setQuietPeriod(1);
    view.model().rightCoordinator().setText(QStringLiteral("my edit\n"));
    const auto* notice = view.findChild<QLabel*>(QStringLiteral("editor.diff.writeProblem"));
    ASSERT_TRUE(notice);
    // The label exists while hidden, so finding it proves nothing; the conflict shows only once
    // the delayed write has been tried.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("changed on disk")));
    // The refused edit must leave the other writer's bytes untouched.
    EXPECT_EQ(repo.repository.read(QStringLiteral("edited.txt")), "rewritten by an agent\n");
}

TEST(DiffViewsTests, aMarkdownFileIsShownAsItsDiffInEveryMode)
{
    GitTestSupport::GitTestRepository repository;
    GitInfrastructure::LocalGitService service { repository.url(), { std::nullopt, repository.environment() } };
    repository.write("README.md", DiffTesting::numbered(1, 30, "# Title "));
    repository.commitAll("base");
    repository.write("README.md", DiffTesting::numbered(1, 30, "# Title ").replace("# Title 12\n", "Changed\n"));
    const auto scope = GitDomain::GitDiffScope::unstaged();
    // A failed diff becomes an empty snapshot and so no documents, which the size check below
    // turns into a test failure.
    const auto documents = GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(
        service.diff(scope).result().value_or(GitDomain::GitDiffSnapshot {}), scope, std::nullopt, std::nullopt, repository.url());
    ASSERT_EQ(documents.size(), 1u);

    EditorDiffPaneView sideBySide(documents.front(), true, EditorEngine::EditorThemeMode::light, std::nullopt, std::nullopt, 0, nullptr, std::nullopt);
    UnifiedDiffEditorView unified(documents.front(), EditorEngine::EditorThemeMode::light, std::nullopt, std::nullopt, 0, nullptr, std::nullopt);
    MultibufferAllChangesView review(EditorDomain::EditorComparisonBundle { QStringLiteral("all"), QStringLiteral("All Changes (1)"), documents },
        EditorEngine::EditorThemeMode::light, std::nullopt, EditorDomain::EditorDiffViewMode::sideBySide, nullptr, std::nullopt, nullptr);
    // Side by side, the review has a model for each side, and both must finish building before
    // their editors are examined.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return review.model().buildCount() == 1 && review.baseModel().buildCount() == 1; }, 30000));
    for (QWidget* view : { static_cast<QWidget*>(&sideBySide), static_cast<QWidget*>(&unified), static_cast<QWidget*>(&review) }) {
        view->resize(900, 500);
        view->show();
        Testing::drainPostedEvents();
        const QList<ZirkoTextEditor*> editors = view->findChildren<ZirkoTextEditor*>();
        // Without this, a view with no editors would pass the loop below without checking
        // anything.
        ASSERT_FALSE(editors.isEmpty());
        for (const ZirkoTextEditor* editor : editors) {
            EXPECT_FALSE(editor->content()->markdownToggle()) << view->objectName().toStdString();
            EXPECT_FALSE(editor->content()->markdownPreview()) << view->objectName().toStdString();
            EXPECT_EQ(editor->coordinator()->markdownViewStyle(), EditorDomain::MarkdownViewStyle::source);
        }
    }
}

TEST(DiffViewsTests, aLongFileIsShownAtItsOwnLineNumbersOnBothSides)
{
    GitTestSupport::GitTestRepository repository;
    GitInfrastructure::LocalGitService service { repository.url(), { std::nullopt, repository.environment() } };
    const QByteArray base = DiffTesting::numbered(1, 50000);
    repository.write("long.txt", base);
    repository.write("short.txt", "a\n");
    repository.commitAll("base");
    repository.append("long.txt", "appended\n");
    repository.append("short.txt", "b\n");
    const auto scope = GitDomain::GitDiffScope::unstaged();
    const auto documents = GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(
        service.diff(scope).result().value_or(GitDomain::GitDiffSnapshot {}), scope, std::nullopt, std::nullopt, repository.url());
    ASSERT_EQ(documents.size(), 2u);
    // Collects the line of every decoration, whatever its kind, so comparing with a single line
    // also proves that no other line is decorated.
    const auto insertions = [](const EditorCoordinator& coordinator) {
        QList<qint64> lines;
        for (const auto& decoration : coordinator.lineDecorations())
            lines << decoration.line;
        return lines;
    };

    EditorDiffPaneView sideBySide(documents.front(), true, EditorEngine::EditorThemeMode::light, std::nullopt, std::nullopt, 0, nullptr, std::nullopt);
    EditorCoordinator& left = sideBySide.model().leftCoordinator();
    EditorCoordinator& right = sideBySide.model().rightCoordinator();
    // The old side is the committed file, the new side the file on disk, the change at its line.
    EXPECT_EQ(left.text() + u'\n', QString::fromUtf8(base));
    // This text keeps the file's final line break, whereas the left text lacks it and has one
    // added before its comparison.
    EXPECT_EQ(right.text(), QString::fromUtf8(repository.read("long.txt")));
    EXPECT_EQ(insertions(right), QList<qint64> { 50001 });
    EXPECT_EQ(sideBySide.model().leftCoordinator().deletionBlocks().size(), 1);
    // The old file has 50,000 lines, so the anchor 50001 lies just past its last one, opposite the
    // appended line.
    EXPECT_EQ(sideBySide.model().leftCoordinator().deletionBlocks().front().anchorLine, 50001);

    UnifiedDiffEditorView unified(documents.front(), EditorEngine::EditorThemeMode::light, std::nullopt, std::nullopt, 0, nullptr, std::nullopt);
    EXPECT_EQ(insertions(unified.model().coordinator()), QList<qint64> { 50001 });
    EXPECT_TRUE(unified.model().isEditable());

    // The one-buffer review is too long to hold it: it is named, with why, above the next file.
    MultibufferAllChangesView review(EditorDomain::EditorComparisonBundle { QStringLiteral("all"), QStringLiteral("All Changes (2)"), documents },
        EditorEngine::EditorThemeMode::light, std::nullopt, EditorDomain::EditorDiffViewMode::unified, nullptr, std::nullopt, nullptr);
    review.resize(900, 600);
    review.show();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return review.model().buildCount() == 1; }, 30000));
    Testing::drainPostedEvents();
    const auto* text = review.editor()->findChild<EditorTextView*>();
    ASSERT_TRUE(text);
    QStringList headers;
    // Gap items of other kinds are skipped. Path and note are joined with "|", so a file without a
    // note ends in a bare "|".
    for (const auto& group : text->gapItemsByRow()) {
        for (const auto& item : group) {
            if (const auto* header = std::get_if<EditorGapItemLayout::FileHeader>(&item.kind))
                headers << header->path + u'|' + header->note;
        }
    }
    // The extra parentheses keep the macro from splitting the braced list at its commas. The count
    // is the 50,000 committed lines plus the appended one.
    EXPECT_EQ(headers, (QStringList { QStringLiteral("long.txt|very large file (50,001 lines) \u2014 collapsed"), QStringLiteral("short.txt|") }));
    // Shown without its lines, it is not taken for a file changed on disk; rewritten, it is.
    EXPECT_TRUE(review.model().filesChangedOnDisk().isEmpty()) << review.model().filesChangedOnDisk().join(u',').toStdString();
    repository.append("long.txt", "one more\n");
    // No events are processed after the append, so the call itself has to notice the new content.
    EXPECT_EQ(review.model().filesChangedOnDisk(), QStringList { QStringLiteral("long.txt") });
}
