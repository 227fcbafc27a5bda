// The completion popup and the problems panel: the popup's rows and kind icons, placed at the
// caret of a real editor and accepted by a click; problems ordered by severity, line and column,
// revealed by a click, closed, and resized by a drag measured from where it started; the panels
// made only once shown.
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorCompletionPopup.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorDiagnosticsPanel.h"
#include "EditorUI/Views/BasicEditorIconButton.h"
#include "EditorUI/Views/BasicEditorReferencesPanel.h"

#include "EditorEngine/CompletionProvider.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EventLoopTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;

namespace {

// The label also serves as id and as inserted text, so a test can tell from the document which
// proposal was accepted. Labels in one list should therefore differ.
CompletionItem proposal(const QString& label, CompletionItemKind kind = CompletionItemKind::text, std::optional<QString> detail = std::nullopt)
{
    CompletionItem item;
    item.id = label;
    item.label = label;
    item.insertText = label;
    item.kind = kind;
    item.detail = std::move(detail);
    return item;
}

// Answers every request with the same list, whatever the position or the text. Both futures are
// finished when returned, so no thread or timer is involved.
class FixedProvider final : public CompletionProvider {
public:
    // Read anew at each request, so a test must fill it before asking for completions.
    QList<CompletionItem> items;
    QFuture<QList<CompletionItem>> completions(const CompletionRequest&, const TextBuffer&) override { return QtFuture::makeReadyFuture(items); }
    QFuture<CompletionItem> resolve(const CompletionItem& item) override { return QtFuture::makeReadyFuture(item); }
};

// The range covers one column on one line, and the message ends in the id, so each diagnostic can
// be told apart by either.
EditorDiagnostic diagnostic(const char* id, EditorDiagnostic::Severity severity, qint64 line, qint64 column)
{
    return { QString::fromLatin1(id), line, column, line, column + 1, severity, QStringLiteral("message ") + QString::fromLatin1(id) };
}

} // namespace

TEST(BasicEditorPanelsTests, popupShowsTheFirstSevenProposalsWithTheirKinds)
{
    BasicEditorCompletionPopup popup;
    const EditorThemeRef theme = resolvedTheme(EditorThemeMode::dark, std::nullopt);
    // A default state has no session, which is the first of the two reasons for the popup to hide.
    // The second, a filter that matches nothing, comes further down.
    CompletionState state;
    popup.setContent(state, theme);
    EXPECT_TRUE(popup.isHidden());

    QList<CompletionItem> items;
    for (int index = 0; index < 12; ++index)
        items.append(proposal(QStringLiteral("item%1").arg(index)));
    // The last argument selects the proposal at index 9. Only the indexes 0 to 6 have rows, so no
    // row is highlighted, and the selection isn't moved to the last visible one.
    state.session = CompletionSession(EditorPosition(1, 1), std::nullopt, QString(), items, 9);
    popup.setContent(state, theme);
    EXPECT_FALSE(popup.isHidden());
    EXPECT_EQ(popup.rows().size(), 7);
    EXPECT_EQ(popup.size(), QSize(260, 7 * 28));
    EXPECT_EQ(popup.highlightedRow(), std::nullopt);
    // -1 is no valid row, so a click that never reaches the callback can't pass for a click on the
    // first row.
    qsizetype clicked = -1;
    popup.onSelect = [&](qsizetype index) { clicked = index; };
    // Rows are 28 high, so y = 6 * 28 + 14 = 182 is the middle of the seventh row, whose index is
    // 6.
    QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(100, 6 * 28 + 14));
    EXPECT_EQ(clicked, 6);

    // A filter that keeps nothing hides it.
    state.session = CompletionSession(EditorPosition(1, 1), std::nullopt, QStringLiteral("zz"), items, 0);
    popup.setContent(state, theme);
    EXPECT_TRUE(popup.isHidden());

    struct KindCase {
        CompletionItemKind kind;
        const char* symbol;
    };
    for (const KindCase& c : { KindCase { CompletionItemKind::constructor, "text.cursor" }, KindCase { CompletionItemKind::structKind, "shippingbox" },
             KindCase { CompletionItemKind::method, "function" }, KindCase { CompletionItemKind::constant, "cube" },
             KindCase { CompletionItemKind::keyword, "key" }, KindCase { CompletionItemKind::snippet, "curlybraces" } })
        EXPECT_EQ(BasicEditorCompletionPopup::symbolName(c.kind), QString::fromLatin1(c.symbol));
}

TEST(BasicEditorPanelsTests, popupOpensAtTheCaretAndAcceptsAClick)
{
    // The first line has 13 characters and a newline, so "va" starts at offset 14 and the text
    // ends at 16, the caret position used below.
    EditorCoordinator coordinator(QStringLiteral("let value = 1\nva"), EditorDocumentDescriptor::file(QStringLiteral("/tmp/a.swift")), EditorThemeMode::dark, true);
    auto provider = std::make_shared<FixedProvider>();
    provider->items = { proposal(QStringLiteral("value"), CompletionItemKind::variable, QStringLiteral("Int")), proposal(QStringLiteral("var"), CompletionItemKind::keyword) };
    coordinator.setCompletionProvider(provider);
    BasicEditorContent content(&coordinator, true);
    content.resize(600, 300);
    content.show();
    Testing::drainPostedEvents();

    coordinator.select(16, 0);
    // The caret reaches the text view through the event loop. Completion is requested after that,
    // because the popup's place is checked against the caret in the view.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return content.surface()->textView()->selectionModel().head == 16; }));
    coordinator.requestCompletion(16, CompletionTriggerKind::invoked, std::nullopt);
    BasicEditorCompletionPopup* popup = content.completionPopup();
    // Both proposals start with "va", so the filter keeps both. Waiting for visibility and for two
    // rows avoids looking at a popup that is only partly set up.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return popup->isVisible() && popup->rows().size() == 2; }));
    // Its top left corner is under the caret, at the caret's left end.
    EXPECT_EQ(popup->pos(), content.surface()->geometry().topLeft() + content.completionAnchor().toPoint());
    // The caret is on the second line, so with rows of 18 its lower end is at least 36 down.
    EXPECT_GE(content.completionAnchor().y(), 2 * 18);

    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(50, 14));
    // The accepted text replaces the typed "va" instead of following it, which would give
    // "vavalue". The caret then belongs at 14 + 5 = 19, after the inserted word.
    EXPECT_EQ(coordinator.text(), QStringLiteral("let value = 1\nvalue"));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return content.surface()->textView()->selectionModel().head == 19; }));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return popup->isHidden(); }));
}

TEST(BasicEditorPanelsTests, problemsAreOrderedRevealedClosedAndResized)
{
    using S = EditorDiagnostic::Severity;
    const QList<EditorDiagnostic> given { diagnostic("w3", S::warning, 3, 1), diagnostic("e10", S::error, 10, 1), diagnostic("e2c5", S::error, 2, 5),
        diagnostic("e2c1", S::error, 2, 1), diagnostic("h1", S::hint, 1, 1), diagnostic("i1", S::info, 1, 1), diagnostic("e2c1b", S::error, 2, 1) };
    QStringList order;
    for (const EditorDiagnostic& each : BasicEditorDiagnosticsPanel::sorted(given))
        order.append(each.id);
    EXPECT_EQ(order, (QStringList { "e2c1", "e2c1b", "e2c5", "e10", "w3", "i1", "h1" }));

    QStringList lines;
    for (int line = 1; line <= 20; ++line)
        lines.append(QStringLiteral("line %1").arg(line));
    EditorCoordinator coordinator(lines.join(u'\n'), EditorDocumentDescriptor::file(QStringLiteral("/tmp/a.py")), EditorThemeMode::dark, true);
    BasicEditorContent content(&coordinator, true);
    content.resize(600, 700);
    content.show();
    Testing::drainPostedEvents();
    // Asking for the panel gives a usable object even while it is closed.
    EXPECT_TRUE(content.problemsPanel()->isHidden());

    coordinator.openDiagnosticsPanel();
    BasicEditorDiagnosticsPanel* panel = content.problemsPanel();
    ASSERT_TRUE(panel->isVisible());
    // The panel sits directly above the 24-high bottom bar, so its top is at 700 - 24 - 220 = 456.
    EXPECT_EQ(panel->geometry(), QRect(0, 700 - 24 - 220, 600, 220));
    EXPECT_TRUE(panel->emptyLabel()->isVisible());
    EXPECT_EQ(panel->countBadge()->text(), QStringLiteral("0"));

    // No events are processed before the checks: the badge and the list must be up to date when
    // this call returns.
    coordinator.setDiagnostics(given);
    EXPECT_EQ(panel->countBadge()->text(), QStringLiteral("7"));
    EXPECT_FALSE(panel->emptyLabel()->isVisible());
    ASSERT_EQ(panel->list()->count(), 7);
    // The fourth row is the error at line 10: a click puts the caret there.
    const QRect row = panel->list()->visualItemRect(panel->list()->item(3));
    // visualItemRect() is in the coordinates of the list's viewport, so the click has to go to the
    // viewport and not to the list itself.
    QTest::mouseClick(panel->list()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(coordinator.selectionRange().start.line, 10);

    // A drag up by 40 from 220 asks for 260, measured from 220 throughout.
    const QPoint handle(300, 2);
    // The handle is at the panel's top edge. Since the panel's bottom stays in place, dragging up
    // makes it taller and moves its top, and with it the origin of the positions passed to these
    // calls.
    QTest::mousePress(panel, Qt::LeftButton, {}, handle);
    QTest::mouseMove(panel, handle + QPoint(0, -20));
    // The height follows during the drag, before the button is released.
    EXPECT_EQ(content.panelLayout().problems, 240);
    // The panel grew upwards by 20: the same point on it is now 40 above the press.
    QTest::mouseMove(panel, handle + QPoint(0, -20));
    EXPECT_EQ(content.panelLayout().problems, 260);
    EXPECT_EQ(panel->height(), 260);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, handle + QPoint(0, -20));

    // click() runs its handlers before it returns. The next two checks cover both sides: the
    // coordinator's state and the widget that follows it.
    panel->closeButton()->click();
    EXPECT_FALSE(coordinator.isDiagnosticsPanelOpen());
    EXPECT_TRUE(panel->isHidden());
}

// Most editors never show their references or problems, and making the panels was most of what
// opening a file's first editor cost: neither is made until it is shown.
TEST(BasicEditorPanelsTests, thePanelsAreMadeOnlyWhenFirstShown)
{
    EditorCoordinator coordinator(QStringLiteral("one\ntwo\n"), EditorDocumentDescriptor::file(QStringLiteral("/tmp/a.py")), EditorThemeMode::dark, true);
    BasicEditorContent content(&coordinator, true);
    content.resize(600, 700);
    content.show();
    Testing::drainPostedEvents();
    // The children are searched because problemsPanel() hands out a panel even while it is closed,
    // whereas a search can't bring one into being.
    EXPECT_TRUE(content.findChildren<BasicEditorDiagnosticsPanel*>().isEmpty());
    EXPECT_TRUE(content.findChildren<BasicEditorReferencesPanel*>().isEmpty());

    coordinator.openDiagnosticsPanel();
    const QList<BasicEditorDiagnosticsPanel*> made = content.findChildren<BasicEditorDiagnosticsPanel*>();
    // Ends the test if no panel was made, since first() needs a list that isn't empty.
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first()->isVisible());
    EXPECT_EQ(made.first()->geometry(), QRect(0, 700 - 24 - 220, 600, 220));
    coordinator.closeDiagnosticsPanel();
    // Closing hides the panel without destroying it, so the pointer found earlier is still valid,
    // and the count below remains 1.
    EXPECT_TRUE(made.first()->isHidden());
    EXPECT_EQ(content.findChildren<BasicEditorDiagnosticsPanel*>().size(), 1);
    // Opening and closing the problems doesn't bring the references panel into being: each is made
    // for its own first showing.
    EXPECT_TRUE(content.findChildren<BasicEditorReferencesPanel*>().isEmpty());
}
