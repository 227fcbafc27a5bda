// The editor in tolva's main window on a real X display (Xvfb), keys and clicks sent through the
// X server: undo back to the saved text cleans the tab and the quit writes nothing, Ctrl+Y
// redoes, and text typed over a selection is undone in one step; the references panel previews files of the workspace, opens a row on a double click and
// closes on Escape;
// a Markdown file whose preview cannot render shows its text under the reason; Ctrl+D, Ctrl+B and
// Ctrl+T are the editor's, and the window's chords on those keys take Shift there; a file another
// program keeps writing is shown as it goes.
#include "../MainWindowFixture.h"

#include "Kavrello/App/KavrelloMenuBar.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "CommandPalette/CommandPaletteStore.h"
#include "CommandPalette/Views/CommandPaletteRow.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorEmbeddedCodeSurface.h"
#include "EditorUI/Views/BasicEditorFindBar.h"
#include "EditorUI/Views/BasicEditorReferenceEditorPreview.h"
#include "EditorUI/Views/BasicEditorReferencesPanel.h"
#include "EditorUI/Views/BasicEditorTextSurface.h"
#include "EditorUI/Views/MarkdownPreviewView.h"
#include "EditorUI/Views/MarkdownWebLibrary.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"
#include "EditorWorkbench/Views/TabTrailingControl.h"

#include "EditorEngine/ReferenceProvider.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

#include <gtest/gtest.h>

#include <utime.h>

namespace Kavrello::Testing {
namespace {

using EditorWorkbench::TabTrailingControl;

class EditorEndToEnd : public MainWindowFixture {
protected:
    EditorWorkbench::EditorWorkbenchStore& workbench() const
    {
        return static_cast<KavrelloEditorStore&>(store().editorStore()).workbench(*store().editorStore().activeAreaID());
    }
    // Opens the file in the active area and waits until its editor is on screen.
    EditorUI::EditorCoordinator* open(const QString& path)
    {
        const QUrl url = QUrl::fromLocalFile(path);
        EXPECT_TRUE(processEventsUntil([&] { return store().editorStore().activeAreaID().has_value(); }));
        store().editorStore().openFileInActiveArea(url, std::nullopt, true);
        EXPECT_TRUE(processEventsUntil([&] { return workbench().isLoaded(url) && content() && content()->isVisible(); }));
        return workbench().existingCoordinator(url);
    }
    // The editor of the visible group that has the focus.
    EditorUI::BasicEditorContent* content() const
    {
        for (auto* group : window->findChildren<EditorWorkbench::EditorWorkbenchGroupView*>()) {
            if (group->isVisible() && group->store() && group->store()->windowState().focusedGroupID == std::optional(group->groupID())
                && group->editor())
                return group->editor()->content();
        }
        return nullptr;
    }
    TabTrailingControl* tabControl(const QString& path) const
    {
        for (auto* tab : window->findChildren<EditorWorkbench::EditorWorkbenchTabView*>()) {
            if (tab->isVisible() && tab->state().tab.bufferID == QUrl::fromLocalFile(path))
                return tab->trailingControl();
        }
        return nullptr;
    }
    bool showsDirtyDot(const QString& path) const
    {
        const TabTrailingControl* control = tabControl(path);
        return control && control->glyph() == TabTrailingControl::Glyph::dot;
    }
    bool key(const QString& chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord }); }
    // The open editor's text, clicked until it has the keyboard.
    EditorUI::EditorTextView* clickText() const
    {
        auto* text = content() ? content()->surface()->findChild<EditorUI::EditorTextView*>() : nullptr;
        if (text == nullptr || !click(text) || !processEventsUntil([&] { return text->hasFocus(); }))
            return nullptr;
        return text;
    }
};

// A program that writes a file every 100 ms without pause (a log, a build's output): the clean tab
// shows what the file holds while the writes go on, again and again, not only once they stop.
TEST_F(EditorEndToEnd, AFileAnotherProgramKeepsWritingIsShownAsItGoes)
{
    const QString path = writeFile(QStringLiteral("ticks.log"), "tick 0\n");
    ASSERT_NE(open(path), nullptr);
    auto* text = content()->surface()->findChild<EditorUI::EditorTextView*>();
    ASSERT_NE(text, nullptr);
    QProcess writer;
    writer.start(QStringLiteral("/bin/bash"),
        { QStringLiteral("-c"), QStringLiteral("i=1; while [ $i -le 600 ]; do echo \"tick $i\" > \"$1\"; i=$((i + 1)); sleep 0.1; done"),
            QStringLiteral("writer"), path });
    ASSERT_TRUE(writer.waitForStarted());
    // The tick the view shows now; 0 while it shows the first text or a write half done.
    const auto shownTick = [&] {
        const QString shown = text->document()->text().trimmed();
        return shown.startsWith(QStringLiteral("tick ")) ? shown.mid(5).toInt() : 0;
    };
    int first = 0;
    EXPECT_TRUE(processEventsUntil([&] { return (first = shownTick()) > 0; }, 5000)) << "still " << text->document()->text().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return shownTick() > first; }, 5000)) << "still tick " << first;
    EXPECT_EQ(writer.state(), QProcess::Running) << "the writes ended before the view followed them";
    EXPECT_FALSE(showsDirtyDot(path));
    writer.kill();
    writer.waitForFinished();
}

// Typing marks the tab with a dot; Ctrl+Z back to the saved text takes the dot away, Ctrl+Y
// brings the typing back, and after undoing once more the quit leaves the file untouched.
TEST_F(EditorEndToEnd, UndoToTheSavedTextCleansTheTabAndCtrlYRedoes)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    // An old time on the file: a write at the quit would show as a new one.
    utimbuf old { 1'000'000'000, 1'000'000'000 };
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &old), 0);
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    EditorUI::EditorTextView* text = clickText();
    ASSERT_NE(text, nullptr);

    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("abc") }));
    ASSERT_TRUE(processEventsUntil([&] { return editor->text().contains(QStringLiteral("abc")) && showsDirtyDot(path); }));

    ASSERT_TRUE(key(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(processEventsUntil([&] { return editor->text() == QStringLiteral("saved\n"); }));
    EXPECT_TRUE(processEventsUntil([&] { return !showsDirtyDot(path); })) << "back at the saved text";

    ASSERT_TRUE(key(QStringLiteral("ctrl+y")));
    EXPECT_TRUE(processEventsUntil([&] { return editor->text().contains(QStringLiteral("abc")) && showsDirtyDot(path); }))
        << "Ctrl+Y redoes";
    ASSERT_TRUE(key(QStringLiteral("ctrl+shift+z")));
    ASSERT_TRUE(key(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(processEventsUntil([&] { return editor->text() == QStringLiteral("saved\n") && !showsDirtyDot(path); }));

    quitAsTheUserDoes();
    static_cast<KavrelloEditorStore&>(store().editorStore()).waitForWrites();
    EXPECT_EQ(readFile(path), QByteArray("saved\n"));
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), 1'000'000'000) << "the quit wrote the file again";
}

// Text typed over a selection is one step: Ctrl+Z brings back the selected text, selected, and
// Ctrl+Y types it over again.
TEST_F(EditorEndToEnd, OneUndoTakesBackWhatWasTypedOverASelection)
{
    const QString path = writeFile(QStringLiteral("over.txt"), "alpha beta gamma\nnext\n");
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    EditorUI::EditorTextView* text = clickText();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")) && key(QStringLiteral("shift+End")));
    ASSERT_TRUE(processEventsUntil([&] { return text->selectionModel().selection().length == 16; }));

    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("xyz") }));
    ASSERT_TRUE(processEventsUntil([&] { return editor->text() == QStringLiteral("xyz\nnext\n"); })) << editor->text().toStdString();

    ASSERT_TRUE(key(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(processEventsUntil([&] { return editor->text() == QStringLiteral("alpha beta gamma\nnext\n"); })) << editor->text().toStdString();
    EXPECT_EQ(text->selectionModel().selection(), EditorDomain::EditorSelection(0, 16));
    EXPECT_TRUE(processEventsUntil([&] { return !showsDirtyDot(path); })) << "back at the saved text";

    ASSERT_TRUE(key(QStringLiteral("ctrl+y")));
    EXPECT_TRUE(processEventsUntil([&] { return editor->text() == QStringLiteral("xyz\nnext\n"); })) << editor->text().toStdString();
}

class ListedReferences final : public EditorEngine::ReferenceProvider {
public:
    QList<EditorDomain::EditorReferenceLocation> locations;
    QFuture<QList<EditorDomain::EditorReferenceLocation>> references(const EditorDomain::EditorReferenceRequest&,
        const EditorEngine::TextBuffer&) override
    {
        return QtFuture::makeReadyFuture(locations);
    }
};

EditorDomain::EditorReferenceLocation reference(const QString& path, qint64 line, qint64 column, qint64 length)
{
    EditorDomain::EditorReferenceLocation location;
    location.document = EditorDomain::EditorDocumentDescriptor::file(path);
    location.range = EditorDomain::EditorRange(EditorDomain::EditorPosition(line, column), EditorDomain::EditorPosition(line, column + length));
    location.uri = QUrl::fromLocalFile(path).toString();
    return location;
}

// References into another file of the workspace are previewed from that file and grouped under
// its declarations; a double click on that file's row opens its first reference.
TEST_F(EditorEndToEnd, TheReferencesPanelPreviewsWorkspaceFilesAndOpensARowOnADoubleClick)
{
    const QByteArray helpers = "// helpers\nfunction helper() {\n  return 1;\n}\n";
    const QString util = writeFile(QStringLiteral("util.txt"), helpers);
    const QString main = writeFile(QStringLiteral("main.txt"), "helper();\nhelper();\n");
    EditorUI::EditorCoordinator* editor = open(main);
    ASSERT_NE(editor, nullptr);
    auto provider = std::make_shared<ListedReferences>();
    provider->locations = { reference(util, 2, 10, 6), reference(main, 1, 1, 6), reference(main, 2, 1, 6) };
    editor->setReferenceProvider(provider);
    editor->requestReferences(0, true);

    EditorUI::BasicEditorReferencesPanel* panel = content()->referencesPanel();
    ASSERT_TRUE(processEventsUntil([&] { return panel->isVisible() && !editor->referencesState().isLoading && !panel->rows().isEmpty(); }));
    const auto rowOf = [&](const std::function<bool(const EditorUI::BasicEditorReferencesTree::Node&)>& test) -> int {
        for (int row = 0; row < panel->rows().size(); ++row) {
            if (test(panel->rows()[row]))
                return row;
        }
        return -1;
    };
    using Kind = EditorUI::BasicEditorReferencesTree::Node::Kind;
    const int fileRow = rowOf([](const auto& node) { return node.kind == Kind::file && node.title == QStringLiteral("util.txt"); });
    ASSERT_GE(fileRow, 0);
    ASSERT_LT(fileRow + 2, panel->rows().size());
    // Grouped under the declaration its preview found, not under its bare line.
    const auto& symbol = panel->rows()[fileRow + 1];
    EXPECT_EQ(symbol.kind, Kind::symbol);
    EXPECT_NE(symbol.subtitle.value_or(QString()), QStringLiteral("References outside a detected symbol"));

    // The list is short: a row is scrolled into view before the pointer goes to it.
    const auto centreOf = [&](int row) {
        QListWidget* list = panel->list();
        list->scrollToItem(list->item(row));
        ::Testing::drainPostedEvents();
        const QRect shown = list->visualItemRect(list->item(row)).intersected(list->viewport()->rect());
        EXPECT_FALSE(shown.isEmpty());
        return list->viewport()->mapToGlobal(shown.center());
    };
    // A click on the reference shows the whole file beside the list.
    const QPoint referenceRow = centreOf(fileRow + 2);
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(referenceRow.x()), QString::number(referenceRow.y()) }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("1") }));
    ASSERT_TRUE(processEventsUntil([&] { return panel->selectedNodeID() == panel->rows()[fileRow + 2].id; }));
    EditorUI::BasicEditorReferenceEditorPreview* preview = panel->preview();
    EXPECT_TRUE(processEventsUntil([&] {
        return preview->externalCoordinator() && preview->externalCoordinator()->text() == QString::fromUtf8(helpers);
    })) << (preview->externalCoordinator() ? preview->externalCoordinator()->text().toStdString() : std::string("no preview"));

    // A double click on the file's row opens its first reference.
    ASSERT_TRUE(doubleClick(centreOf(fileRow)));
    ASSERT_TRUE(processEventsUntil([&] { return workbench().activeTab() && workbench().activeTab()->bufferID == QUrl::fromLocalFile(util); }))
        << "the double click opened nothing";
    EditorUI::EditorCoordinator* opened = workbench().existingCoordinator(QUrl::fromLocalFile(util));
    ASSERT_TRUE(processEventsUntil([&] { return opened && opened->selectionRange().start == EditorDomain::EditorPosition(2, 10); }));
}

// Escape closes the references panel from wherever the keyboard is while it shows: the
// editor's text, a row of the list, or the preview beside it. The editor's text has the keys
// afterwards, so typing goes on in the file.
TEST_F(EditorEndToEnd, EscapeClosesTheReferencesPanelAndTheEditorHasTheKeys)
{
    const QString main = writeFile(QStringLiteral("main.txt"), "helper();\nhelper();\n");
    EditorUI::EditorCoordinator* editor = open(main);
    ASSERT_NE(editor, nullptr);
    auto provider = std::make_shared<ListedReferences>();
    provider->locations = { reference(main, 1, 1, 6), reference(main, 2, 1, 6) };
    editor->setReferenceProvider(provider);
    EditorUI::EditorTextView* text = clickText();
    ASSERT_NE(text, nullptr);
    EditorUI::BasicEditorReferencesPanel* panel = content()->referencesPanel();

    // Where the keyboard is when Escape comes: a click puts it there (none for the text).
    struct Case {
        const char* keyboardIn;
        std::function<QWidget*()> clicked;
    };
    const Case cases[] = {
        { "the editor's text", nullptr },
        { "a reference row", [&]() -> QWidget* { return panel->list(); } },
        { "the preview", [&]() -> QWidget* { return panel->preview()->codeSurface() ? panel->preview()->codeSurface()->textSurface() : nullptr; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyboardIn);
        ASSERT_TRUE(key(QStringLiteral("shift+F12")));
        ASSERT_TRUE(processEventsUntil([&] { return panel->isVisible() && !editor->referencesState().isLoading && !panel->rows().isEmpty(); }));
        QWidget* keys = text;
        if (c.clicked) {
            ASSERT_TRUE(processEventsUntil([&] { return c.clicked() && c.clicked()->isVisible(); }));
            keys = c.clicked();
            QPoint at = keys->mapToGlobal(keys->rect().center());
            if (keys == panel->list()) {
                const QRect row = panel->list()->visualItemRect(panel->list()->item(panel->list()->count() - 1));
                at = panel->list()->viewport()->mapToGlobal(row.intersected(panel->list()->viewport()->rect()).center());
            }
            ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) }));
            ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("1") }));
        }
        ASSERT_TRUE(processEventsUntil([&] { return keys->hasFocus(); })) << "the keys are not there";

        ASSERT_TRUE(key(QStringLiteral("Escape")));
        EXPECT_TRUE(processEventsUntil([&] { return !panel->isVisible(); })) << "Escape left the panel open";
        EXPECT_FALSE(editor->referencesState().isOpen);
        EXPECT_TRUE(processEventsUntil([&] { return text->hasFocus(); })) << "the editor's text did not get the keys back";
    }

    // The keys really are in the file: typing lands at the caret the panel left alone.
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("back") }));
    EXPECT_TRUE(processEventsUntil([&] { return editor->text().endsWith(QStringLiteral("back")); })) << editor->text().toStdString();
}

// With the caret on a word, Ctrl+D selects it and then its next occurrence, Ctrl+B asks for its
// definition and Ctrl+T for its references: no pane, panel or workspace comes of them. In an
// editor the window's Split Right, Toggle Tab Panel and New Workspace Area take Shift, as its
// menus say, and work from there.
TEST_F(EditorEndToEnd, AnEditorKeepsCtrlDBAndTAndTheWindowsChordsTakeShiftThere)
{
    const QString path = writeFile(QStringLiteral("words.txt"), "alpha beta alpha\n");
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    EditorUI::EditorTextView* text = clickText();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(processEventsUntil([&] { return text->selectionModel().head == 0 && text->selectionModel().isEmpty(); }));
    const KavrelloWorkspaceStore& workspaces = store().workspaceStore();
    const auto paneCount = [&] { return workspaces.activeWorkspaceArea()->terminalLayout.panes.size(); };
    const qsizetype panes = paneCount();
    const qsizetype areas = workspaces.workspaceAreas().size();
    const bool leftPanel = workspaces.shellLayout().leftPanel.isVisible;

    const std::pair<const char*, const char*> menuChords[] = {
        { "Split Right", "Ctrl+Shift+D" },
        { "Split Down", "Ctrl+Alt+Shift+D" },
        { "Toggle Tab Panel", "Ctrl+Shift+B" },
        { "New Workspace Area", "Ctrl+Shift+T" },
        { "Go to Symbol", "Ctrl+Alt+Shift+T" },
        { "Go to Definition", "Ctrl+Alt+D" },
    };
    for (const auto& [title, chord] : menuChords)
        EXPECT_EQ(window->menus().action(QString::fromLatin1(title))->shortcut().toString(), QString::fromLatin1(chord)) << title;
    // So do the palette's rows, opened from here.
    CommandPalette::CommandPaletteStore& palette = window->rootView().context().commandPaletteStore();
    ASSERT_TRUE(key(QStringLiteral("ctrl+shift+p")));
    ASSERT_TRUE(processEventsUntil([&] { return palette.state().isPresented; }));
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("split right") }));
    const auto splitRow = [&]() -> const CommandPalette::CommandPaletteRow* {
        auto* row = window->findChild<CommandPalette::CommandPaletteRow*>(QStringLiteral("commandPalette.row.command:kavrello.terminal.splitRight"));
        return row && row->isVisible() && row->shortcutChip()->isVisible() ? row : nullptr;
    };
    EXPECT_TRUE(processEventsUntil([&] {
        folders->timers->advance(100);
        return splitRow() && splitRow()->shortcutChip()->text() == QStringLiteral("Ctrl+Shift+D");
    })) << (splitRow() ? splitRow()->shortcutChip()->text().toStdString() : "no row");
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(processEventsUntil([&] { return !palette.state().isPresented && text->hasFocus(); }));

    const auto selected = [&](qint64 from, qint64 to) { return text->selectionModel().lower() == from && text->selectionModel().upper() == to; };
    ASSERT_TRUE(key(QStringLiteral("ctrl+d")));
    EXPECT_TRUE(processEventsUntil([&] { return selected(0, 5); })) << "Ctrl+D selects the word under the caret";
    ASSERT_TRUE(key(QStringLiteral("ctrl+d")));
    EXPECT_TRUE(processEventsUntil([&] { return selected(11, 16); })) << "and then its next occurrence";
    ASSERT_TRUE(key(QStringLiteral("ctrl+b")));
    const auto status = [&]() -> const QLabel* {
        for (auto* group : window->findChildren<EditorWorkbench::EditorWorkbenchGroupView*>()) {
            if (group->isVisible() && group->feedbackLabel()->isVisible())
                return group->feedbackLabel();
        }
        return nullptr;
    };
    EXPECT_TRUE(processEventsUntil([&] { return status() && status()->text() == QStringLiteral("Go to Definition unavailable"); }))
        << "Ctrl+B asks for the definition";
    ASSERT_TRUE(key(QStringLiteral("ctrl+t")));
    EXPECT_TRUE(processEventsUntil([&] {
        return content()->referencesPanel()->isVisible() && editor->referencesState().title == QStringLiteral("References to alpha");
    })) << "Ctrl+T asks for the references";
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(processEventsUntil([&] { return !content()->referencesPanel()->isVisible() && text->hasFocus(); }));
    EXPECT_EQ(paneCount(), panes) << "a terminal pane opened";
    EXPECT_EQ(workspaces.workspaceAreas().size(), areas) << "a workspace opened";
    EXPECT_EQ(workspaces.shellLayout().leftPanel.isVisible, leftPanel) << "the tab panel was toggled";

    // The window's chords with Shift.
    ASSERT_TRUE(key(QStringLiteral("ctrl+shift+b")));
    EXPECT_TRUE(processEventsUntil([&] { return workspaces.shellLayout().leftPanel.isVisible != leftPanel; })) << "Toggle Tab Panel";
    ASSERT_TRUE(processEventsUntil([&] { return text->hasFocus(); }));
    ASSERT_TRUE(key(QStringLiteral("ctrl+shift+d")));
    EXPECT_TRUE(processEventsUntil([&] { return paneCount() == panes + 1; })) << "Split Right";
}

// As root without QTWEBENGINE_DISABLE_SANDBOX the engine cannot start: a Markdown file shows its
// text, the reason in a strip above it.
TEST_F(EditorEndToEnd, AMarkdownFileWhosePreviewCannotRenderShowsItsTextUnderTheReason)
{
    if (EditorUI::MarkdownWebLibrary::sandboxRefusal(geteuid(), QProcessEnvironment::systemEnvironment()).isEmpty())
        GTEST_SKIP() << "the engine refuses only root without QTWEBENGINE_DISABLE_SANDBOX";
    const QString path = writeFile(QStringLiteral("README.md"), "# Notes\n\nSome text.\n");
    ASSERT_NE(open(path), nullptr);
    EditorUI::BasicEditorContent* editor = content();
    ASSERT_TRUE(processEventsUntil([&] { return editor->markdownPreview() && !editor->markdownPreview()->isAvailable(); }));
    QLabel* message = editor->markdownPreview()->unavailableMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("Preview unavailable: "))) << message->text().toStdString();
    EXPECT_TRUE(editor->surface()->isVisible()) << "the text is shown";
    const QRect strip = editor->markdownPreview()->geometry();
    const QRect text = editor->surface()->geometry();
    EXPECT_LE(strip.bottom(), text.top()) << "the reason is above the text";
    EXPECT_GT(text.height(), editor->editorArea()->height() / 2);
    EXPECT_LT(message->mapTo(editor, message->rect().topRight()).x(), editor->markdownToggle()->mapTo(editor, QPoint()).x() + 1)
        << "the reason stays clear of the style toggle";
}

// Pixels of the text view's row of a caret, between two x positions of the viewport, that are
// not the editor's background: the ink of what the row draws there.
int inkBetween(EditorUI::EditorTextView* text, double left, double right)
{
    const QImage image = text->viewport()->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QRectF caret = text->caretRect(text->selectionModel().head).translated(-text->scrollOffset());
    const QRgb background = text->theme()->editorBackground().rgb();
    int ink = 0;
    for (int y = int(caret.top() * scale); y < int(caret.bottom() * scale) && y < image.height(); ++y) {
        for (int x = std::max(0, int(left * scale)); x < int(right * scale) && x < image.width(); ++x)
            ink += (image.pixel(x, y) & 0xffffff) != (background & 0xffffff) ? 1 : 0;
    }
    return ink;
}

// A minified script is one line far longer than a screen: End shows its end, drawn, and what is
// typed there appears where it is typed.
TEST_F(EditorEndToEnd, TheEndOfAVeryLongLineIsDrawnAndTypedTextAppearsThere)
{
    QByteArray script;
    for (int i = 0; script.size() < 300'000; ++i)
        script += "function f" + QByteArray::number(i) + "(a,b){return [a,b].map(function(x){return x*" + QByteArray::number(i % 9) + "})};";
    const QString path = writeFile(QStringLiteral("bundle.min.txt"), script);
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    EditorUI::EditorTextView* text = clickText();
    ASSERT_NE(text, nullptr);

    ASSERT_TRUE(key(QStringLiteral("End")));
    ASSERT_TRUE(processEventsUntil([&] { return text->selectionModel().head == script.size(); }));
    const auto caretX = [&] { return text->caretRect(text->selectionModel().head).left() - text->scrollOffset().x(); };
    ASSERT_TRUE(processEventsUntil([&] { return caretX() > 0 && caretX() < text->viewport()->width(); })) << "the caret is in sight";
    const double cell = text->charWidth();
    // The last twenty characters of the line, left of the caret.
    EXPECT_TRUE(processEventsUntil([&] { return inkBetween(text, caretX() - 20 * cell, caretX() - 1) > 40; })) << "the end of the line is drawn";

    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("QQQ") }));
    ASSERT_TRUE(processEventsUntil([&] { return editor->text().endsWith(QStringLiteral("})};QQQ")); }));
    EXPECT_EQ(editor->text().size(), script.size() + 3);
    EXPECT_TRUE(processEventsUntil([&] { return inkBetween(text, caretX() - 3 * cell, caretX() - 1) > 15; })) << "the typed characters are drawn";
}

// Ctrl+End in a file of millions of lines that ends with a line break goes to the empty line
// after it, and shows the caret there, in sight: what is typed next appears where the caret is.
TEST_F(EditorEndToEnd, CtrlEndInAFileOfMillionsOfLinesShowsTheEmptyLastLine)
{
    QByteArray lines;
    lines.reserve(40'000'000);
    for (int i = 1; i < 4'750'000; ++i)
        lines += QByteArray::number(i) + '\n';
    lines += "the last line\n";
    const QString path = writeFile(QStringLiteral("huge.txt"), lines);
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    EditorUI::EditorTextView* text = clickText();
    ASSERT_NE(text, nullptr);

    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(processEventsUntil([&] { return text->selectionModel().head == lines.size(); }));
    const auto caret = [&] { return text->caretRect(text->selectionModel().head).translated(-text->scrollOffset()); };
    const auto inSight = [&] { return caret().top() >= 0 && caret().bottom() <= text->viewport()->height(); };
    ASSERT_TRUE(processEventsUntil(inSight)) << "the caret is out of sight";
    const QRectF before = caret();
    EXPECT_LT(before.left(), 2 * text->charWidth() + text->grid().leadingPadding) << "the caret is not at the start of a line of its own";

    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("x") }));
    ASSERT_TRUE(processEventsUntil([&] { return editor->text().endsWith(QStringLiteral("the last line\nx")); }));
    EXPECT_TRUE(processEventsUntil([&] { return inSight() && caret().top() == before.top(); }))
        << "x went " << (caret().top() - before.top()) / text->linesLayout().lineHeight << " lines below the caret";
    EXPECT_TRUE(processEventsUntil([&] { return inkBetween(text, before.left() - 1, caret().left()) > 5; })) << "the x is not drawn";
}

// Ctrl+F with the find bar already open puts the keyboard in its field with the query selected:
// what is typed next replaces the query and never reaches the text (where Ctrl+A, Backspace and
// a key used to replace the whole file).
TEST_F(EditorEndToEnd, CtrlFAgainPutsTheKeyboardInTheFindFieldWithTheQuerySelected)
{
    const QByteArray original = "alpha beta\nbeta alpha\n";
    const QString path = writeFile(QStringLiteral("find.txt"), original);
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    EditorUI::EditorTextView* text = clickText();
    ASSERT_NE(text, nullptr);

    ASSERT_TRUE(key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(processEventsUntil([&] { return content()->findBar() && content()->findBar()->field()->hasFocus(); }));
    QLineEdit* field = content()->findBar()->field();
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("beta") }));
    ASSERT_TRUE(processEventsUntil([&] { return editor->findState() && editor->findState()->matches.size() == 2; }));

    // Back in the text, the bar stays open; Ctrl+F again.
    ASSERT_EQ(clickText(), text);
    ASSERT_TRUE(key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(processEventsUntil([&] { return field->hasFocus(); })) << "the find field takes the keyboard";
    EXPECT_EQ(field->selectedText(), QStringLiteral("beta"));
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("alp") }));
    EXPECT_TRUE(processEventsUntil([&] { return field->text() == QStringLiteral("alp"); })) << field->text().toStdString();

    // The keys of the report: Ctrl+F, Ctrl+A, Backspace, 9 edit the query, not the file.
    ASSERT_EQ(clickText(), text);
    for (const QString& chord : { QStringLiteral("ctrl+f"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace"), QStringLiteral("9") })
        ASSERT_TRUE(key(chord));
    EXPECT_TRUE(processEventsUntil([&] { return field->text() == QStringLiteral("9"); })) << field->text().toStdString();
    EXPECT_EQ(editor->text(), QString::fromUtf8(original));
    EXPECT_FALSE(showsDirtyDot(path));
}

} // namespace
} // namespace Kavrello::Testing
