// What the workbench says about and asks of the active tab's editor: the places it hands to the
// navigation history (a resting caret once, not every step), the focused-editor commands on files
// and comparisons, and the diagnostic snapshot of the active tab.
#include "EditorWorkbenchTestSupport.h"

#include "EditorWorkbench/EditorWorkbenchDiagnosticSnapshot.h"

namespace EditorWorkbench::Testing {
namespace {

using NavigationHistoryDomain::NavigationLocation;
using NavigationHistoryDomain::NavigationSelection;

// The two handlers only append to lists, so a test can count what the store handed on and compare
// it in order.
class FocusedEditorTest : public WorkbenchFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first: the handlers below are put on the store, which has to exist
        // by then.
        WorkbenchFixture::SetUp();
        store->navigationHandler = [this](const NavigationLocation& location) { recorded.append(location); };
        store->feedbackHandler = [this](const QString& text) { feedback.append(text); };
    }
    QList<NavigationLocation> recorded;
    QStringList feedback;
};

// Two clocks are at work here. The editor's reports arrive through the event loop, while the
// debounce runs on the fixture's timers and moves only when the test advances them.
TEST_F(FocusedEditorTest, ACaretRecordsItsPlaceOnceItRestedAndScrollingRecordsNothing)
{
    const QString path = write(QStringLiteral("a.txt"), "one\ntwo\nthree\nfour\nfive\nsix\n");
    EditorUI::EditorCoordinator* editor = open(path);
    // Opening the file hands on a place by itself, so the counts below start from 1.
    ASSERT_EQ(recorded.size(), 1);
    // Waits for the editor's report of its new state, sent after its own short throttle.
    int reports = 0;
    store->viewStateHandler = [&reports](const QUrl&, const EditorDomain::EditorViewState&) { ++reports; };
    // The count is read at the call, so this has to follow the caret move directly. If events were
    // processed in between, the report could already be in and the wait would be for another one.
    const auto reported = [&reports] {
        const int before = reports;
        ASSERT_TRUE(processEventsUntil([&] { return reports > before; }));
    };
    for (int line = 0; line < 5; ++line) {
        editor->selectRange(EditorDomain::EditorRange(line + 2, 1, line + 2, 1));
        reported();
        timers->advance(40);
    }
    EXPECT_EQ(recorded.size(), 1);
    timers->advance(EditorWorkbenchStore::navigationSelectionDebounceMilliseconds);
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded.back().selection, std::optional(NavigationSelection(NavigationSelection::Text { 6, 1 })));

    // The same caret scrolled: nothing new.
    EditorDomain::EditorViewState state = editor->viewState();
    state.scrollVertical += 40;
    const int before = reports;
    editor->restoreViewState(state);
    // No events ran since the restore, so this report came during the call. The unchanged count
    // after it is therefore due to the unmoved caret, not to a report that never arrived.
    EXPECT_GT(reports, before);
    timers->advance(1000);
    EXPECT_EQ(recorded.size(), 2);

    // A caret move pending when the tab closes is never handed on.
    editor->selectRange(EditorDomain::EditorRange(1, 1, 1, 1));
    // The store must have heard of the move before the tab closes; otherwise nothing would be
    // pending and the last check would prove nothing.
    reported();
    store->closeActiveTab();
    timers->advance(1000);
    EXPECT_EQ(recorded.size(), 2);
}

TEST_F(FocusedEditorTest, ComparisonTabsAreAskedThroughTheirCountersAndNoEditorSaysSo)
{
    // No tab is open yet, so the command has no editor to go to and answers through the feedback
    // handler.
    store->goToDefinition();
    EXPECT_EQ(feedback, QStringList { QStringLiteral("No focused editor") });

    EditorDomain::EditorComparisonBundle bundle { QStringLiteral("b"), QStringLiteral("Review"), {} };
    store->openComparisonBundle(bundle, true);
    store->openFind();
    store->openFind();
    store->focusActiveEditor();
    store->openGoToLine();
    // Each find request raises the counter, even a repeated one, so two calls give 2. The focus
    // and go-to-line requests together raise the caret counter by only one.
    EXPECT_EQ(store->allChangesFindToken(), 2);
    EXPECT_EQ(store->editorCaretFocusToken(), 1);

    // A file tab's find is seeded by a selection within one line only.
    EditorUI::EditorCoordinator* editor = open(write(QStringLiteral("f.txt"), "alpha beta\ngamma\n"));
    editor->select(6, 4);
    store->openFind();
    ASSERT_TRUE(editor->findState().has_value());
    EXPECT_EQ(editor->findState()->query, QStringLiteral("beta"));
    store->closeFind();
    EXPECT_FALSE(editor->findState().has_value());
    editor->select(0, 14);
    store->openFind();
    ASSERT_TRUE(editor->findState().has_value());
    EXPECT_FALSE(editor->findState()->query.contains(u'g'));
    EXPECT_EQ(store->allChangesFindToken(), 2);
}

TEST(EditorWorkbenchDiagnosticSnapshot, TheBackgroundsLuminanceDecidesThePaletteKind)
{
    struct Case {
        QColor color;
        QString kind;
    };
    // Mid grey already counts as light, and the invalid colour gets a kind of its own instead of
    // passing for dark.
    const std::vector<Case> cases {
        { QColor::fromRgbF(1, 1, 1), QStringLiteral("light") },
        { QColor::fromRgbF(0.5, 0.5, 0.5), QStringLiteral("light") },
        { QColor::fromRgbF(0.1, 0.1, 0.12), QStringLiteral("dark") },
        { QColor(), QStringLiteral("none") },
    };
    for (const Case& each : cases)
        EXPECT_EQ(EditorWorkbenchDiagnosticSnapshot::paletteKind(EditorWorkbenchDiagnosticSnapshot::luminance(each.color)), each.kind)
            << each.color.name().toStdString();
    EXPECT_DOUBLE_EQ(EditorWorkbenchDiagnosticSnapshot::luminance(QColor::fromRgbF(1, 1, 1)), 1.0);
}

TEST_F(FocusedEditorTest, TheSnapshotSumsUpTheActiveTabItsEditorAndItsComparison)
{
    // With no tab open the title falls back to "none", but the theme is still the store's own
    // selection; only the static empty snapshot has "none" there as well.
    EditorWorkbenchDiagnosticSnapshot none = store->diagnosticSnapshot();
    EXPECT_EQ(none.openTabCount, 0);
    EXPECT_EQ(none.activeTabTitle, QStringLiteral("none"));
    EXPECT_EQ(none.themeModeRawValue, store->editorThemeSelectionRaw());
    EXPECT_EQ(EditorWorkbenchDiagnosticSnapshot::empty().themeModeRawValue, QStringLiteral("none"));

    open(write(QStringLiteral("f.txt"), "h\u00e9\nb\n"));
    const EditorWorkbenchDiagnosticSnapshot file = store->diagnosticSnapshot();
    EXPECT_EQ(file.activeTabTitle, QStringLiteral("f.txt"));
    // The é takes two bytes in UTF-8, so five characters make 6 bytes. The empty text after the
    // last break counts as a line, which gives 3.
    EXPECT_EQ(file.activeDocumentByteCount, 6);
    EXPECT_EQ(file.activeDocumentLineCount, 3);
    EXPECT_NE(file.effectivePaletteKindRawValue, QStringLiteral("none"));
    EXPECT_EQ(file.activeDiffKind, QStringLiteral("none"));

    EditorDomain::EditorComparisonDocument binary;
    binary.id = QStringLiteral("bin");
    binary.title = QStringLiteral("image.png");
    binary.isBinary = true;
    // The same document is listed twice and counted twice below: equal ids are not merged.
    store->openComparisonBundle({ QStringLiteral("b"), QStringLiteral("Review"), { binary, binary } }, true);
    const EditorWorkbenchDiagnosticSnapshot review = store->diagnosticSnapshot();
    EXPECT_EQ(review.openTabCount, 2);
    EXPECT_EQ(review.activeDiffKind, QStringLiteral("allChanges"));
    EXPECT_EQ(review.activeDiffFileCount, 2);
    EXPECT_TRUE(review.activeDiffIsBinary);
    // No document ids: the title names the file.
    EXPECT_EQ(review.activeDiffFile, QStringLiteral("image.png"));
    // Its editor was never made: the editor's fields stay empty.
    EXPECT_EQ(review.editorBackgroundLuminance, -1.0);

    // With no documents there is nothing to be binary, so the flag must be false here; a bare "all
    // are binary" test would be true for an empty list.
    store->openComparisonBundle({ QStringLiteral("empty"), QStringLiteral("Nothing"), {} }, true);
    const EditorWorkbenchDiagnosticSnapshot empty = store->diagnosticSnapshot();
    EXPECT_EQ(empty.activeDiffFileCount, 0);
    EXPECT_FALSE(empty.activeDiffIsBinary);
    EXPECT_EQ(empty.activeDiffFile, QStringLiteral("none"));
}

} // namespace
} // namespace EditorWorkbench::Testing
