// The per-file review: the controller's lines, matches and steps, and the list view's sections,
// lazily made diffs, reveals and keys.
#include "EditorUI/Diff/EditorAllChangesView.h"
#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"

#include "DiffTestSupport.h"

#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace EditorUI;
using DiffTesting::ThreeFiles;
using Entry = AllChangesController::Entry;

namespace {

// Reads the state a view publishes through the accessible name of a marker label. A label that
// can't be found gives a readable placeholder, so a comparison fails with a clear message instead
// of dereferencing null.
QString listMarker(const QWidget& view, const char* name)
{
    const auto* label = view.findChild<QLabel*>(QStringLiteral("editor.allChanges.") + QLatin1String(name));
    return label ? label->accessibleName() : QStringLiteral("<no marker>");
}

// The document ids of the three files, in bundle order.
QStringList documentIds(const std::vector<EditorDomain::EditorComparisonDocument>& documents)
{
    QStringList result;
    for (const auto& document : documents)
        result << document.id;
    return result;
}

} // namespace

// The change cursor starts at -1 and wraps at both ends of the four entries. Five steps forward go
// 0, 1, 2, 3, 0 and end on the first change, while one step back from none lands on 3 and a second
// one on 2.
TEST(AllChangesListTests, controllerStepsThroughInsertedLinesAndGoingBackFromNoneReachesTheLast)
{
    ThreeFiles repo;
    const auto documents = repo.documents();
    const QStringList id = documentIds(documents);
    // Has to stop the test on failure, because the ids are indexed up to 2 straight below.
    ASSERT_EQ(id.size(), 3);
    AllChangesController controller;
    controller.load(documents);
    // a.txt's line 15, b.txt's lines 5 and 35, c.txt's only line; deleted lines are not steps.
    const std::vector<Entry> changes { { id[0], 15 }, { id[1], 5 }, { id[1], 35 }, { id[2], 1 } };
    ASSERT_EQ(controller.changes(), changes);

    const struct {
        std::vector<int> steps;
        qint64 cursor;
    } walks[] = {
        { { -1 }, 3 }, // the last change, not the one before it
        { { 1 }, 0 },
        { { 1, 1, 1, 1, 1 }, 0 },
        { { 1, -1 }, 3 },
        { { -1, -1 }, 2 },
    };
    for (const auto& walk : walks) {
        // Each walk gets a controller of its own, so that its cursor starts at none and its token
        // counts this walk's steps alone.
        AllChangesController fresh;
        fresh.load(documents);
        for (int step : walk.steps)
            fresh.moveChange(step);
        EXPECT_EQ(fresh.changeCursor(), walk.cursor) << walk.steps.size();
        ASSERT_TRUE(fresh.reveal());
        EXPECT_EQ(fresh.reveal()->docID, changes[size_t(walk.cursor)].docID);
        EXPECT_EQ(fresh.reveal()->line, changes[size_t(walk.cursor)].line);
        EXPECT_EQ(fresh.reveal()->token, qint64(walk.steps.size()));
    }

    // Searching: trimmed, any case, one entry per line; no matches steps nowhere.
    controller.setSearchText(QStringLiteral("  foo\n"));
    EXPECT_EQ(controller.matches(), (std::vector<Entry> { { id[1], 5 }, { id[1], 35 } }));
    // Trimming leaves nothing of this text, and an empty search matches no line rather than every
    // line.
    controller.setSearchText(QStringLiteral("   "));
    EXPECT_EQ(controller.matchCount(), 0);
    controller.moveMatch(1);
    EXPECT_EQ(controller.matchCursor(), -1);
    // This controller has only been loaded and searched so far, and a step without matches must
    // not produce a reveal.
    EXPECT_FALSE(controller.reveal());
}

// Loading compares document ids and hunk counts to decide whether the lines must be read again.
// That makes a repeated load cheap and keeps the user's place, at the price that edits inside
// existing hunks go unnoticed until one of the two differs.
TEST(AllChangesListTests, controllerReloadsOnlyWhenIdsOrHunkCountsChangeAndKeepsTheLastReveal)
{
    ThreeFiles repo;
    auto documents = repo.documents();
    AllChangesController controller;
    controller.load(documents);
    controller.moveChange(1);
    // Copied now, at cursor 0, to be compared after the reload has put the cursor back to none.
    const auto reveal = controller.reveal();

    // Same ids and hunk counts: the changed text is not read.
    auto edited = documents;
    // Alters a line without touching ids or hunk counts, so the search below finds the word only
    // if the documents were read again.
    edited[1].hunks.front().lines.front().text = QStringLiteral("needle");
    controller.load(edited);
    controller.setSearchText(QStringLiteral("needle"));
    EXPECT_EQ(controller.matchCount(), 0);
    EXPECT_EQ(controller.changeCursor(), 0);

    // A deletion-only hunk more: read again, nothing added, cursors back to none, reveal kept.
    EditorDomain::EditorComparisonHunk deletion;
    // A deletion carries an old line number, here 3, and no new one. It therefore gives neither a
    // change to step to nor a match, though its text contains the searched word.
    deletion.lines.push_back({ QStringLiteral("d"), EditorDomain::EditorComparisonLineKind::deletion, 3, std::nullopt, QStringLiteral("needle gone") });
    edited[1].hunks.push_back(deletion);
    controller.load(edited);
    EXPECT_EQ(controller.changeCount(), 4);
    // The search text outlives the reload and is applied to the lines just read. Two lines now
    // contain the word, but the deleted one doesn't count, which leaves the edited first line.
    EXPECT_EQ(controller.matchCount(), 1);
    EXPECT_EQ(controller.changeCursor(), -1);
    EXPECT_EQ(controller.reveal(), reveal);
}

// A section's height is computed from the document alone, before any diff widget exists, so it has
// to agree with the rows the widget will later show. Binary documents and documents without hunks
// get a fixed 96 instead.
TEST(AllChangesListTests, sectionHeightsFollowTheProjectionRows)
{
    ThreeFiles repo;
    const auto documents = repo.documents();
    auto binary = documents[0];
    binary.isBinary = true;
    auto noHunks = documents[0];
    noHunks.hunks.clear();
    EXPECT_EQ(EditorAllChangesView::sectionHeight(binary, EditorDomain::EditorDiffViewMode::unified), 96);
    EXPECT_EQ(EditorAllChangesView::sectionHeight(noHunks, EditorDomain::EditorDiffViewMode::sideBySide), 96);
    for (const auto& document : documents) {
        for (const auto mode : { EditorDomain::EditorDiffViewMode::unified, EditorDomain::EditorDiffViewMode::sideBySide }) {
            // Widget rows, such as those standing for gaps, take up space in addition to the
            // visible text rows, so both are counted.
            const auto rows = [](const EditorDomain::EditorComparisonDocument& side) {
                const auto projection = EditorDomain::EditorComparisonUnifiedDiffBuilder::build(side);
                return projection.visibleRowCount + qint64(projection.widgetRows.size());
            };
            qint64 count = rows(document);
            // The two panes share one section, so the taller one decides. Building from the
            // reversed document gives the row count of the opposite side.
            if (mode == EditorDomain::EditorDiffViewMode::sideBySide)
                count = std::max(count, rows(document.reversed()));
            // Each row takes 18 and the section adds 10: 20 rows give 370. Zero rows count as one,
            // so the height is at least 28.
            EXPECT_EQ(EditorAllChangesView::sectionHeight(document, mode), std::max<qint64>(count, 1) * 18 + 10);
        }
    }
}

// Drives the real view by keys in both modes and follows a step through to its end: the markers
// change at once, the list scrolls, the section's diff is made, and the caret lands on the line.
TEST(AllChangesListTests, aStepScrollsItsSectionToTheTopAndPutsTheCaretOnTheLine)
{
    ThreeFiles repo;
    EditorDomain::EditorComparisonBundle bundle { QStringLiteral("review"), QStringLiteral("main (3)"), repo.documents() };
    const QStringList id = documentIds(bundle.documents);
    for (const auto mode : { EditorDomain::EditorDiffViewMode::sideBySide, EditorDomain::EditorDiffViewMode::unified }) {
        EditorAllChangesView view(bundle, EditorEngine::EditorThemeMode::light, std::nullopt, mode);
        // Short enough that c.txt's section starts out of reach of the made diffs.
        view.resize(900, 120);
        view.show();
        // Focus arrives through the event loop. Keys sent to the list before that would not test
        // what a user gets on opening the view.
        ASSERT_TRUE(Testing::processEventsUntil([&] { return view.list()->hasFocus(); }));
        EXPECT_TRUE(view.sectionDiff(id[0]));
        // Diffs are made only for sections near the visible part. If this fails, the message
        // prints the section's top, the viewport height and the scroll position, which together
        // show whether the section was in reach.
        EXPECT_FALSE(view.sectionDiff(id[2])) << view.sectionTop(id[2]) << " " << view.list()->viewport()->height() << " " << view.list()->verticalScrollBar()->value();
        EXPECT_EQ(listMarker(view, "changeCount"), QStringLiteral("4"));
        EXPECT_EQ(listMarker(view, "revealLine"), QStringLiteral("-1"));

        // With no current change, going up takes the last one, which is the single line of c.txt.
        QTest::keyClick(view.list(), Qt::Key_Up);
        EXPECT_EQ(listMarker(view, "revealDoc"), id[2]);
        EXPECT_EQ(listMarker(view, "revealLine"), QStringLiteral("1"));
        QScrollBar* bar = view.list()->verticalScrollBar();
        // The last section may be shorter than the viewport, and then its top can't reach the top
        // of the list. The expected position is therefore capped at the scroll bar's maximum.
        const int top = std::min(view.sectionTop(id[2]), bar->maximum());
        // A target of 0 would make the wait below succeed without any scrolling.
        ASSERT_GT(top, 0);
        ASSERT_TRUE(Testing::processEventsUntil([&] { return bar->value() == top; }));
        ASSERT_TRUE(view.sectionDiff(id[2]));

        // Return in the search field steps to the first match in b.txt and gives the list the keys.
        view.searchField()->setFocus();
        QTest::keyClicks(view.searchField(), QStringLiteral("FOO"));
        EXPECT_EQ(listMarker(view, "matchCount"), QStringLiteral("2"));
        QTest::keyClick(view.searchField(), Qt::Key_Return);
        EXPECT_EQ(listMarker(view, "revealDoc"), id[1]);
        EXPECT_EQ(listMarker(view, "revealLine"), QStringLiteral("5"));
        EXPECT_TRUE(view.list()->hasFocus());
        ASSERT_TRUE(Testing::processEventsUntil([&] { return bar->value() == std::min(view.sectionTop(id[1]), bar->maximum()); }));
        QWidget* diff = view.sectionDiff(id[1]);
        ASSERT_TRUE(diff);
        // The mode decides which widget class the section holds. The side-by-side pane puts the
        // caret in its right side, the unified view has a single coordinator; the casts pick
        // whichever applies, and the assertion below catches a widget of neither class.
        EditorCoordinator* coordinator = nullptr;
        if (auto* pane = qobject_cast<EditorDiffPaneView*>(diff))
            coordinator = &pane->model().rightCoordinator();
        else if (auto* unified = qobject_cast<UnifiedDiffEditorView*>(diff))
            coordinator = &unified->model().coordinator();
        ASSERT_TRUE(coordinator);
        EXPECT_EQ(coordinator->selectionRange().start.line, 5);
    }
}

// Both bundles have the same id and no documents, so the title is all that tells a review still
// loading from one that has nothing to show.
TEST(AllChangesListTests, anEmptyBundleSaysWhetherItIsStillLoading)
{
    for (const auto& [title, loading] : { std::pair { "All Changes — Loading…", true }, std::pair { "main (0)", false } }) {
        EditorAllChangesView view({ QStringLiteral("x"), QString::fromUtf8(title), {} }, EditorEngine::EditorThemeMode::light, std::nullopt,
            EditorDomain::EditorDiffViewMode::unified);
        EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("editor.allChanges.loading")) != nullptr, loading) << title;
        QStringList texts;
        // Collects the text of every label, so the check doesn't depend on where in the view the
        // message is placed.
        for (const QLabel* label : view.findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(loading ? QStringLiteral("Loading changes…") : QStringLiteral("No changes to display"))) << title;
    }
}

// Scrolls through the list in small steps and compares two pictures of the pinned header at each:
// one built up by the partial repaints of scrolling, and one after a full repaint. A difference
// means that a section's widget painted over the header.
TEST(AllChangesListTests, nothingIsDrawnOverThePinnedHeaderWhileTheListScrolls)
{
    // app.py changes near its top, so its section ends on a gap row; conf.json follows it.
    GitTestSupport::GitTestRepository repository;
    GitInfrastructure::LocalGitService service { repository.url(), { std::nullopt, repository.environment() } };
    repository.write("app.py", DiffTesting::numbered(1, 60, "value = "));
    repository.write("conf.json", DiffTesting::numbered(1, 30, "  \"key\": "));
    repository.commitAll("base");
    repository.write("app.py", DiffTesting::numbered(1, 60, "value = ").replace("value = 3\n", "value = three\n"));
    repository.write("conf.json", DiffTesting::numbered(1, 30, "  \"key\": ").replace("\"key\": 15\n", "\"key\": fifteen\n"));
    // The edits are left uncommitted, so a diff of the working tree against HEAD is what contains
    // them.
    const auto scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
    const auto snapshot = service.diff(scope).result();
    ASSERT_TRUE(snapshot.has_value());
    EditorDomain::EditorComparisonBundle bundle { QStringLiteral("review"), QStringLiteral("main (2)"),
        GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(*snapshot, scope, std::nullopt, std::nullopt, repository.url()) };
    ASSERT_EQ(bundle.documents.size(), 2u);

    for (const auto mode : { EditorDomain::EditorDiffViewMode::unified, EditorDomain::EditorDiffViewMode::sideBySide }) {
        EditorAllChangesView view(bundle, EditorEngine::EditorThemeMode::light, std::nullopt, mode);
        view.resize(700, 260);
        view.show();
        // The pictures are grabbed from the screen, so the window must really be showing before
        // the first one is taken.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QScrollBar* bar = view.list()->verticalScrollBar();
        // Makes sure the second section can be scrolled past the top, so that the header has to
        // change its file on the way.
        ASSERT_GT(bar->maximum(), view.sectionTop(bundle.documents[1].id));
        // What the window shows, as it was painted bit by bit while scrolling.
        const auto shown = [&] {
            QCoreApplication::processEvents();
            return view.screen()->grabWindow(view.winId()).toImage();
        };
        int pinnedFrames = 0;
        // Steps of 9 are half of an 18-high row, so the list stops on row boundaries as well as in
        // the middle of rows.
        for (int value = 0; value <= bar->maximum(); value += 9) {
            bar->setValue(value);
            const QImage painted = shown();
            const auto* pinned = view.findChild<QWidget*>(QStringLiteral("editor.allChanges.pinnedHeader"));
            // At some positions no header is pinned, and there is nothing to compare. The counter
            // below keeps the test from passing if that were so at all of them.
            if (!pinned || !pinned->isVisible())
                continue;
            ++pinnedFrames;
            // The header names the file whose rows are at the top of the list.
            QString atTop;
            for (const auto& document : bundle.documents) {
                const QWidget* diff = view.sectionDiff(document.id);
                ASSERT_TRUE(diff);
                // The section is two parents above the diff widget. Its geometry is in the
                // coordinates of the scrolled content, so it compares directly with the scroll
                // value.
                const QRect section = diff->parentWidget()->parentWidget()->geometry();
                if (section.top() <= value && value <= section.bottom())
                    atTop = document.id;
            }
            const auto* name = pinned->findChild<QLabel*>(QStringLiteral("editor.allChanges.sectionName"));
            ASSERT_TRUE(name);
            // The header shows a name that is the tail of the document id, hence the comparison by
            // ending.
            EXPECT_TRUE(atTop.endsWith(name->text())) << name->text().toStdString() << " pinned over " << atTop.toStdString() << " at " << value;
            // The same place painted afresh, every widget in its order.
            view.repaint();
            const QImage fresh = shown();
            const QRect header(pinned->mapTo(&view, QPoint(0, 0)), pinned->size());
            // Only the header's rectangle is compared, mapped to view coordinates to match the
            // grabbed image.
            ASSERT_EQ(painted.copy(header), fresh.copy(header)) << "at scroll " << value << " in mode " << int(mode);
        }
        EXPECT_GT(pinnedFrames, 0);
    }
}

// The review's two forms share one toolbar: each control stays where it was when the review
// switches between one buffer and the list of files.
TEST(AllChangesListTests, theToolbarKeepsEachControlInPlaceAcrossTheReviewsForms)
{
    ThreeFiles repo;
    MultibufferAllChangesView review(EditorDomain::EditorComparisonBundle { QStringLiteral("all"), QStringLiteral("All Changes (3)"), repo.documents() },
        EditorEngine::EditorThemeMode::light, std::nullopt, EditorDomain::EditorDiffViewMode::unified, nullptr, std::nullopt, nullptr);
    review.resize(900, 600);
    review.show();
    // The buffer is built asynchronously, and its toolbar is measured only after the first build
    // is done.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return review.model().buildCount() == 1; }, 30000));
    // Describes each control as name@x,width, measured from the review widget that both pages
    // share. Positions relative to each page's own toolbar could agree while the controls still
    // jumped on screen.
    const auto places = [&](QWidget* page) {
        QStringList shown;
        for (const char* name : { "search", "prevChange", "nextChange" }) {
            const auto* control = page->findChild<QWidget*>(QStringLiteral("editor.allChanges.") + QLatin1String(name));
            shown << (control ? QStringLiteral("%1@%2,%3").arg(QLatin1String(name)).arg(control->mapTo(&review, QPoint()).x()).arg(control->width())
                              : QStringLiteral("%1 missing").arg(QLatin1String(name)));
        }
        return shown;
    };
    // The buffer form's toolbar is reached through the button that switches to the list, as that
    // button's parent.
    const QStringList buffer = places(review.findChild<QWidget*>(QStringLiteral("editor.allChanges.showList"))->parentWidget());
    review.setShowsList(true);
    // Lets the list page finish its posted layout work, without which its controls could still
    // report earlier positions.
    Testing::drainPostedEvents();
    ASSERT_TRUE(review.listView());
    EXPECT_EQ(places(review.listView()), buffer);
}
