// The window's stand-in editor: a file link followed in a pane's terminal opens the file in the
// editor beside the terminals, read-only, at the linked place; a file that cannot be shown says why,
// and the editor reports where navigation could not go.
#include "Kavrello/KavrelloApplication.h"
#include "Kavrello/KavrelloMainContent.h"
#include "Kavrello/KavrelloMainWindow.h"
#include "Kavrello/KavrelloPaneLeaf.h"
#include "Kavrello/KavrelloRootView.h"
#include "Kavrello/KavrelloShellView.h"
#include "Kavrello/KavrelloStandInEditorView.h"
#include "Kavrello/KavrelloWorkspaceAreaView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Terminal/MarrowickView.h"
#include "Terminal/PasteTerminalView.h"
#include "WindowTestSupport.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorBottomBar.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorGutterColumn.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "EditorEngine/DefinitionProvider.h"

#include "EditorSyntaxTreeSitter/TreeSitterGrammar.h"
#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"

#include <QApplication>
#include <QTest>

#include <mutex>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Testing::processEventsUntil;
using WindowTesting::WindowFolders;

// Each test gets one shown window of an application of its own. folders is declared first and so
// destroyed last: the application's options carry a bare pointer to the session coordinator that
// folders owns.
class StandInEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here ends SetUp before the application exists. GoogleTest then leaves out the
        // test body but still runs TearDown, where resetting the empty pointer does nothing.
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
        window = application->openWindow();
        window->resize(1200, 800);
        window->show();
    }
    // The application goes while the temporary folders still exist, since members are destroyed
    // after TearDown. window must not be used from here on.
    void TearDown() override { application.reset(); }

    KavrelloStore& store() const { return window->rootView().context().store(); }
    // Null until the main content has built the view of the active area and that view has a leaf
    // for the focused pane, so tests poll it. It dereferences the active area and the focused pane
    // unchecked: both must be there by the first call.
    Terminal::PasteTerminalView* terminal() const
    {
        KavrelloMainContent& content = *window->rootView().shellView().mainContent();
        const auto area = *store().workspaceStore().activeWorkspaceAreaID();
        const auto pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        KavrelloPaneLeaf* leaf = content.areaView(area) ? content.areaView(area)->paneLeaf(pane) : nullptr;
        return leaf ? leaf->terminalView() : nullptr;
    }
    // The file lands in the window's home folder, which is also its workspace root. The local
    // QFile closes on return, so the bytes are on disk before a test follows a link to them. A
    // failed open is reported with EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folders.home.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Searches the whole window anew on each call and gives null while no editor is open. Tests
    // call it inside their polls instead of keeping an early result.
    EditorUI::EditorTextView* textView() const { return window->findChild<EditorUI::EditorTextView*>(); }

    WindowFolders folders;
    std::unique_ptr<KavrelloApplication> application;
    KavrelloMainWindow* window = nullptr;
};

TEST_F(StandInEditorTest, AFileLinkInATerminalOpensTheFileReadOnlyAtItsPlace)
{
    const QString path = writeFile(QStringLiteral("main.c"), "#include <stdio.h>\n\n// note\nint main(void) {\n    return 0;\n}\n");
    // The pane's view can exist before its link handler is set, and calling an empty handler would
    // fail, so both are awaited.
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 4, 5);

    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->isVisible(); }));
    EditorUI::EditorTextView* view = textView();
    EXPECT_EQ(view->document()->text(), QStringLiteral("#include <stdio.h>\n\n// note\nint main(void) {\n    return 0;\n}\n"));
    EXPECT_FALSE(view->isEditable());
    // The three lines before it take 19, 1 and 8 characters with their line breaks, and four more
    // precede column 5, so 32 characters come before the caret.
    const qint64 expected = view->document()->offset(4, 5);
    // Polled because the text view may be visible before the caret has moved to the linked place.
    EXPECT_TRUE(processEventsUntil([&] { return view->selectionModel().head == expected; }));
    // Coloured: the tokens arrive after the debounce.
    EXPECT_TRUE(processEventsUntil([&] { return !view->tokens().isEmpty(); }));
    // Typing changes nothing.
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("xyz"));
    EXPECT_EQ(view->document()->text().left(8), QStringLiteral("#include"));

    // Another file replaces it in the same editor.
    const QString other = writeFile(QStringLiteral("other.py"), "print('hi')\n");
    // The text view is looked up again in each poll, so the check holds whether the editor keeps
    // its widget for the new file or builds another.
    terminal()->followFileLink(QUrl::fromLocalFile(other), 1, 1);
    EXPECT_TRUE(processEventsUntil([&] { return textView() && textView()->document()->text() == QStringLiteral("print('hi')\n"); }));
}

// A file too long for tree-sitter to parse is coloured by its language's regex grammar.
TEST_F(StandInEditorTest, AFileTooLongToParseIsStillColoured)
{
    // As the application does at launch.
    static std::once_flag registered;
    // The registration is process-wide; the flag keeps a repeated run of this test in one process
    // from registering the provider twice.
    std::call_once(registered, [] { EditorSyntaxTreeSitter::registerTreeSitterProvider(); });
    const QByteArray line = "const a = 1; // n\n";
    // The line is 18 bytes long. The division rounds down and the added line takes the file past
    // the limit by 1 to 18 bytes: a limit of 1000 would give 56 lines, or 1008 bytes.
    const QString path = writeFile(QStringLiteral("big.ts"), line.repeated(int(EditorSyntaxTreeSitter::TreeSitterGrammar::maxParsedLength / line.size() + 1)));
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);

    // The line count tells the loaded file from a still empty document, which a visible text view
    // alone would not. Loading a file of this size gets 30 seconds.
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

TEST_F(StandInEditorTest, AFileThatIsNotUtf8SaysWhy)
{
    // In UTF-8 the byte E9 opens a three-byte sequence, but a line break follows it where a
    // continuation byte is due, so the file cannot be decoded. In Latin-1 the same byte is a plain
    // accented e.
    const QString path = writeFile(QStringLiteral("latin1.txt"), "caf\xE9\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);
    // The wait is for the error label, not the text view, as there is no text to show.
    ASSERT_TRUE(processEventsUntil([&] {
        auto* view = window->findChild<KavrelloStandInEditorView*>();
        return view != nullptr && view->errorLabel()->isVisible();
    }));
    const QString message = window->findChild<KavrelloStandInEditorView*>()->errorLabel()->text();
    // The message has to name both the file and the encoding; the rest of its wording is left
    // open.
    EXPECT_TRUE(message.contains(QStringLiteral("latin1.txt"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("UTF-8"))) << message.toStdString();
}

// Without a language server the editor says it cannot go to a definition.
TEST_F(StandInEditorTest, GoToDefinitionWithoutALanguageServerSaysItIsUnavailable)
{
    const QString path = writeFile(QStringLiteral("main.c"), "int value = 1;\nint other = value;\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 2, 14);
    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->isVisible(); }));
    textView()->setFocus();
    // Qt gives a widget the keyboard only once its window is active, so the focus is awaited
    // before F12 is pressed.
    ASSERT_TRUE(processEventsUntil([&] { return textView()->hasFocus(); }));
    QTest::keyClick(textView(), Qt::Key_F12);
    auto* view = window->findChild<KavrelloStandInEditorView*>();
    ASSERT_TRUE(processEventsUntil([&] { return view->feedbackLabel()->isVisible(); }));
    EXPECT_EQ(view->feedbackLabel()->text(), QStringLiteral("Go to Definition unavailable"));
}

// A definition in another file opens that file in the same editor, at the definition.
TEST_F(StandInEditorTest, ADefinitionInAnotherFileOpensItThere)
{
    struct OtherFile final : EditorEngine::DefinitionProvider {
        QString path;
        QFuture<QList<EditorDomain::EditorDefinitionLocation>> definitions(const EditorDomain::EditorDefinitionRequest&, const EditorEngine::TextBuffer&) override
        {
            EditorDomain::EditorDefinitionLocation location;
            location.document = EditorDomain::EditorDocumentDescriptor::file(path);
            location.range = EditorDomain::EditorRange(EditorDomain::EditorPosition(2, 5), EditorDomain::EditorPosition(2, 10));
            location.uri = QUrl::fromLocalFile(path).toString();
            return QtFuture::makeReadyFuture(QList { location });
        }
    };
    const QString path = writeFile(QStringLiteral("main.c"), "int main(void) { return value; }\n");
    auto provider = std::make_shared<OtherFile>();
    // The path is filled in before the provider is handed over; definitions() reads it on each
    // request.
    provider->path = writeFile(QStringLiteral("value.h"), "// value\nint value = 1;\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    // Column 26 is the a of value in the return statement, where the word starts at column 25.
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 26);
    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->isVisible(); }));
    auto* view = window->findChild<KavrelloStandInEditorView*>();
    // The coordinator is reached through the open editor, so the provider can be set only after
    // the first file is shown, and it must be set before F12 asks for it.
    view->editor()->coordinator()->setDefinitionProvider(provider);
    textView()->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return textView()->hasFocus(); }));
    QTest::keyClick(textView(), Qt::Key_F12);

    // The wait is on the text, because the text view of main.c is already visible and would
    // satisfy a check for visibility at once.
    ASSERT_TRUE(processEventsUntil([&] { return textView()->document()->text() == QStringLiteral("// value\nint value = 1;\n"); }));
    const qint64 start = textView()->document()->offset(2, 5);
    // The first line takes 9 characters with its break and four precede the word, so the selection
    // runs from 13 to 18, with the caret at its end.
    EXPECT_TRUE(processEventsUntil([&] { return textView()->selectionModel().anchor == start && textView()->selectionModel().head == start + 5; }));
    EXPECT_EQ(view->feedbackLabel()->text(), QStringLiteral("Opened definition for value"));
}

// A file opened from a terminal has the editor's gutter and bottom bar; Ctrl+F and Ctrl+L in its
// text open the find and go-to-line bars, and closing them gives the keyboard back to the text.
TEST_F(StandInEditorTest, TheEditorHasAGutterABottomBarAndItsFindAndGoToLineBars)
{
    const QString path = writeFile(QStringLiteral("notes.py"), "def f():\n    return 1\n\nvalue = f()\nvalue = f()\n");
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);
    ASSERT_TRUE(processEventsUntil([&] { return textView() != nullptr && textView()->isVisible(); }));
    auto* content = window->findChild<EditorUI::BasicEditorContent*>();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->gutter()->isVisible());
    // Five line breaks make six lines: the empty one after the last break has a gutter row and
    // counts in the bottom bar too.
    EXPECT_EQ(content->gutter()->rowCount(), 6);
    ASSERT_NE(content->bottomBar(), nullptr);
    EXPECT_EQ(content->bottomBar()->lineCountChip()->text(), QStringLiteral("6 lines"));
    EXPECT_EQ(content->bottomBar()->languageChip()->text(), QStringLiteral("Python"));

    // The click gives the text the keyboard as a user would and leaves the caret on the first
    // line, ahead of both matches searched for below.
    QTest::mouseClick(textView()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    ASSERT_TRUE(processEventsUntil([&] { return textView()->hasFocus(); }));
    // Sent to the window rather than to a widget, so the key goes to whatever has the focus, which
    // must be the text.
    QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return content->findBar() != nullptr && content->findBar()->field()->hasFocus(); }));
    QTest::keyClicks(content->findBar()->field(), QStringLiteral("value"));
    EXPECT_EQ(content->findBar()->counter()->text(), QStringLiteral("1/2"));
    QTest::keyClick(content->findBar()->field(), Qt::Key_Escape);
    // A closed bar is gone, not just hidden, so no pointer to it or its field may be kept past
    // this point.
    ASSERT_TRUE(processEventsUntil([&] { return content->findBar() == nullptr && textView()->hasFocus(); }));

    QTest::keyClick(window->windowHandle(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return content->goToLineBar() != nullptr && content->goToLineBar()->field()->hasFocus(); }));
    QTest::keyClicks(content->goToLineBar()->field(), QStringLiteral("4:3"));
    QTest::keyClick(content->goToLineBar()->field(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return content->goToLineBar() == nullptr && textView()->hasFocus(); }));
    EXPECT_TRUE(processEventsUntil([&] { return textView()->selectionModel().head == textView()->document()->offset(4, 3); }));
}

} // namespace
} // namespace Kavrello
