/*
 * Checks the status elements that publish application state as accessible text, from a single
 * element up to a window's whole column. Some tests hand values straight to static text functions
 * or build an overlay on its own; the window tests open a main window, change it through its
 * stores and commands, and compare what the elements read. Many texts follow a change only after
 * events have run, so those expectations poll with processEventsUntil or drain the posted events
 * first. The find controller, settings store and toast center are shared objects, and the test
 * that sets a find query and settings overrides resets them at its end. The widget classes that
 * carry Q_OBJECT are declared in this source file, which is why its moc output is included at the
 * bottom.
 */
#include "WindowTestSupport.h"

#include "Kavrello/Automation/KavrelloAutomationDiagnostics.h"
#include "Kavrello/Automation/KavrelloDiagnosticOverlays.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/Automation/KavrelloStatusElement.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Settings/SettingsStore.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "Terminal/TerminalFindController.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace Kavrello {

namespace OverlayTesting {
// Stand-ins named like the views of other parts whose focus the probe tells apart.
class EditorTextView : public QWidget {
    Q_OBJECT
};
class WorkspacePanelFocusableAnchorView : public QWidget {
    Q_OBJECT
};
class PasteTerminalView : public QWidget {
    Q_OBJECT
};
// Matches none of the known view names, so it exercises the fallback, where the expected kind is
// the bare class name without its namespaces.
class PlainPanel : public QWidget {
    Q_OBJECT
};
} // namespace OverlayTesting

namespace {

using Testing::processEventsUntil;

// Reads a widget's text the way an assistive client would, through its accessible interface. A
// widget without an interface yields a marker string, so the comparison fails with a readable
// message instead of dereferencing null.
QString accessibleText(QWidget* widget, QAccessible::Text type)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(type) : QStringLiteral("<no interface>");
}

// Searches all descendants of root, though not root itself, for a running timer with an interval
// of 80 milliseconds. The number has to agree with the interval the probes use: the callers expect
// false, so a mismatch would let them pass without testing anything.
bool hasProbeTimer(const QObject* root)
{
    const QList<QTimer*> timers = root->findChildren<QTimer*>();
    return std::any_of(timers.begin(), timers.end(), [](const QTimer* timer) { return timer->interval() == 80 && timer->isActive(); });
}

TEST(StatusElementTest, TheIdentifierIsTheNameAndTheTextTheDescriptionAndValue)
{
    // The last constructor argument decides whether the text is also published as the accessible
    // value. With true, "1" is both description and value; with false, "unknown" is the
    // description and the value stays empty.
    KavrelloStatusElement labelAndValue(QStringLiteral("kavrello.windowCount"), QStringLiteral("1"), true);
    KavrelloStatusElement labelOnly(QStringLiteral("kavrello.realFirstResponder"), QStringLiteral("unknown"), false);
    EXPECT_EQ(accessibleText(&labelAndValue, QAccessible::Name), "kavrello.windowCount");
    EXPECT_EQ(accessibleText(&labelAndValue, QAccessible::Description), "1");
    EXPECT_EQ(accessibleText(&labelAndValue, QAccessible::Value), "1");
    EXPECT_EQ(accessibleText(&labelOnly, QAccessible::Description), "unknown");
    EXPECT_EQ(accessibleText(&labelOnly, QAccessible::Value), "");
    // setText returns whether the text changed, and the new text reaches the description at once,
    // with no event processing in between.
    EXPECT_TRUE(labelAndValue.setText(QStringLiteral("2")));
    EXPECT_FALSE(labelAndValue.setText(QStringLiteral("2"))) << "an unchanged text is no change";
    EXPECT_EQ(accessibleText(&labelAndValue, QAccessible::Description), "2");
}

TEST(AutomationOverlayTest, WithTheProbesOffEveryTextKeepsItsStartAndNoTimerRuns)
{
    QWidget host;
    // The host owns the overlays through the parent argument and deletes them when it goes out of
    // scope, so the raw pointers are never deleted here.
    auto* state = new KavrelloTerminalStateStatus(QStringLiteral("nope"), false, &host);
    auto* automation = new KavrelloTerminalAutomationStatus(QStringLiteral("nope"), false, &host);
    auto* responder = new KavrelloFirstResponderStatusOverlay(false, &host);
    auto* diagnostics = new KavrelloAutomationDiagnosticsOverlay(QStringLiteral("1"), false, &host);
    // Draining first lets any refresh that construction may have posted run, so the texts below
    // are shown to last and not merely to be there before an update.
    Testing::drainPostedEvents();
    EXPECT_EQ(state->element()->text(), "none");
    EXPECT_EQ(automation->element(QStringLiteral("kavrello.terminal.find"))->text(), "visible=false query=");
    EXPECT_EQ(automation->element(QStringLiteral("kavrello.terminal.appearance"))->text(), "fontSize=12 theme=default scrollback=10000");
    EXPECT_EQ(responder->kind()->text(), "unknown");
    EXPECT_EQ(responder->keyboardDiagnostics()->text(), "none");
    // Equals the starting text handed to the constructor, even though the host itself is never
    // shown.
    EXPECT_EQ(diagnostics->element(QStringLiteral("kavrello.windowCount"))->text(), "1");
    EXPECT_FALSE(hasProbeTimer(&host));
}

TEST(AutomationOverlayTest, TerminalProbesFollowThePaneTheFindBarAndTheSettings)
{
    QWidget host;
    auto* state = new KavrelloTerminalStateStatus(QStringLiteral("none"), true, &host);
    auto* automation = new KavrelloTerminalAutomationStatus(QStringLiteral("none"), true, &host);
    // Looks the element up again on each call, so the same lambda serves for a single read and
    // inside a polled condition.
    const auto text = [&](const char* identifier) { return automation->element(QString::fromLatin1(identifier))->text(); };
    EXPECT_TRUE(state->isProbing());
    EXPECT_TRUE(automation->isProbing());
    // The pane id "none" stands for having no pane and reads "none". An id that names a pane
    // nobody holds, such as "gone" below, reads "missing" instead.
    EXPECT_EQ(text("kavrello.terminal.automationState"), "none");

    // A pane that no window holds (just closed, say).
    state->setPaneID(QStringLiteral("gone"));
    automation->setPaneID(QStringLiteral("gone"));
    // The automation text is expected right after setPaneID, with no events run, while the state
    // text on the next line is allowed to arrive later.
    EXPECT_EQ(text("kavrello.terminal.automationState"), "missing");
    EXPECT_TRUE(processEventsUntil([&] { return state->element()->text() == "missing"; }));

    Terminal::TerminalFindController& find = Terminal::TerminalFindController::shared();
    find.setLastQuery(QStringLiteral("needle"));
    // The active find pane is deliberately not the watched pane "gone". The text still reads
    // visible=true, so it reflects that some pane has the find bar, not that the watched one does.
    find.setActivePaneID(QStringLiteral("another pane"));
    Settings::SettingsStore& settings = Settings::SettingsStore::standard();
    // Picks values that must not be published as they stand: a font size of 14.5 shows as 15, a
    // scrollback of 100 is raised to 500, and an empty theme name shows as "default".
    settings.applyLaunchOverrides({ { "tolva.terminal.fontSize", 14.5 }, { "tolva.terminal.scrollbackLines", 100 }, { "tolva.terminal.colorTheme", "" } });
    EXPECT_TRUE(processEventsUntil([&] {
        return text("kavrello.terminal.find") == "visible=true query=needle"
            && text("kavrello.terminal.appearance") == "fontSize=15 theme=default scrollback=500";
    })) << text("kavrello.terminal.find").toStdString() << " / " << text("kavrello.terminal.appearance").toStdString();
    // Font size is absent from this second set and still reads 15 afterwards, so overrides add to
    // the earlier ones and do not replace the whole set. A scrollback of 2000 passes through
    // unchanged.
    settings.applyLaunchOverrides({ { "tolva.terminal.colorTheme", "Night Owl" }, { "tolva.terminal.scrollbackLines", 2000 } });
    EXPECT_TRUE(processEventsUntil([&] { return text("kavrello.terminal.appearance") == "fontSize=15 theme=Night Owl scrollback=2000"; }));
    // The controller and the settings outlive this test. Clearing the pane, the query and the
    // three overrides keeps "needle" or "Night Owl" from reaching tests that run later in the same
    // process.
    find.setActivePaneID(std::nullopt);
    find.setLastQuery(QString());
    settings.applyLaunchOverrides({ { "tolva.terminal.fontSize", QJsonValue::Null }, { "tolva.terminal.scrollbackLines", QJsonValue::Null },
        { "tolva.terminal.colorTheme", QJsonValue::Null } });
}

TEST(AutomationOverlayTest, TheFirstResponderKindComesFromTheFocusedWidget)
{
    QLineEdit field;
    QPlainTextEdit plain;
    QTextEdit rich;
    OverlayTesting::EditorTextView editor;
    OverlayTesting::WorkspacePanelFocusableAnchorView anchor;
    OverlayTesting::PasteTerminalView terminal;
    OverlayTesting::PlainPanel panel;
    const std::pair<const QWidget*, const char*> cases[] = {
        { nullptr, "none" },
        { &field, "textField" },
        { &plain, "textView" },
        { &rich, "textView" },
        { &editor, "textView" },
        { &anchor, "rightPanel" },
        { &terminal, "terminal" },
        { &panel, "PlainPanel" },
    };
    for (const auto& [widget, kind] : cases)
        EXPECT_EQ(KavrelloFirstResponderStatusOverlay::kindOf(widget), kind);
}

TEST(AutomationOverlayTest, OnlyVisibleMainWindowsCount)
{
    // Other windows may already be visible in the process, so the test compares against this
    // baseline and not against a fixed number.
    const int before = KavrelloAutomationDiagnosticsOverlay::windowCountText().toInt();
    QWidget window;
    QWidget tool(nullptr, Qt::Tool);
    QDialog dialog;
    window.show();
    tool.show();
    dialog.show();
    // Three top-level widgets are visible, but the tool window and the dialog do not count, so the
    // total rises by one and not by three.
    EXPECT_EQ(KavrelloAutomationDiagnosticsOverlay::windowCountText().toInt(), before + 1);
    // The tool window and the dialog stay visible here, so falling back to the baseline shows
    // again that neither was counted.
    window.hide();
    EXPECT_EQ(KavrelloAutomationDiagnosticsOverlay::windowCountText().toInt(), before);
}

// An empty subclass that gives the tests needing a main window a suite name of their own.
class AutomationWiringTest : public WindowTesting::MainWindowFixture { };

TEST_F(AutomationWiringTest, AnOrdinaryLaunchMakesNoElementAndNoProbe)
{
    KavrelloMainWindow* window = open();
    window->show();
    // Both accessors must return null, and the searches that follow cover the window's whole
    // object tree, so an element or probe timer created under some other parent would be found as
    // well.
    EXPECT_EQ(window->rootView().firstResponderStatus(), nullptr);
    EXPECT_EQ(window->rootView().shellView().accessibilityStatus(), nullptr);
    EXPECT_TRUE(window->findChildren<KavrelloStatusElement*>().isEmpty());
    EXPECT_FALSE(hasProbeTimer(window));
}

TEST_F(AutomationWiringTest, ConfirmationsAndToastsPublishToTheSharedStateAndItsOverlay)
{
    // Probing is off, yet the texts below are read directly after each change. Confirmations and
    // toast states must therefore be pushed to the overlay synchronously and not be picked up by a
    // timer.
    KavrelloAutomationDiagnosticsOverlay overlay(QStringLiteral("1"), false);
    const auto text = [&](const char* identifier) { return overlay.element(QString::fromLatin1(identifier))->text(); };
    application->setCloseConfirmation(QStringLiteral("quit:3"));
    EXPECT_EQ(text("kavrello.closeConfirmation"), "quit:3");
    application->setCloseConfirmation(QStringLiteral("none"));
    EXPECT_EQ(text("kavrello.closeConfirmation"), "none");

    Notifications::KavrelloToastCenter::shared().reportToastState(QStringLiteral("confirmPaste:4"));
    EXPECT_EQ(KavrelloAutomationDiagnostics::shared().lastToast(), "confirmPaste:4");
    EXPECT_EQ(text("kavrello.toast.last"), "confirmPaste:4");
    // Reporting a toast state records its text but puts no toast on screen, so the last toast
    // changes while the visible count stays at 0.
    EXPECT_EQ(text("kavrello.toast.visibleCount"), "0");
}

TEST_F(AutomationWiringTest, TheColumnWatchesTheActiveWorkspacesFocusedPane)
{
    KavrelloMainWindow* window = open();
    window->show();
    const KavrelloRootContext& context = window->rootView().context();
    // A second column built over the window's own store, focus coordinator and panel model. It
    // observes the same state as the window, which is how an ordinary launch without a column can
    // be tested here.
    KavrelloAccessibilityStatusOverlay column(store(window), context.focusCoordinator(), context.workspacePanelModel(), true);
    const QString pane = focusedPane(window).rawValue;
    EXPECT_EQ(KavrelloAccessibilityStatusOverlay::watchedPaneID(store(window)), pane);
    // The terminal is registered, started and attached while events run, so the text is polled.
    // Just its beginning is compared, which leaves the remaining fields free to vary.
    EXPECT_TRUE(processEventsUntil([&] { return column.terminalState()->element()->text().startsWith("registered=true started=true attached=true"); }))
        << column.terminalState()->element()->text().toStdString();

    // The split moves focus to the new pane. The assertion below ends the test if the id did not
    // change, because the final check means nothing unless the two panes differ.
    store(window).perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    const QString second = focusedPane(window).rawValue;
    ASSERT_NE(second, pane);
    EXPECT_TRUE(processEventsUntil([&] {
        return column.terminalAutomation()->element(QStringLiteral("kavrello.terminal.automationState"))->text().startsWith("altScreen=false");
    }));
    EXPECT_EQ(KavrelloAccessibilityStatusOverlay::watchedPaneID(store(window)), second);
}

TEST(AutomationOverlayTest, FocusIndexAndShellLayoutTexts)
{
    using Overlay = KavrelloAccessibilityStatusOverlay;
    // Terminal panes and the editor both read "center", so the text names a region of the window
    // and drops the pane id. The panels and the command palette keep names of their own, and no
    // target reads "none".
    const std::pair<std::optional<KavrelloFocusTarget>, const char*> targets[] = {
        { std::nullopt, "none" },
        { KavrelloFocusTarget::terminalPane(TerminalDomain::TerminalPaneID(QStringLiteral("P1"))), "center" },
        { KavrelloFocusTarget::editorPanel(), "center" },
        { KavrelloFocusTarget::leftPanel(), "leftPanel" },
        { KavrelloFocusTarget::rightPanel(), "rightPanel" },
        { KavrelloFocusTarget::commandPalette(), "commandPalette" },
    };
    for (const auto& [target, text] : targets)
        EXPECT_EQ(Overlay::focusTargetText(target), text);

    // The running flag wins over the counts: with 2 and 40 the text is "ready" when the flag is
    // false and "indexing" when it is true. Without the flag, zero counts read "idle".
    EXPECT_EQ(Overlay::indexPhaseText({ false, 0, 0 }), "idle");
    EXPECT_EQ(Overlay::indexPhaseText({ false, 2, 40 }), "ready");
    EXPECT_EQ(Overlay::indexPhaseText({ true, 2, 40 }), "indexing");

    ShellDomain::ShellLayoutState layout;
    // The left panel is set as a whole, while the other two get a size alone and keep their
    // default visibility, which is expected to be false. Sizes are rounded to whole numbers: 319.5
    // becomes 320 and 220.4 becomes 220.
    layout.leftPanel = { true, 260 };
    layout.rightPanel.width = 319.5;
    layout.bottomPanel.height = 220.4;
    EXPECT_EQ(Overlay::shellLayoutText(layout), "left=true:260 right=false:320 bottom=false:220 status=true");
}

TEST_F(AutomationWiringTest, TheColumnPublishesTheWindowsWorkspacesLayoutAndTerminals)
{
    KavrelloMainWindow* window = open();
    window->show();
    KavrelloStore& windowStore = store(window);
    const KavrelloRootContext& context = window->rootView().context();
    KavrelloAccessibilityStatusOverlay column(windowStore, context.focusCoordinator(), context.workspacePanelModel(), true);
    const auto text = [&](const char* identifier) { return column.element(QString::fromLatin1(identifier))->text(); };
    const KavrelloWorkspaceArea& area = *windowStore.workspaceStore().activeWorkspaceArea();
    const QString first = focusedPane(window).rawValue;

    // From here to the layout state the texts are read without waiting, so the column has to fill
    // them in during construction. The terminal sessions and the focus target depend on work done
    // in events and are polled further down.
    EXPECT_EQ(text("kavrello.activeWorkspace"), area.title);
    EXPECT_EQ(text("kavrello.workspaceSwitcherState"), "none");
    EXPECT_EQ(text("kavrello.workspaceCount"), "1");
    EXPECT_EQ(text("kavrello.visibleTerminalPane"), first);
    EXPECT_EQ(text("kavrello.activeTerminalPaneCount"), "1");
    // Ratios are written with three decimals. The single pane has no terminal split, so the next
    // text is "none" and not an empty string.
    EXPECT_EQ(text("kavrello.mainSplitRatio"), "0.500");
    EXPECT_EQ(text("kavrello.terminalSplitRatios"), "none");
    EXPECT_EQ(text("kavrello.index.phase"), "idle");
    EXPECT_EQ(text("kavrello.index.fileCount"), "0");
    EXPECT_EQ(text("kavrello.windowSize"), "0x0") << "no frame measured yet";
    EXPECT_EQ(text("kavrello.shellLayoutState"),
        KavrelloAccessibilityStatusOverlay::shellLayoutText(windowStore.workspaceStore().shellLayout()));
    // The snapshot identifies the active area by the first eight characters of its id, without
    // braces and in upper case. Only this prefix is compared, since the layout details follow it.
    EXPECT_TRUE(text("kavrello.shellLayoutSnapshot").startsWith("v1 areas=1 active=" + area.id.toString(QUuid::WithoutBraces).toUpper().left(8)))
        << text("kavrello.shellLayoutSnapshot").toStdString();
    EXPECT_TRUE(text("kavrello.activeWorkspaceLayoutState").startsWith("workspace=" + area.title + " focus="));
    EXPECT_TRUE(processEventsUntil([&] { return text("kavrello.activeTerminalSessionIDs") == first; }));
    EXPECT_EQ(text("kavrello.activeTerminalSessionCount"), "1");
    EXPECT_TRUE(processEventsUntil([&] { return text("kavrello.activeFocusTarget") == "center"; })) << text("kavrello.activeFocusTarget").toStdString();

    // A split, an agent at work and new frames each show without anything else asking.
    windowStore.perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    const QString second = focusedPane(window).rawValue;
    QStringList both { first, second };
    // The session ids are published in sorted order, joined by commas. Creation order need not
    // match that order, so the expected list is sorted before it is compared.
    both.sort();
    EXPECT_TRUE(processEventsUntil([&] {
        return text("kavrello.activeTerminalPaneCount") == "2" && text("kavrello.visibleTerminalPane") == second
            && text("kavrello.activeTerminalSessionIDs") == both.join(u',');
    })) << text("kavrello.activeTerminalSessionIDs").toStdString();
    EXPECT_EQ(text("kavrello.workspace.aiActiveCount"), "0");
    // Tells the store directly that the second pane's agent is working, so no agent process is
    // needed. The count has to go from 0 to 1 through the column's own observation of the store.
    windowStore.agentLifecycleChanged(TerminalDomain::TerminalPaneID(second), AgentLifecycleDomain::AgentRunState::Working {});
    EXPECT_TRUE(processEventsUntil([&] { return text("kavrello.workspace.aiActiveCount") == "1"; }));
    // A frame is written as width x height @ x,y with rounded numbers, so 799.5 by 600 at the
    // origin reads "800x600@0,0".
    column.setLayoutFrames(KavrelloLayoutFrames({ { KavrelloLayoutFrameKind::window, QRectF(0, 0, 799.5, 600) } }));
    EXPECT_TRUE(processEventsUntil([&] { return text("kavrello.windowSize") == "800x600@0,0"; }));
    // The frames just passed in hold the window alone, and a frame that has not been measured
    // reads "0x0" with no position.
    EXPECT_EQ(text("kavrello.editorFrame"), "0x0");
}


// ---- Editor ----------------------------------------------------------------------------------------

TEST(AutomationOverlayTest, EditorTextsFromTheEmptyRecordAndAFullOne)
{
    using Snapshot = EditorWorkbench::EditorWorkbenchDiagnosticSnapshot;
    // The counts in this record all differ (4, 120, 7, 12, 2, 3 and 42), so a text fed from the
    // wrong field would not match the expected list.
    Snapshot full;
    full.activeTabTitle = QStringLiteral("main swift");
    full.openTabCount = 4;
    // Larger than a 32-bit integer can hold, so the byte count has to keep its full width all the
    // way to the text "5000000000".
    full.activeDocumentByteCount = 5'000'000'000;
    full.activeDocumentLineCount = 120;
    full.referencesTitle = QStringLiteral("References to run()");
    full.referencesCount = 7;
    // Loading is set while open is left at its default, which shows that the references text
    // reports two independent flags: "open=false loading=true".
    full.referencesIsLoading = true;
    full.completionSource = QStringLiteral("languageServer:X:connected");
    full.completionIsOpen = true;
    full.completionItemCount = 12;
    full.definitionCount = 2;
    full.themeModeRawValue = QStringLiteral("vscode:night-owl");
    full.editorBackgroundLuminance = Snapshot::luminance(QColor(255, 255, 255));
    // The palette kind is derived from the luminance of the line above: white gives 1.000 and
    // therefore "light".
    full.effectivePaletteKindRawValue = Snapshot::paletteKind(full.editorBackgroundLuminance);
    full.activeDiffKind = QStringLiteral("allChanges");
    full.activeDiffFileCount = 3;
    full.activeDiffRowCount = 42;
    full.activeDiffIsBinary = true;
    full.activeDiffFile = QStringLiteral("/repo/a b.txt");
    // Black has a luminance of 0.000, which must stay distinct from the -1.000 of the empty
    // record, where no background is known. The palette kind is not set here and so still reads
    // "none".
    Snapshot black = Snapshot::empty();
    black.editorBackgroundLuminance = Snapshot::luminance(QColor(0, 0, 0));

    // The order matters, because the names are compared as a list, and the expected texts in each
    // case below line up with these nineteen identifiers position by position.
    const QStringList identifiers { "kavrello.editor.activeTab", "kavrello.editor.openTabCount", "kavrello.editor.activeDocumentByteCount",
        "kavrello.editor.activeDocumentLineCount", "kavrello.editor.referencesState", "kavrello.editor.referencesCount",
        "kavrello.editor.referencesTitle", "kavrello.editor.completionSource", "kavrello.editor.completionIsOpen",
        "kavrello.editor.completionCount", "kavrello.editor.definitionCount", "kavrello.editor.themeMode",
        "kavrello.editor.effectivePaletteKind", "kavrello.editor.backgroundLuminance", "kavrello.editor.diff.kind",
        "kavrello.editor.diff.fileCount", "kavrello.editor.diff.rowCount", "kavrello.editor.diff.isBinary", "kavrello.editor.diff.file" };
    const std::pair<Snapshot, QStringList> cases[] = {
        { Snapshot::empty(),
            { "none", "0", "0", "0", "open=false loading=false", "0", "none", "none", "false", "0", "0", "none", "none", "-1.000", "none", "0",
                "0", "false", "none" } },
        { full,
            { "main swift", "4", "5000000000", "120", "open=false loading=true", "7", "References to run()", "languageServer:X:connected", "true",
                "12", "2", "vscode:night-owl", "light", "1.000", "allChanges", "3", "42", "true", "/repo/a b.txt" } },
        { black, { "none", "0", "0", "0", "open=false loading=false", "0", "none", "none", "false", "0", "0", "none", "none", "0.000", "none", "0",
                     "0", "false", "none" } },
    };
    for (const auto& [snapshot, expected] : cases) {
        const QList<std::pair<QString, QString>> texts = KavrelloAccessibilityStatusOverlay::editorTexts(snapshot);
        // Identifiers and texts go into separate lists, so a failure shows whether an element was
        // renamed or moved, or whether its text is wrong.
        QStringList names;
        QStringList values;
        for (const auto& [identifier, text] : texts) {
            names << identifier;
            values << text;
        }
        EXPECT_EQ(names, identifiers);
        EXPECT_EQ(values, expected);
    }
}

// A window's column follows its active workspace's editor by itself: a file opening and loading,
// typing into it, a comparison and an all-changes review, and a new workspace without an editor.
TEST_F(AutomationWiringTest, TheColumnPublishesTheActiveWorkspacesEditor)
{
    KavrelloMainWindow* window = open();
    window->show();
    KavrelloStore& windowStore = store(window);
    const KavrelloRootContext& context = window->rootView().context();
    KavrelloAccessibilityStatusOverlay column(windowStore, context.focusCoordinator(), context.workspacePanelModel(), true);
    const auto text = [&](const char* identifier) { return column.element(QString::fromLatin1(identifier))->text(); };
    // Joins the column's current editor texts for failure messages. The empty record passed to
    // editorTexts supplies the identifiers here, and its values are ignored.
    const auto allEditorTexts = [&] {
        QStringList values;
        for (const auto& [identifier, value] : KavrelloAccessibilityStatusOverlay::editorTexts({}))
            values << identifier + u'=' + column.element(identifier)->text();
        return values.join(u' ').toStdString();
    };

    // Every editor element is in the column, after the shell layout and before the shared values,
    // and publishes its text as label and value.
    const QObjectList children = column.children();
    // children() lists objects in the order they were added to the parent, so a position in this
    // copy tells where an element sits in the column.
    const auto indexOf = [&](QObject* child) { return std::find(children.begin(), children.end(), child) - children.begin(); };
    const auto editorIdentifiers = KavrelloAccessibilityStatusOverlay::editorTexts({});
    ASSERT_EQ(editorIdentifiers.size(), 19);
    for (qsizetype i = 0; i < editorIdentifiers.size(); ++i) {
        KavrelloStatusElement* element = column.element(editorIdentifiers[i].first);
        ASSERT_NE(element, nullptr) << editorIdentifiers[i].first.toStdString();
        // Element i must come i + 1 places after the shell layout state: the first directly behind
        // it, the last, with i = 18, nineteen places on. The shared diagnostics then follow
        // without a gap.
        EXPECT_EQ(indexOf(element), indexOf(column.element(QStringLiteral("kavrello.shellLayoutState"))) + 1 + i);
        EXPECT_TRUE(element->exposesValue());
    }
    EXPECT_EQ(indexOf(column.automationDiagnostics()), indexOf(column.element(QStringLiteral("kavrello.editor.diff.file"))) + 1);
    EXPECT_EQ(text("kavrello.editor.activeTab"), "none");
    EXPECT_EQ(text("kavrello.editor.openTabCount"), "0");
    EXPECT_EQ(text("kavrello.editor.backgroundLuminance"), "-1.000");

    // "é" is two bytes.
    const QString path = folders.home.filePath(QStringLiteral("notes.txt"));
    {
        // The surrounding block ends the file object's life, which closes and flushes it before
        // the editor opens the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one\ntwo\nthree \xc3\xa9");
    }
    const QUrl url = QUrl::fromLocalFile(path);
    windowStore.editorStore().openFileInActiveArea(url, std::nullopt, true);
    // The lines hold 4, 4 and 6 + 2 bytes, 16 in total, where counting characters would give 15.
    // Two line breaks make three lines, the last one without a break at its end.
    EXPECT_TRUE(processEventsUntil([&] {
        return text("kavrello.editor.activeTab") == "notes.txt" && text("kavrello.editor.activeDocumentByteCount") == "16"
            && text("kavrello.editor.activeDocumentLineCount") == "3";
    })) << allEditorTexts();
    EXPECT_EQ(text("kavrello.editor.openTabCount"), "1");
    EXPECT_EQ(text("kavrello.editor.referencesState"), "open=false loading=false");
    EXPECT_EQ(text("kavrello.editor.diff.kind"), "none");
    EXPECT_EQ(text("kavrello.editor.diff.file"), "none");
    // The concrete store is needed to reach the workbench. Casting to a reference throws if the
    // window's editor store is of another type, and the active area has had a file opened in it by
    // this point.
    auto& editors = dynamic_cast<KavrelloEditorStore&>(windowStore.editorStore());
    EditorWorkbench::EditorWorkbenchStore& workbench = editors.workbench(*editors.activeAreaID());
    EXPECT_EQ(text("kavrello.editor.themeMode"), workbench.editorThemeSelectionRaw());
    const QString kind = text("kavrello.editor.effectivePaletteKind");
    // Which of the two applies depends on the theme in effect, so either is accepted. What matters
    // is that a real background was measured and the -1.000 of the empty record is gone.
    EXPECT_TRUE(kind == "dark" || kind == "light") << kind.toStdString();
    EXPECT_NE(text("kavrello.editor.backgroundLuminance"), "-1.000");

    // Typing makes the tab dirty; typing into a tab already dirty changes nothing but the editor.
    EditorUI::EditorCoordinator* editor = workbench.existingCoordinator(url);
    // Inserts five bytes and one line break at the start of the text, taking 16 bytes to 21 and 3
    // lines to 4. The new selection is a caret behind the inserted text.
    editor->applyEdit({ 0, 0 }, QStringLiteral("zero\n"), EditorDomain::EditorSelection(5, 0));
    EXPECT_TRUE(processEventsUntil([&] {
        return text("kavrello.editor.activeDocumentByteCount") == "21" && text("kavrello.editor.activeDocumentLineCount") == "4";
    })) << allEditorTexts();
    // One more byte with no line break: 21 becomes 22. The tab's dirty state does not change this
    // time, so the column must be listening to the edit itself.
    editor->applyEdit({ 5, 0 }, QStringLiteral("+"), EditorDomain::EditorSelection(6, 0));
    EXPECT_TRUE(processEventsUntil([&] { return text("kavrello.editor.activeDocumentByteCount") == "22"; })) << allEditorTexts();

    // One file's comparison: a hunk header and one changed row.
    EditorDomain::EditorComparisonDocument comparison;
    comparison.id = QStringLiteral("HEAD vs work/a.txt");
    comparison.title = QStringLiteral("a.txt (Working Tree)");
    comparison.left.text = QStringLiteral("a\n");
    comparison.right.text = QStringLiteral("b\n");
    // Just the right side gets a document id. It is the path later expected as the diff's file, in
    // preference to the title "a.txt (Working Tree)".
    comparison.right.documentID = EditorDomain::EditorDocumentID(QStringLiteral("/repo/a.txt"));
    EditorDomain::EditorComparisonHunk hunk;
    hunk.id = QStringLiteral("h1");
    hunk.header = QStringLiteral("@@ -1 +1 @@");
    hunk.oldRange = { 1, 1 };
    hunk.newRange = { 1, 1 };
    using LineKind = EditorDomain::EditorComparisonLineKind;
    // A deletion carries a line number for the old side alone and an insertion one for the new
    // side alone; the other number stays empty.
    hunk.lines = { EditorDomain::EditorComparisonLine { QStringLiteral("l1"), LineKind::deletion, 1, std::nullopt, QStringLiteral("a") },
        EditorDomain::EditorComparisonLine { QStringLiteral("l2"), LineKind::insertion, std::nullopt, 1, QStringLiteral("b") } };
    comparison.hunks = { hunk };
    ASSERT_TRUE(windowStore.editorStore().openComparison(comparison));
    EXPECT_TRUE(processEventsUntil([&] {
        return text("kavrello.editor.diff.kind") == "single" && text("kavrello.editor.openTabCount") == "2";
    })) << allEditorTexts();
    EXPECT_EQ(text("kavrello.editor.activeTab"), comparison.title);
    EXPECT_EQ(text("kavrello.editor.diff.fileCount"), "1");
    // The header is one row, and the deletion and the insertion share the second, so two changed
    // lines do not add up to three rows.
    EXPECT_EQ(text("kavrello.editor.diff.rowCount"), "2");
    EXPECT_EQ(text("kavrello.editor.diff.isBinary"), "false");
    EXPECT_EQ(text("kavrello.editor.diff.file"), "/repo/a.txt");

    // Reviews of three files: binary only when every one of them is.
    EditorDomain::EditorComparisonDocument binary;
    binary.id = QStringLiteral("bin");
    binary.title = QStringLiteral("logo.png");
    binary.isBinary = true;
    // A copy that differs in nothing but its id; it keeps the title "logo.png" and the binary
    // flag.
    EditorDomain::EditorComparisonDocument untitled = binary;
    untitled.id = QStringLiteral("bin 2");
    // The first document decides the outcome of each round: the text comparison makes the review
    // "false" for binary, while a third binary document makes it "true".
    for (const auto& [id, first, binaryText] : { std::tuple { "mixed", comparison, "false" }, std::tuple { "binaries", binary, "true" } }) {
        // In the second round the first document is the binary one itself, so the bundle holds the
        // same id twice. The file count is still expected to be 3, so entries are counted, not
        // distinct ids.
        EditorDomain::EditorComparisonBundle bundle { QString::fromLatin1(id), QStringLiteral("All changes"), { first, binary, untitled } };
        ASSERT_TRUE(windowStore.editorStore().openComparisonBundle(bundle));
        EXPECT_TRUE(processEventsUntil([&] {
            return text("kavrello.editor.diff.kind") == "allChanges" && text("kavrello.editor.diff.isBinary") == binaryText;
        })) << id << ": " << allEditorTexts();
        EXPECT_EQ(text("kavrello.editor.diff.fileCount"), "3");
        // The diff file describes the first document of the bundle. The binary one was given no
        // document id, so its title appears in place of a path.
        EXPECT_EQ(text("kavrello.editor.diff.file"), first.isBinary ? "logo.png" : "/repo/a.txt");
    }
    // The notes file, the single comparison and the two reviews each hold a tab of their own.
    EXPECT_EQ(text("kavrello.editor.openTabCount"), "4");

    // A new workspace has no workbench yet: the empty record, whatever the last one showed.
    windowStore.perform(KavrelloCommand::CreateWorkspaceArea {});
    // The tab count falling from 4 to 0 marks the switch to the new workspace. The other texts are
    // then read without another wait, so they have to change together with it.
    EXPECT_TRUE(processEventsUntil([&] { return text("kavrello.editor.openTabCount") == "0"; })) << allEditorTexts();
    const auto empty = KavrelloAccessibilityStatusOverlay::editorTexts({});
    for (const auto& [identifier, value] : empty) {
        // The theme mode is the one text not held to the empty record here.
        if (identifier != "kavrello.editor.themeMode") {
            EXPECT_EQ(column.element(identifier)->text(), value) << identifier.toStdString();
        }
    }
}


// ---- Right panel -----------------------------------------------------------------------------------

using WorkspacePanelDomain::WorkspacePanelTab;

// A window's right-panel model over a small folder, with its fixed keyboard-navigation git state
// (README.md and Sources/App.swift changed, Untracked.txt untracked), and the panel's elements.
struct PanelOverlayFixture {
    // Builds the folder contents before the model is given its root, and the overlay last, because
    // it observes the model.
    PanelOverlayFixture()
    {
        QDir root(folder.path());
        // Opening a file for writing creates the file but not its directory, so Sources has to
        // exist before App.swift is made. The files stay empty; just their names matter.
        root.mkpath(QStringLiteral("Sources"));
        for (const char* file : { "Sources/App.swift", "README.md", "notes.txt" }) {
            QFile made(root.filePath(QString::fromLatin1(file)));
            made.open(QIODevice::WriteOnly);
        }
        KavrelloWorkspacePanelModel::Options options;
        options.rootCommandBus = KavrelloCommandBus::create();
        // The temporary folder is not a git repository. The fixed state supplies the source
        // control resources, which keeps those tests independent of any git command.
        options.usesKeyboardNavigationFixtures = true;
        model = std::make_shared<KavrelloWorkspacePanelModel>(std::move(options));
        KavrelloWorkspaceArea area;
        area.id = QUuid::createUuid();
        area.rootURL = QUrl::fromLocalFile(folder.path());
        model->scheduleRootsUpdate(area);
        overlay = std::make_unique<KavrelloWorkspacePanelAccessibilityOverlay>(model);
    }
    // Reads the text as it stands, without running events. It suits further reads after settled(),
    // when one recomputation has already refreshed the elements.
    QString text(const char* identifier) const { return overlay->element(QString::fromLatin1(identifier))->text(); }
    // Every element once the overlay's next recomputation has run.
    QString settled(const char* identifier) const
    {
        // The overlay recomputes in a posted event, so a text read straight after a change to the
        // model could still be the old one. Draining delivers that recomputation first.
        Testing::drainPostedEvents();
        return text(identifier);
    }

    // Members are destroyed in reverse order, so the overlay goes before the model it observes,
    // and the folder is removed from disk after both.
    QTemporaryDir folder;
    std::shared_ptr<KavrelloWorkspacePanelModel> model;
    std::unique_ptr<KavrelloWorkspacePanelAccessibilityOverlay> overlay;
};

TEST(WorkspacePanelOverlayTest, TwelveLabelledElementsInOrderFromTheStartingPanel)
{
    PanelOverlayFixture panel;
    // Restricting the search to direct children keeps the result to the overlay's own elements, in
    // the order they were added, which the identifier list below depends on.
    const QList<KavrelloStatusElement*> elements = panel.overlay->findChildren<KavrelloStatusElement*>(Qt::FindDirectChildrenOnly);
    QStringList identifiers;
    for (const KavrelloStatusElement* element : elements) {
        identifiers << element->identifier();
        // These elements publish their text as description alone, unlike the editor elements of
        // the window's column, which expose it as value too.
        EXPECT_FALSE(element->exposesValue()) << element->identifier().toStdString();
        // The accessible lookup takes a non-const widget; the cast is there for that signature,
        // and the element is only read.
        EXPECT_EQ(accessibleText(const_cast<KavrelloStatusElement*>(element), QAccessible::Description), element->text());
    }
    EXPECT_EQ(identifiers,
        QStringList({ "rightPanel.selectedTab", "rightPanel.files.selectedItem", "rightPanel.files.selectedItemID",
            "rightPanel.files.visibleCount", "rightPanel.search.selectedResult", "rightPanel.search.query",
            "rightPanel.sourceControl.selectedResource", "rightPanel.sourceControl.resourceCount", "rightPanel.sourceControl.status",
            "rightPanel.sourceControl.rootSummary", "rightPanel.sourceControl.diffFiles", "rightPanel.sourceControl.commitMessage" }));

    // The temporary folder's name differs from run to run, so the expected root summary is taken
    // from the path.
    const QString folderName = QDir(panel.folder.path()).dirName();
    // The three resources come from the fixed git state and not from the disk: Untracked.txt is
    // never created, so it does not add to the five file rows. An empty query or commit message is
    // published empty, whereas a missing selection reads "none".
    const std::pair<const char*, QString> starts[] = {
        { "rightPanel.selectedTab", "files" },
        { "rightPanel.files.selectedItem", "none" },
        { "rightPanel.files.selectedItemID", "none" },
        // The root, Sources (open, with App.swift), README.md and notes.txt.
        { "rightPanel.files.visibleCount", "5" },
        { "rightPanel.search.selectedResult", "none" },
        { "rightPanel.search.query", "" },
        { "rightPanel.sourceControl.selectedResource", "none" },
        { "rightPanel.sourceControl.resourceCount", "3" },
        { "rightPanel.sourceControl.status", "Ready" },
        { "rightPanel.sourceControl.rootSummary", folderName },
        { "rightPanel.sourceControl.diffFiles", "none" },
        { "rightPanel.sourceControl.commitMessage", "" },
    };
    for (const auto& [identifier, text] : starts)
        EXPECT_EQ(panel.settled(identifier), text) << identifier;
}

TEST(WorkspacePanelOverlayTest, TabsAndTheFileTreesSelectionAndRows)
{
    PanelOverlayFixture panel;
    // Files is the starting tab, so it comes last: that way each of the four steps is a real
    // change, and the files step proves the way back.
    for (const auto& [tab, text] : { std::pair { WorkspacePanelTab::search, "search" }, { WorkspacePanelTab::sourceControl, "sourceControl" },
             { WorkspacePanelTab::worktrees, "worktrees" }, { WorkspacePanelTab::files, "files" } }) {
        panel.model->selectTab(tab);
        EXPECT_EQ(panel.settled("rightPanel.selectedTab"), text);
    }

    WorkspacePanel::FileTreePanelStore& files = panel.model->fileTreeStore();
    // Finds a row's id by its name among the rows visible at the time of the call, so a file
    // inside a closed folder is not found. A fatal assertion cannot be used in a lambda that
    // returns a value; a missing name therefore records a failure and returns a default id.
    const auto findRow = [&](const QString& name) {
        const auto& rows = *files.visibleRows();
        for (qsizetype index = 0; index < rows.size(); ++index) {
            if (rows.at(index).item().name == name)
                return rows.at(index).item().id;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return WorkspacePanelDomain::WorkspacePanelItemID {};
    };
    const WorkspacePanelDomain::WorkspacePanelItemID readmeID = findRow(QStringLiteral("README.md"));
    files.selectItem(readmeID);
    EXPECT_EQ(panel.settled("rightPanel.files.selectedItem"), "README.md");
    EXPECT_EQ(panel.text("rightPanel.files.selectedItemID"), readmeID.rawValue);

    // Closing Sources hides its file; an inline draft is a row of its own.
    files.toggleExpansion(findRow(QStringLiteral("Sources")));
    // Five rows less App.swift leaves the root, the closed Sources, README.md and notes.txt.
    // Beginning a draft brings the count to 5, and cancelling it returns to 4.
    EXPECT_EQ(panel.settled("rightPanel.files.visibleCount"), "4");
    files.beginNewFile(std::nullopt);
    EXPECT_EQ(panel.settled("rightPanel.files.visibleCount"), "5");
    files.cancelInlineEdit();
    EXPECT_EQ(panel.settled("rightPanel.files.visibleCount"), "4");
}

TEST(WorkspacePanelOverlayTest, SearchSelectionFindsItsResultOrReadsNone)
{
    PanelOverlayFixture panel;
    WorkspacePanel::SearchPanelStore& search = panel.model->searchStore();
    WorkspacePanelDomain::SearchPanelState state;
    state.query.text = QStringLiteral("needle");
    state.results = { { QStringLiteral("r1"), QStringLiteral("a.txt"), 3, QStringLiteral("needle") },
        { QStringLiteral("r2"), QStringLiteral("b/c.txt"), 9, QStringLiteral("a needle") } };
    // A selection is published as the path of the matching result, so "r2" reads "b/c.txt". The id
    // "r9" is in no result and reads the same as no selection.
    const std::pair<std::optional<QString>, const char*> selections[] = {
        { std::nullopt, "none" },
        { QStringLiteral("r2"), "b/c.txt" },
        { QStringLiteral("r9"), "none" },
    };
    for (const auto& [selected, text] : selections) {
        state.selectedResultID = selected;
        search.setState(state);
        EXPECT_EQ(panel.settled("rightPanel.search.selectedResult"), text);
        // The query is published whatever the selection is, including when the selected id matches
        // nothing.
        EXPECT_EQ(panel.text("rightPanel.search.query"), "needle");
    }
}

TEST(WorkspacePanelOverlayTest, SourceControlSelectionCountStatusDiffAndMessage)
{
    PanelOverlayFixture panel;
    WorkspacePanel::GitPanelStore& git = panel.model->gitStore();
    ASSERT_EQ(panel.settled("rightPanel.sourceControl.resourceCount"), "3");

    // Edits a copy of the current state and sets it back whole, so one field changes at a time and
    // the rest of the fixed git state stays in place.
    const auto change = [&](const std::function<void(WorkspacePanelDomain::GitPanelState&)>& edit) {
        WorkspacePanelDomain::GitPanelState state = git.state();
        edit(state);
        git.setState(state);
    };
    // A resource id is made of its group and its path, "changes:Sources/App.swift", while the
    // published text is the path alone.
    change([](auto& s) { s.selectedResourceID = QStringLiteral("changes:Sources/App.swift"); });
    EXPECT_EQ(panel.settled("rightPanel.sourceControl.selectedResource"), "Sources/App.swift");
    // A selection in a collapsed group is not among the listed files, which lose that group.
    git.toggleGroupCollapsed(GitDomain::GitResourceGroup::changes);
    EXPECT_EQ(panel.settled("rightPanel.sourceControl.selectedResource"), "none");
    // The collapsed group held README.md and Sources/App.swift, so of three resources just the
    // untracked one is still listed.
    EXPECT_EQ(panel.text("rightPanel.sourceControl.resourceCount"), "1");
    change([](auto& s) { s.selectedResourceID = QStringLiteral("changes:Gone.txt"); });
    // Opens the group again, so that "none" now results from an id that matches no resource and
    // not from the group being collapsed.
    git.toggleGroupCollapsed(GitDomain::GitResourceGroup::changes);
    EXPECT_EQ(panel.settled("rightPanel.sourceControl.selectedResource"), "none");

    // Only an absent status reads none; an empty one is published empty.
    change([](auto& s) { s.statusMessage = QString(); });
    EXPECT_EQ(panel.settled("rightPanel.sourceControl.status"), "");
    change([](auto& s) { s.statusMessage = std::nullopt; });
    EXPECT_EQ(panel.settled("rightPanel.sourceControl.status"), "none");

    GitDomain::GitDiffSnapshot diff;
    change([&](auto& s) { s.selectedDiff = diff; });
    // An empty text means that a diff is selected but lists no files; with no diff selected the
    // element reads "none", as it does at the start.
    EXPECT_EQ(panel.settled("rightPanel.sourceControl.diffFiles"), "") << "a diff without files";
    diff.files = { GitDomain::GitDiffFile { QStringLiteral("z.txt") }, GitDomain::GitDiffFile { QStringLiteral("a b.txt") } };
    // The state holds its own copy of the diff, so the files added to the local one have no effect
    // until it is set again.
    change([&](auto& s) { s.selectedDiff = diff; });
    // Paths are joined by commas in the diff's own order, with "z.txt" before "a b.txt", so they
    // are neither sorted nor quoted.
    EXPECT_EQ(panel.settled("rightPanel.sourceControl.diffFiles"), "z.txt,a b.txt");

    git.setCommitMessage(QStringLiteral("Fix the thing"));
    EXPECT_EQ(panel.settled("rightPanel.sourceControl.commitMessage"), "Fix the thing");
}

TEST_F(AutomationWiringTest, TheWindowsColumnPublishesItsRightPanelFourth)
{
    KavrelloMainWindow* window = open();
    window->show();
    const KavrelloRootContext& context = window->rootView().context();
    KavrelloAccessibilityStatusOverlay column(store(window), context.focusCoordinator(), context.workspacePanelModel(), true);
    const QObjectList children = column.children();
    // The panel's overlay is itself a direct child of the column, so its place among the children
    // is its place in the published order; index 3 is the fourth.
    const auto panelAt = std::find(children.begin(), children.end(), column.workspacePanel());
    ASSERT_NE(panelAt, children.end());
    EXPECT_EQ(panelAt - children.begin(), 3) << "after the focus, workspace and switcher elements";

    const auto tab = [&] { return column.workspacePanel()->element(QStringLiteral("rightPanel.selectedTab"))->text(); };
    EXPECT_EQ(tab(), "files");
    // The tab is changed by a command sent through the window's shell view, not by a call on the
    // model. The column shares that model, so the text changes only if the command gets through to
    // it.
    window->rootView().shellView().commandActions().send(KavrelloCommand::SelectRightWorkspacePanelTab { WorkspacePanelTab::sourceControl });
    EXPECT_TRUE(processEventsUntil([&] { return tab() == "sourceControl"; })) << tab().toStdString();
    // Both sides are read afresh on each pass, so the comparison holds whatever root the window
    // has and also if the summary changes while waiting.
    EXPECT_TRUE(processEventsUntil([&] {
        return column.workspacePanel()->element(QStringLiteral("rightPanel.sourceControl.rootSummary"))->text()
            == context.workspacePanelModel()->rootSummary();
    }));
}

} // namespace
} // namespace Kavrello

#include "AutomationOverlayTests.moc"
