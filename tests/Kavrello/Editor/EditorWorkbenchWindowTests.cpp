// The window's editor workbench: a file link followed in a pane's terminal opens the file in a
// tab beside the terminals, at the linked place, editable and saved with Ctrl+S; a file that
// cannot be shown read-only says why, and the editor reports where navigation could not go; the
// tab brought forward is selected in the Files tab.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "Terminal/MarrowickView.h"
#include "Terminal/PasteTerminalView.h"
#include "EditorWindowTestSupport.h"
#include "WindowTestSupport.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorBottomBar.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorGutterColumn.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"

#include "EditorEngine/Syntax/EditorSyntaxProviderRegistry.h"
#include "EditorEngine/Syntax/SyntaxTokenProvider.h"

#include "Common/BackgroundWork.h"

#include "EditorSyntaxTreeSitter/TreeSitterGrammar.h"
#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTest>

#include <atomic>
#include <mutex>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Testing::processEventsUntil;
using WindowTesting::WindowFolders;

class EditorWorkbenchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
        window = application->openWindow();
        window->resize(1200, 800);
        window->show();
    }
    void TearDown() override { application.reset(); }

    KavrelloStore& store() const { return window->rootView().context().store(); }
    Terminal::PasteTerminalView* terminal() const
    {
        KavrelloMainContent& content = *window->rootView().shellView().mainContent();
        const auto area = *store().workspaceStore().activeWorkspaceAreaID();
        const auto pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        KavrelloPaneLeaf* leaf = content.areaView(area) ? content.areaView(area)->paneLeaf(pane) : nullptr;
        return leaf ? leaf->terminalView() : nullptr;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folders.home.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    EditorWorkbench::EditorWorkbenchGroupView* groupView() const { return WindowTesting::focusedEditorGroup(*window); }
    EditorUI::EditorTextView* textView() const { return WindowTesting::focusedEditorText(*window); }

    WindowFolders folders;
    std::unique_ptr<KavrelloApplication> application;
    KavrelloMainWindow* window = nullptr;
};

// The main road: a link opens a tab at its place; typing marks it dirty, Ctrl+S writes the file
// and cleans the tab; a second link opens a second tab beside it.
TEST_F(EditorWorkbenchWindowTest, AFileLinkOpensATabWhoseEditsCtrlSSaves)
{
    const QByteArray original = "#include <stdio.h>\n\n// note\nint main(void) {\n    return 0;\n}\n";
    const QString path = writeFile(QStringLiteral("main.c"), original);
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 4, 5);

    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->isVisible() && textView()->isEditable(); }));
    EditorUI::EditorTextView* view = textView();
    EXPECT_EQ(view->document()->text(), QString::fromUtf8(original));
    const qint64 expected = view->document()->offset(4, 5);
    EXPECT_TRUE(processEventsUntil([&] { return view->selectionModel().head == expected; }));
    // Coloured: the tokens arrive after the debounce.
    EXPECT_TRUE(processEventsUntil([&] { return !view->tokens().isEmpty(); }));
    auto* strip = groupView()->tabStrip();
    ASSERT_EQ(strip->tabViews().size(), 1);
    EXPECT_EQ(strip->tabViews().front()->objectName(), QStringLiteral("editor.tab.main-c"));

    view->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return view->hasFocus(); }));
    QTest::keyClicks(view, QStringLiteral("xyz"));
    EXPECT_TRUE(view->document()->text().contains(QStringLiteral("xyz")));
    EXPECT_TRUE(processEventsUntil([&] { return strip->tabViews().front()->state().tab.isDirtySnapshot; }));
    // Autosave is off by default: nothing is written until the user saves.
    EXPECT_EQ(QFile(path).size(), original.size());
    QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return !strip->tabViews().front()->state().tab.isDirtySnapshot; }));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), view->document()->text());

    // Another file opens in a second tab, and becomes the active one.
    const QString other = writeFile(QStringLiteral("other.py"), "print('hi')\n");
    terminal()->followFileLink(QUrl::fromLocalFile(other), 1, 1);
    EXPECT_TRUE(processEventsUntil([&] { return textView() && textView()->document()->text() == QStringLiteral("print('hi')\n"); }));
    EXPECT_EQ(groupView()->tabStrip()->tabViews().size(), 2);
}

// The file of the tab the user brings forward is selected in the Files tab, its folders opened;
// a tab of a workspace not shown leaves the Files tab alone.
TEST_F(EditorWorkbenchWindowTest, TheActiveFileTabIsSelectedInTheFilesTabOfItsWorkspaceOnly)
{
    QDir(folders.home.path()).mkpath(QStringLiteral("src"));
    const QString source = writeFile(QStringLiteral("src/main.c"), "int main(void) { return 0; }\n");
    const QString readme = writeFile(QStringLiteral("README.md"), "# Notes\n");
    KavrelloWorkspacePanelModel& panel = *window->rootView().context().workspacePanelModel();
    const QString root = QDir::cleanPath(folders.home.path());
    ASSERT_TRUE(processEventsUntil([&] {
        folders.timers->advance(50);
        return panel.rootsSignature() == root;
    }));
    const auto item = [&](const QString& relative) { return WorkspacePanelDomain::WorkspacePanelItemID { panel.fileSystemAdapter().rootIDs().value(0).rawValue + u'/' + relative }; };
    const auto selected = [&](const QString& relative) { return panel.fileTreeStore().selectedIDs() == QList { item(relative) }; };

    store().perform(KavrelloCommand::OpenWorkspacePath { QUrl::fromLocalFile(source) });
    ASSERT_TRUE(processEventsUntil([&] { return selected(QStringLiteral("src/main.c")); }));
    EXPECT_TRUE(panel.fileTreeStore().state().expandedIDs.contains(item(QStringLiteral("src"))));
    store().perform(KavrelloCommand::OpenWorkspacePath { QUrl::fromLocalFile(readme) });
    ASSERT_TRUE(processEventsUntil([&] { return selected(QStringLiteral("README.md")) && groupView() && groupView()->tabStrip()->tabViews().size() == 2; }));

    // A click on the first tab brings src/main.c forward, in the editor and in the Files tab.
    EditorWorkbench::EditorWorkbenchTabView* first = groupView()->tabStrip()->tabViews().front();
    ASSERT_EQ(first->objectName(), QStringLiteral("editor.tab.main-c"));
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_TRUE(processEventsUntil([&] { return selected(QStringLiteral("src/main.c")); }));

    // With another workspace shown, the first one's tabs change nothing in the Files tab.
    const QUuid shown = *store().workspaceStore().activeWorkspaceAreaID();
    auto& editors = static_cast<KavrelloEditorStore&>(store().editorStore());
    EditorWorkbench::EditorWorkbenchStore& hidden = editors.workbench(shown);
    store().perform(KavrelloCommand::CreateWorkspaceArea {});
    ASSERT_NE(store().workspaceStore().activeWorkspaceAreaID(), std::optional(shown));
    const EditorDomain::EditorGroupID group = *hidden.windowState().focusedGroupID;
    const QUuid readmeTab = hidden.windowState().groups.value(group).tabs.back().id;
    hidden.selectTab(readmeTab, group);
    ASSERT_EQ(hidden.activeTab()->bufferID, QUrl::fromLocalFile(readme));
    // A reveal would load the tree in the background and apply it on a later turn.
    QThreadPool::globalInstance()->waitForDone(20000);
    Testing::drainPostedEvents();
    EXPECT_TRUE(selected(QStringLiteral("src/main.c")));
}

// A file too long for tree-sitter to parse is coloured by its language's regex grammar.
TEST_F(EditorWorkbenchWindowTest, AFileTooLongToParseIsStillColoured)
{
    // As the application does at launch.
    static std::once_flag registered;
    std::call_once(registered, [] { EditorSyntaxTreeSitter::registerTreeSitterProvider(); });
    const QByteArray line = "const a = 1; // n\n";
    const QString path = writeFile(QStringLiteral("big.ts"), line.repeated(int(EditorSyntaxTreeSitter::TreeSitterGrammar::maxParsedLength / line.size() + 1)));
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);

    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->document()->lineCount() > 1000; }, 30000));
    EXPECT_TRUE(processEventsUntil(
        [&] {
            const auto tokens = textView()->tokens();
            return std::any_of(tokens.cbegin(), tokens.cend(), [](const EditorDomain::EditorSyntaxToken& token) {
                return token.kind == EditorDomain::EditorSyntaxTokenKind::keyword && token.range.start == EditorDomain::EditorPosition(1, 1);
            });
        },
        30000));
}

// A closed file's parse tree is let go with its tab: kept, a large one held hundreds of megabytes
// for as long as the application ran.
TEST_F(EditorWorkbenchWindowTest, ClosingAFilesTabReleasesItsParseTree)
{
    static std::once_flag registered;
    std::call_once(registered, [] { EditorSyntaxTreeSitter::registerTreeSitterProvider(); });
    const QString path = writeFile(QStringLiteral("tree.ts"), "const a = 1;\nfunction f() { return a; }\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);
    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && !textView()->tokens().isEmpty(); }));

    auto& editors = static_cast<KavrelloEditorStore&>(store().editorStore());
    EditorWorkbench::EditorWorkbenchStore& workbench = editors.workbench(*store().workspaceStore().activeWorkspaceAreaID());
    EditorUI::EditorCoordinator* editor = workbench.existingCoordinator(QUrl::fromLocalFile(path));
    ASSERT_NE(editor, nullptr);
    const QString key = editor->document().id.rawValue;
    const auto grammar = EditorSyntaxTreeSitter::TreeSitterGrammarRegistry::shared()->grammar(QStringLiteral("typescript"));
    ASSERT_TRUE(grammar->cachedKeys().contains(key));

    workbench.closeActiveTab();
    EXPECT_TRUE(processEventsUntil([&] { return !grammar->cachedKeys().contains(key); }));
}

#if defined(Q_OS_LINUX)
// A provider that takes no language, asked on the thread that tokenizes: it notes that thread's
// nice value and changes nothing.
struct NiceProbe final : EditorEngine::SyntaxTokenProvider {
    bool supports(const QString&) const override
    {
        nice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
        return false;
    }
    QList<EditorDomain::EditorSyntaxToken> tokens(const EditorEngine::TextBuffer&, const EditorEngine::SyntaxTokenRequest&) const override
    {
        return {};
    }
    static inline std::atomic<int> nice = -100;
};

// Colouring a whole file runs below the UI's priority: a big file's first frames otherwise wait
// for it (and for Qt's painting helper threads it starves), however little the frame costs.
TEST_F(EditorWorkbenchWindowTest, ColouringAFileRunsBelowTheUIsPriority)
{
    static std::once_flag registered;
    std::call_once(registered, [] { EditorEngine::EditorSyntaxProviderRegistry::shared().registerFactory([] { return std::make_shared<NiceProbe>(); }); });
    NiceProbe::nice = -100;

    const QString path = writeFile(QStringLiteral("colour.py"), "def f():\n    return 'x'\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);
    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && !textView()->tokens().isEmpty(); }));
    const int uiNice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    EXPECT_EQ(NiceProbe::nice.load(), std::min(uiNice + Common::backgroundNiceSteps, 19));
}
#endif

// A file that is not UTF-8 opens read-only, never as an empty text that a save would write.
TEST_F(EditorWorkbenchWindowTest, AFileThatIsNotUtf8OpensReadOnlyAndSaysWhy)
{
    const QString path = writeFile(QStringLiteral("latin1.txt"), "caf\xE9\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);
    ASSERT_TRUE(processEventsUntil([&] { return groupView() != nullptr && groupView()->statusLabel()->isVisible(); }));
    const QString message = groupView()->statusLabel()->text();
    EXPECT_TRUE(message.contains(QStringLiteral("latin1.txt"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("UTF-8"))) << message.toStdString();
    ASSERT_NE(textView(), nullptr);
    EXPECT_FALSE(textView()->isEditable());
    QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("caf\xE9\n"));
}

// Without a language server (plain text has none) the editor says it cannot go to a definition.
TEST_F(EditorWorkbenchWindowTest, GoToDefinitionWithoutALanguageServerSaysItIsUnavailable)
{
    const QString path = writeFile(QStringLiteral("main.txt"), "int value = 1;\nint other = value;\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 2, 14);
    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->isVisible(); }));
    textView()->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return textView()->hasFocus(); }));
    QTest::keyClick(textView(), Qt::Key_F12);
    ASSERT_TRUE(processEventsUntil([&] { return groupView()->feedbackLabel()->isVisible(); }));
    EXPECT_EQ(groupView()->feedbackLabel()->text(), QStringLiteral("Go to Definition unavailable"));
}

// A definition in another file, found by the file's language server (clangd), opens that file
// in the same editor, at the definition.
TEST_F(EditorWorkbenchWindowTest, ADefinitionInAnotherFileOpensItThere)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clangd")).isEmpty())
        GTEST_SKIP() << "clangd is not installed (scripts/bootstrap installs it)";
    writeFile(QStringLiteral("value.h"), "// value\nint value = 1;\n");
    const QString path = writeFile(QStringLiteral("main.c"), "#include \"value.h\"\nint main(void) { return value; }\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 2, 26);
    // The tab shows first and its text later: F12 waits for the text and the linked place.
    ASSERT_TRUE(processEventsUntil([&] {
        return textView() != nullptr && textView()->isVisible() && textView()->document()->text().startsWith(QStringLiteral("#include"))
            && textView()->selectionModel().head == 19 + 25;
    }));
    EditorUI::EditorCoordinator* coordinator = groupView()->editor()->coordinator();
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->completionSourceStatus().isConnected; }, 30000));
    textView()->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return textView()->hasFocus(); }));
    QTest::keyClick(textView(), Qt::Key_F12);

    ASSERT_TRUE(processEventsUntil([&] { return textView()->document()->text() == QStringLiteral("// value\nint value = 1;\n"); }, 30000));
    const qint64 start = textView()->document()->offset(2, 5);
    EXPECT_TRUE(processEventsUntil([&] { return textView()->selectionModel().anchor == start && textView()->selectionModel().head == start + 5; }));
    EXPECT_EQ(groupView()->feedbackLabel()->text(), QStringLiteral("Opened definition for value"));
    // In a tab of its own, beside the first.
    EXPECT_EQ(groupView()->tabStrip()->tabViews().size(), 2);
}

// A file opened from a terminal has the editor's gutter and bottom bar; Ctrl+F and Ctrl+L in its
// text open the find and go-to-line bars, and closing them gives the keyboard back to the text.
TEST_F(EditorWorkbenchWindowTest, TheEditorHasAGutterABottomBarAndItsFindAndGoToLineBars)
{
    const QString path = writeFile(QStringLiteral("notes.py"), "def f():\n    return 1\n\nvalue = f()\nvalue = f()\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);
    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->isVisible() && textView()->isEditable(); }));
    auto* content = groupView()->editor()->content();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->gutter()->isVisible());
    EXPECT_EQ(content->gutter()->rowCount(), 6);
    ASSERT_NE(content->bottomBar(), nullptr);
    EXPECT_EQ(content->bottomBar()->lineCountChip()->text(), QStringLiteral("6 lines"));
    EXPECT_EQ(content->bottomBar()->languageChip()->text(), QStringLiteral("Python"));

    // Toasts rise above the bottom bar rather than cover it.
    const auto clear = Notifications::KavrelloToastCenter::shared().keepClear;
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear(window).contains(QRect(content->bottomBar()->mapToGlobal(QPoint(0, 0)), content->bottomBar()->size())));

    QTest::mouseClick(textView()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    ASSERT_TRUE(processEventsUntil([&] { return textView()->hasFocus(); }));
    QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return content->findBar() != nullptr && content->findBar()->field()->hasFocus(); }));
    QTest::keyClicks(content->findBar()->field(), QStringLiteral("value"));
    EXPECT_EQ(content->findBar()->counter()->text(), QStringLiteral("1/2"));
    QTest::keyClick(content->findBar()->field(), Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return content->findBar() == nullptr && textView()->hasFocus(); }));

    QTest::keyClick(window->windowHandle(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return content->goToLineBar() != nullptr && content->goToLineBar()->field()->hasFocus(); }));
    QTest::keyClicks(content->goToLineBar()->field(), QStringLiteral("4:3"));
    QTest::keyClick(content->goToLineBar()->field(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return content->goToLineBar() == nullptr && textView()->hasFocus(); }));
    EXPECT_TRUE(processEventsUntil([&] { return textView()->selectionModel().head == textView()->document()->offset(4, 3); }));
}

// How tall the first line number's digits are drawn: the rows of the gutter's first line that
// hold anything but its background.
int firstNumberInkHeight(EditorUI::BasicEditorGutterColumn& gutter, double lineHeight)
{
    const QImage image = gutter.grab().toImage();
    const QRgb background = image.pixel(1, 1);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < std::min(image.height(), int(lineHeight)); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// Ctrl+= in an open editor: its text and its gutter's numbers grow at once, the keyboard stays
// in the text, and Ctrl+0 brings the default size back.
TEST_F(EditorWorkbenchWindowTest, TheOpenEditorAndItsGutterFollowTheEditorFontSize)
{
    QByteArray text;
    for (int line = 1; line <= 120; ++line)
        text += "value_" + QByteArray::number(line) + " = " + QByteArray::number(line) + "\n";
    const QString path = writeFile(QStringLiteral("sizes.py"), text);
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);
    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->isVisible() && textView()->isEditable(); }));
    const auto gutter = [&] { return groupView()->editor()->content()->gutter(); };
    const double lineHeight = textView()->linesLayout().lineHeight;
    const int gutterWidth = gutter()->width();
    const int ink = firstNumberInkHeight(*gutter(), lineHeight);
    ASSERT_GT(ink, 0);

    QTest::mouseClick(textView()->viewport(), Qt::LeftButton, {}, QPoint(80, 5));
    ASSERT_TRUE(processEventsUntil([&] { return textView()->hasFocus(); }));
    for (int step = 0; step < 5; ++step)
        QTest::keyClick(window->windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return textView() && textView()->isVisible() && textView()->linesLayout().lineHeight > lineHeight; }));
    ASSERT_TRUE(processEventsUntil([&] { return gutter()->isVisible() && gutter()->width() > gutterWidth; }));
    const double largerLine = textView()->linesLayout().lineHeight;
    EXPECT_GE(firstNumberInkHeight(*gutter(), largerLine), ink * 13 / 10);
    EXPECT_TRUE(processEventsUntil([&] { return textView()->hasFocus(); }));

    QTest::keyClick(window->windowHandle(), Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return textView() && textView()->linesLayout().lineHeight == lineHeight; }));
    EXPECT_TRUE(processEventsUntil([&] { return gutter()->width() == gutterWidth; }));
}

} // namespace
} // namespace Kavrello
