/*
 * Tests the models behind the side-by-side and unified diff views without showing any widget. Each
 * model takes a comparison document and sets up one or two editor coordinators, through which the
 * tests read text, folds, widget rows, caret and scroll offset. Expanding a gap has to change the
 * collapsed ranges, the folds and the gap rows together, and in the side-by-side model on both
 * sides. Edits on the right go to the real file, and a store shared by the models carries scroll
 * position and caret from one view to the next under a key.
 */
#include "EditorUI/Diff/EditorDiffPaneModel.h"
#include "EditorUI/Diff/UnifiedDiffEditorModel.h"
#include "EditorUI/Model/EditorCoordinator.h"

#include "DiffTestSupport.h"

#include <cmath>
#include <limits>

using namespace EditorUI;
using DiffTesting::ChangedRepository;
using DiffTesting::readFile;
using EditorDomain::HalfOpenRange;

namespace {

// Counts the widget rows that aren't headers, which are the ones standing for collapsed gaps in
// these tests.
qsizetype gapRowCount(const EditorCoordinator& coordinator)
{
    qsizetype count = 0;
    for (const auto& row : coordinator.widgetRows())
        count += row.isHeader() ? 0 : 1;
    return count;
}


} // namespace

// The two sides number their lines differently, so a gap is matched by its index in the list and
// not by its range. Both lists must keep the same length for that to work.
TEST(EditorDiffPaneModelTests, gapsCorrespondByIndexAndExpandOnBothSides)
{
    ChangedRepository repo;
    EditorDiffPaneModel model(repo.document(QStringLiteral("edited.txt")), EditorEngine::EditorThemeMode::light, std::nullopt, nullptr, std::nullopt);
    // Three gaps are needed so that the one expanded below has a neighbour on each side.
    ASSERT_GE(model.rightCollapsed().size(), 3u);
    ASSERT_EQ(model.leftCollapsed().size(), model.rightCollapsed().size());
    EXPECT_EQ(model.rightCoordinator().state().foldedLineStarts.size(), qsizetype(model.rightCollapsed().size()));
    EXPECT_EQ(model.leftCoordinator().state().foldedLineStarts.size(), qsizetype(model.leftCollapsed().size()));
    EXPECT_FALSE(model.rightCoordinator().showsDeletionBlockText());
    for (const auto& decoration : model.leftCoordinator().lineDecorations())
        EXPECT_EQ(decoration.kind, EditorDomain::EditorDiffDecorationKind::deletion);

    // The second gap expanded on the left: the second gap goes on both sides, with its row.
    const HalfOpenRange leftSecond = model.leftCollapsed()[1];
    const HalfOpenRange rightSecond = model.rightCollapsed()[1];
    const qsizetype rightGaps = gapRowCount(model.rightCoordinator());
    const qsizetype leftGaps = gapRowCount(model.leftCoordinator());
    model.expandGap(leftSecond, EditorDiffPaneModel::Side::left);
    EXPECT_EQ(std::count(model.leftCollapsed().begin(), model.leftCollapsed().end(), leftSecond), 0);
    EXPECT_EQ(std::count(model.rightCollapsed().begin(), model.rightCollapsed().end(), rightSecond), 0);
    EXPECT_FALSE(model.rightCoordinator().state().isFolded(std::max<qint64>(rightSecond.lower, 1)));
    EXPECT_FALSE(model.leftCoordinator().state().isFolded(std::max<qint64>(leftSecond.lower, 1)));
    EXPECT_EQ(gapRowCount(model.rightCoordinator()), rightGaps - 1);
    EXPECT_EQ(gapRowCount(model.leftCoordinator()), leftGaps - 1);

    // A range no longer listed changes nothing.
    const auto before = model.rightCollapsed();
    // This range went away with the left side's expansion. Asking again, as a late click might,
    // must not remove whichever gap now has its index.
    model.expandGap(rightSecond, EditorDiffPaneModel::Side::right);
    EXPECT_EQ(model.rightCollapsed(), before);
}

// Two linked panes could send offsets back and forth without end. While the model passes on a
// scroll from one side, a report coming back from the other must be ignored.
TEST(EditorDiffPaneModelTests, scrollingOneSideMovesTheOtherWithoutEchoingBack)
{
    ChangedRepository repo;
    EditorDiffPaneModel model(repo.document(QStringLiteral("edited.txt")), EditorEngine::EditorThemeMode::light, std::nullopt, nullptr, std::nullopt);
    int echoes = 0;
    // The right side applies at once and reports its new offset back, as a scrolled view does.
    model.rightCoordinator().immediateScrollApplier = [&](QPointF offset) {
        ++echoes;
        model.syncScroll(EditorDiffPaneModel::Side::right, offset);
        return true;
    };
    model.syncScroll(EditorDiffPaneModel::Side::left, QPointF(0, 480));
    // The right side was moved once, and its report of (0, 480) made no request to the left side,
    // which already stands there.
    EXPECT_EQ(echoes, 1);
    EXPECT_EQ(model.leftCoordinator().requestedScroll(), std::nullopt);

    // Without an applier the offset is kept as a request, which the test can read back.
    model.rightCoordinator().immediateScrollApplier = {};
    model.syncScroll(EditorDiffPaneModel::Side::left, QPointF(12, 96));
    EXPECT_EQ(model.rightCoordinator().requestedScroll(), QPointF(12, 96));
    // Once a scroll is done, the other side can lead: the guard against echoes lasts no longer
    // than the scroll itself.
    model.syncScroll(EditorDiffPaneModel::Side::right, QPointF(0, 30));
    EXPECT_EQ(model.leftCoordinator().requestedScroll(), QPointF(0, 30));
}

TEST(EditorDiffPaneModelTests, theRightSideEditsTheFileAndAPendingEditSurvivesTheModel)
{
    ChangedRepository repo;
    const auto document = repo.document(QStringLiteral("edited.txt"));
    const QString path = repo.repository.absolute(QStringLiteral("edited.txt"));
    {
        EditorDiffPaneModel model(document, EditorEngine::EditorThemeMode::light, std::nullopt, nullptr, std::nullopt);
        ASSERT_TRUE(model.isRightEditable());
        EXPECT_TRUE(model.markerText().endsWith(QStringLiteral("|editableRight=true")));
        EXPECT_EQ(model.rightCoordinator().text().toUtf8(), repo.repository.read(QStringLiteral("edited.txt")));
        EXPECT_FALSE(model.leftCoordinator().isEditable());
        QString text = model.rightCoordinator().text();
        text.replace(QStringLiteral("line twenty\n"), QStringLiteral("line 20 again\n"));
        model.rightCoordinator().setText(text);
        // Gone within the quiet period, as on a mode toggle.
    }
    // The destroyed model has handed its write to the shared writer, which must be idle before the
    // file is read or removed.
    FileSystemInfrastructure::OrderedFileWriter::shared().waitForIdle();
    const QByteArray written = readFile(path);
    EXPECT_TRUE(written.contains("line 20 again\n"));
    EXPECT_TRUE(written.endsWith("line 60\n"));

    // The file gone: the right side is read-only and shows the comparison's new text.
    ASSERT_TRUE(QFile::remove(path));
    EditorDiffPaneModel readOnly(document, EditorEngine::EditorThemeMode::light, std::nullopt, nullptr, std::nullopt);
    EXPECT_FALSE(readOnly.isRightEditable());
    EXPECT_FALSE(readOnly.rightCoordinator().isEditable());
    EXPECT_TRUE(readOnly.markerText().endsWith(QStringLiteral("|editableRight=false")));
    EXPECT_TRUE(readOnly.rightCoordinator().text().contains(QStringLiteral("line twenty")));
}

TEST(EditorDiffPaneModelTests, revealClampsToTheText)
{
    ChangedRepository repo;
    EditorDiffPaneModel model(repo.document(QStringLiteral("edited.txt")), EditorEngine::EditorThemeMode::light, std::nullopt, nullptr, std::nullopt);
    const qint64 last = model.rightCoordinator().buffer().lineCount();
    const struct {
        qint64 asked;
        qint64 line;
    } cases[] = { { -4, 1 }, { 0, 1 }, { 7, 7 }, { last + 50, last } };
    for (const auto& item : cases) {
        model.reveal({ item.asked, 0 });
        EXPECT_EQ(model.rightCoordinator().selectionRange().start.line, item.line) << item.asked;
    }
}

// The visible row count is the number of text lines less those hidden by folds, and must be kept
// up to date as gaps are expanded.
TEST(UnifiedDiffEditorModelTests, countsFollowTheFoldsAsGapsExpand)
{
    ChangedRepository repo;
    UnifiedDiffEditorModel model(repo.document(QStringLiteral("edited.txt")), EditorEngine::EditorThemeMode::light, std::nullopt, nullptr, std::nullopt);
    ASSERT_TRUE(model.isEditable());
    const auto folds = model.collapsedFolds();
    ASSERT_GE(folds.size(), 2u);
    qint64 hidden = 0;
    // Ranges are half-open, so one from 10 to 20 hides 10 lines.
    for (const auto& fold : folds)
        hidden += fold.upper - fold.lower;
    // A text with n line breaks has n + 1 lines, counting the empty one after a final break.
    const qint64 lines = model.coordinator().text().count(u'\n') + 1;
    EXPECT_EQ(model.collapsedCount(), qint64(folds.size()));
    EXPECT_EQ(model.visibleRows(), lines - hidden);
    EXPECT_TRUE(model.coordinator().showsDeletionBlockText());
    EXPECT_FALSE(model.coordinator().deletionBlocks().isEmpty());

    model.expandGap(folds[0]);
    EXPECT_EQ(model.collapsedCount(), qint64(folds.size()) - 1);
    // Exactly the lines of the expanded fold come back; the other folds stay closed.
    EXPECT_EQ(model.visibleRows(), lines - hidden + folds[0].upper - folds[0].lower);
    EXPECT_FALSE(model.coordinator().state().isFolded(std::max<qint64>(folds[0].lower, 1)));
    // The fold is gone from the list by now, so expanding it again must not lower the count a
    // second time.
    model.expandGap(folds[0]);
    EXPECT_EQ(model.collapsedCount(), qint64(folds.size()) - 1);
}

// The marker holds a whole number, and converting a double outside the integer's range is
// undefined in C++. Non-finite offsets therefore become 0 and huge ones are capped, while ordinary
// ones lose their fraction: 123.9 gives 123.
TEST(UnifiedDiffEditorModelTests, scrollMarkerTruncatesAndShowsANonFiniteOffsetAsZero)
{
    const struct {
        double offset;
        const char* text;
    } cases[] = {
        { 123.9, "y=123" },
        { 0, "y=0" },
        { std::numeric_limits<double>::quiet_NaN(), "y=0" },
        { std::numeric_limits<double>::infinity(), "y=0" },
        { -std::numeric_limits<double>::infinity(), "y=0" },
        { 1e300, "y=9000000000000000" },
    };
    for (const auto& item : cases)
        EXPECT_EQ(UnifiedDiffEditorModel::scrollYMarker(item.offset), QString::fromLatin1(item.text)) << item.offset;
}

// The store outlives the views, so switching modes or reopening a tab brings back the last
// position. The key is what separates tabs: the same document under another key starts with no
// saved state.
TEST(DiffViewStateStoreTests, aTabsStateComesBackInTheNextViewOfEitherModeAndOnlyUnderItsKey)
{
    ChangedRepository repo;
    const auto document = repo.document(QStringLiteral("edited.txt"));
    auto store = std::make_shared<DiffViewStateStore>();
    const QString key = QStringLiteral("editor-workbench-diff://comparison/edited");
    {
        UnifiedDiffEditorModel unified(document, EditorEngine::EditorThemeMode::light, std::nullopt, store, key);
        unified.coordinator().updateScrollOffset(0, 300);
        unified.coordinator().select(40, 0);
        // The state reaches the store through the event loop and not within the calls above. The
        // entry is checked before it is read, because there is none until the first report.
        ASSERT_TRUE(Testing::processEventsUntil([&] { return store->state(key) && store->state(key)->scrollVertical == 300; }));
        EXPECT_EQ(unified.scrollY(), 300);
    }
    EditorDiffPaneModel sideBySide(document, EditorEngine::EditorThemeMode::light, std::nullopt, store, key);
    // The unified view's state goes to the right side. The left side has no saved position of its
    // own and stays at 0.
    EXPECT_EQ(sideBySide.rightCoordinator().viewState().scrollVertical, 300);
    EXPECT_EQ(sideBySide.leftCoordinator().viewState().scrollVertical, 0);
    ASSERT_TRUE(sideBySide.rightCoordinator().requestedViewState());

    EditorDiffPaneModel otherTab(document, EditorEngine::EditorThemeMode::light, std::nullopt, store, QStringLiteral("editor-workbench-diff://all-changes/edited"));
    EXPECT_EQ(otherTab.rightCoordinator().requestedViewState(), std::nullopt);

    // Without a store nothing is saved; a report after the store is gone is dropped.
    store.reset();
    sideBySide.rightCoordinator().updateScrollOffset(0, 10);
    // Runs the report queued by the scroll above. There is nothing to compare here; the test
    // passes by getting through this without a crash.
    Testing::drainPostedEvents();
}
