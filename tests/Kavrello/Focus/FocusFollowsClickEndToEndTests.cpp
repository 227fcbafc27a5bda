// Where the keyboard goes in the real window on an X display, clicks and keys through the X server:
// the first click in a review or in the commit-message field takes the keys from the terminal, a
// view still loading leaves them where a click put them meanwhile, a workspace comes back with the
// keys where the user left them, and the editor Go to Definition opens takes the keys.
#include "../Sidebar/SourceControlWindowSupport.h"
#include "../Editor/EditorWindowTestSupport.h"

#include "EditorUI/Diff/DiffFileWriteBack.h"
#include "EditorUI/Diff/EditorAllChangesView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/MultibufferEditorModel.h"
#include "EditorUI/Diff/UnifiedDiffEditorModel.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorReferencesPanel.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"
#include "GitTestSupport/GitTestRepository.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace Kavrello::Testing {
namespace {

using GitTestSupport::GitTestRepository;
using WorkspacePanelDomain::WorkspacePanelTab;

class FocusFollowsClick : public SourceControlWindow {
protected:
    // The user clicks the terminal: from here on its shell has the keys.
    void clickTheTerminal() const
    {
        ASSERT_TRUE(click(focusedView()));
        ASSERT_TRUE(untilWithTimers([&] { return focusedView()->hasFocus(); }));
    }
    // Whether the shell ran a command that printed the text, alone on its row.
    bool shellPrinted(const std::string& text) const
    {
        return anyRow(focusedView()->getTerminal(), [&](const std::string& row) { return row == text; });
    }
};

// A repository with one changed file, entered by the window's shell, with Source Control shown.
class FocusFollowsClickInSourceControl : public FocusFollowsClick {
protected:
    void SetUp() override
    {
        FocusFollowsClick::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        repository.write(QStringLiteral("a.txt"), "one\ntwo\nthree\n");
        repository.commitAll(QStringLiteral("first"));
        repository.write(QStringLiteral("a.txt"), "one\nTWO\nthree\n");
        ASSERT_NO_FATAL_FAILURE(enter(repository));
        ASSERT_NO_FATAL_FAILURE(showSourceControl(1));
    }
    GitTestRepository repository;
};

// In each of the review's layouts, the first click on a line takes the keys: what is typed next is
// the file's text in the review, and Return does not run it in the shell.
TEST_F(FocusFollowsClickInSourceControl, TheFirstClickInAReviewTakesTheKeysFromTheTerminal)
{
    ASSERT_TRUE(clickChange(QStringLiteral("a.txt")));
    EditorUI::MultibufferAllChangesView* review = nullptr;
    ASSERT_TRUE(untilWithTimers([&] {
        review = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->isVisible() && review->model().fileCount() == 1;
    }));
    // The editable text each layout shows: the new side.
    const auto bufferText = [&]() -> EditorUI::EditorTextView* { return review->editor()->findChild<EditorUI::EditorTextView*>(); };
    const auto listText = [&]() -> EditorUI::EditorTextView* {
        const auto texts = review->listView() ? review->listView()->findChildren<EditorUI::EditorTextView*>() : QList<EditorUI::EditorTextView*>();
        for (EditorUI::EditorTextView* text : texts) {
            if (text->isEditable() && text->isVisible())
                return text;
        }
        return nullptr;
    };
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<EditorUI::EditorTextView*()> text;
    };
    const Case cases[] = {
        { "one buffer, unified", [&] { review->setViewMode(EditorDomain::EditorDiffViewMode::unified); }, bufferText },
        { "one buffer, side by side", [&] { review->setViewMode(EditorDomain::EditorDiffViewMode::sideBySide); }, bufferText },
        { "a list of files, unified",
            [&] {
                review->setViewMode(EditorDomain::EditorDiffViewMode::unified);
                review->setShowsList(true);
            },
            listText },
        { "a list of files, side by side",
            [&] {
                review->setShowsList(false);
                review->setViewMode(EditorDomain::EditorDiffViewMode::sideBySide);
                review->setShowsList(true);
            },
            listText },
    };
    int token = 1;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.show();
        EditorUI::EditorTextView* text = nullptr;
        ASSERT_TRUE(untilWithTimers([&] {
            text = each.text();
            return text && text->isVisible() && text->document()->text().contains(QStringLiteral("three"));
        }));
        ASSERT_NO_FATAL_FAILURE(clickTheTerminal());
        // At the end of the file's last line, wherever the layout shows it.
        const QString typed = QStringLiteral("echo LEAKED%1").arg(token);
        const qint64 end = text->document()->text().indexOf(QStringLiteral("three")) + 5;
        ASSERT_TRUE(clickAt(text->viewport(), (text->caretRect(end).center() - text->scrollOffset()).toPoint()));
        ASSERT_TRUE(type(typed) && key("Return"));
        EXPECT_TRUE(untilWithTimers([&] { return text->document()->text().contains(typed); }, 5000)) << text->document()->text().toStdString();
        EXPECT_FALSE(shellPrinted(QStringLiteral("LEAKED%1").arg(token).toStdString()));
        ++token;
    }
}

// The first click in the commit-message field takes the keys: the text is the message, Return
// makes its second line, and the shell gets none of it.
TEST_F(FocusFollowsClickInSourceControl, TheFirstClickInTheCommitMessageTakesTheKeysFromTheTerminal)
{
    // The field of the one repository shown.
    QPlainTextEdit* message = nullptr;
    for (auto* each : panelHost().findChildren<QPlainTextEdit*>(QStringLiteral("rightPanel.sourceControl.commitEditor"))) {
        if (each->isVisible())
            message = each;
    }
    ASSERT_NE(message, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickTheTerminal());
    ASSERT_TRUE(click(message));
    ASSERT_TRUE(type(QStringLiteral("echo LEAKED")) && key("Return") && type(QStringLiteral("body")));
    EXPECT_TRUE(untilWithTimers([&] { return message->toPlainText() == QStringLiteral("echo LEAKED\nbody"); }, 5000))
        << message->toPlainText().toStdString();
    EXPECT_EQ(panelModel().gitStore().commitMessage(*panelModel().gitStore().state().selectedRepositoryID), QStringLiteral("echo LEAKED\nbody"));
    EXPECT_FALSE(shellPrinted("LEAKED"));
}

// A repository whose changes take git a while to load, a long file and many short ones all
// changed, entered by the window's shell, with Source Control shown. The panels' git holds every
// `diff` while the gate is closed, so a view asked for is still loading for as long as the test
// needs, however fast the machine.
class FocusFollowsClickWhileLoading : public FocusFollowsClick {
protected:
    void prepareOptions(KavrelloApplication::Options& options) override
    {
        FocusFollowsClick::prepareOptions(options);
        gate = gitFolder.filePath(QStringLiteral("gate"));
        useGitWrapper(options, gitFolder,
            QStringLiteral("for argument in \"$@\"; do\n"
                           "    if [ \"$argument\" = diff ]; then\n"
                           "        while [ -e '%1' ]; do sleep 0.02; done\n"
                           "        break\n"
                           "    fi\n"
                           "done\n"
                           "exec \"$git\" \"$@\"\n")
                .arg(gate));
    }
    // Closes the gate: git's diffs wait until it opens, at the latest when the guard it gives goes.
    [[nodiscard]] auto closeTheGate() const
    {
        QFile file(gate);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return qScopeGuard([this] { openTheGate(); });
    }
    void openTheGate() const { QFile::remove(gate); }

    void SetUp() override
    {
        FocusFollowsClick::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QByteArray big;
        for (int line = 1; line <= 100'000; ++line)
            big += "line " + QByteArray::number(line) + " of the long file\n";
        files.insert(QStringLiteral("big.txt"), big);
        for (int file = 0; file < 400; ++file) {
            QByteArray text;
            for (int line = 1; line <= 120; ++line)
                text += "line " + QByteArray::number(line) + " of file " + QByteArray::number(file) + "\n";
            files.insert(QStringLiteral("f%1.txt").arg(file, 3, 10, QLatin1Char('0')), text);
        }
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            repository.write(it.key(), it.value());
        repository.commitAll(QStringLiteral("base"));
        for (auto it = files.begin(); it != files.end(); ++it) {
            it.value().replace("\nline 60 ", "\nLINE 60 ");
            repository.write(it.key(), it.value());
        }
        ASSERT_NO_FATAL_FAILURE(enter(repository));
        ASSERT_NO_FATAL_FAILURE(showSourceControl(int(files.size())));
        for (auto* each : panelHost().findChildren<QPlainTextEdit*>(QStringLiteral("rightPanel.sourceControl.commitEditor"))) {
            if (each->isVisible())
                message = each;
        }
        ASSERT_NE(message, nullptr);
    }
    // A view asked for from Source Control that opens once git's answer is in.
    struct AskedView {
        const char* name;
        std::function<bool()> ask;
        // Shown with everything loaded.
        std::function<bool()> shown;
        // The text of each of its buffers, and the write-backs that take its edits to disk.
        std::function<QStringList()> texts;
        std::function<QList<EditorUI::DiffFileWriteBack*>()> writeBacks;
    };
    // The long file's own diff (a double click on its row), then the review of all changes.
    std::vector<AskedView> askedViews()
    {
        return {
            { "a file's diff", [this] { return doubleClickChange(QStringLiteral("big.txt")); },
                [this] {
                    diff = nullptr;
                    for (auto* each : window->findChildren<EditorUI::UnifiedDiffEditorView*>()) {
                        if (each->isVisible() && each->model().filePath().endsWith(QStringLiteral("big.txt")))
                            diff = each;
                    }
                    return diff != nullptr;
                },
                [this] { return QStringList { diff->model().coordinator().text() }; },
                [this] { return QList<EditorUI::DiffFileWriteBack*> { diff->model().writeBack() }; } },
            { "all changes",
                [this] {
                    // Off while the panel's git is busy, as after a write-back of an earlier round.
                    const auto* button = panelHost().findChild<QAbstractButton*>(QStringLiteral("rightPanel.sourceControl.allChangesButton"));
                    return button && untilWithTimers([button] { return button->isEnabled(); }) && click(button);
                },
                [this] {
                    review = window->findChild<EditorUI::MultibufferAllChangesView*>();
                    return review && review->isVisible() && review->model().fileCount() == files.size() && !review->model().isBuilding();
                },
                [this] { return QStringList { review->model().coordinator().text(), review->baseModel().coordinator().text() }; },
                [this] { return review->model().writeBacks(); } },
        };
    }
    // The files a review shows that the test did not change.
    std::string strangers(const EditorUI::MultibufferEditorModel& model) const
    {
        std::string text;
        for (const auto& file : model.files()) {
            if (!files.contains(file.display))
                text += " \"" + file.display.toStdString() + "\"";
        }
        return text.empty() ? text : ", among them" + text;
    }
    // What a view that did not load got to, for a failure's message.
    std::string loading() const
    {
        const auto* all = window->findChild<EditorUI::MultibufferAllChangesView*>();
        const auto* button = panelHost().findChild<QAbstractButton*>(QStringLiteral("rightPanel.sourceControl.allChangesButton"));
        std::string text = "diffs shown " + std::to_string(std::ranges::count_if(window->findChildren<EditorUI::UnifiedDiffEditorView*>(), &QWidget::isVisible));
        text += all ? ", all changes " + std::string(all->isVisible() ? "shown" : "hidden") + " with " + std::to_string(all->model().fileCount())
                + " files" + (all->model().isBuilding() ? ", building" : "") + strangers(all->model())
                    : ", no all changes";
        return text + (button && !button->isEnabled() ? ", its button disabled" : "");
    }
    bool filesUnchanged() const
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (repository.read(it.key()) != it.value())
                return false;
        }
        return true;
    }

    QTemporaryDir gitFolder;
    QString gate;
    GitTestRepository repository;
    // Each file's text in the working tree.
    QMap<QString, QByteArray> files;
    QPlainTextEdit* message = nullptr;
    EditorUI::UnifiedDiffEditorView* diff = nullptr;
    EditorUI::MultibufferAllChangesView* review = nullptr;
};

// A click in the commit-message field while the view the user asked for is still loading keeps
// the keys there: the view, once loaded, leaves them, the message holds every word typed, and
// neither the view's buffers nor the files on disk get any of them.
TEST_F(FocusFollowsClickWhileLoading, TheCommitMessageKeepsTheKeysWhenAViewAskedForFinishesLoading)
{
    for (const AskedView& view : askedViews()) {
        SCOPED_TRACE(view.name);
        const QString before = message->toPlainText();
        QElapsedTimer asked;
        asked.start();
        const auto gateGuard = closeTheGate();
        ASSERT_TRUE(view.ask());
        // Past the end of what an earlier round typed, so the caret lands after it.
        const QPoint end = message->viewport()->mapToGlobal(QPoint(message->viewport()->width() - 6, message->viewport()->height() - 6));
        ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(end.x()), QString::number(end.y()) }) && tool({ QStringLiteral("click"), QStringLiteral("1") }));
        ASSERT_TRUE(untilWithTimers([&] { return message->hasFocus(); }, 5000));
        ASSERT_FALSE(view.shown()) << "loaded " << asked.elapsed() << " ms after it was asked for, before the click";
        // Words typed while git still holds the view back, then one more once it has loaded.
        QString typed = QStringLiteral("qz1 qz2 qz3 ");
        ASSERT_TRUE(type(typed));
        openTheGate();
        ASSERT_TRUE(untilWithTimers(view.shown, 60000)) << "not loaded " << asked.elapsed() << " ms after it was asked for";
        ASSERT_TRUE(type(QStringLiteral("qz4 ")));
        typed += QStringLiteral("qz4 ");
        EXPECT_TRUE(untilWithTimers([&] { return message->toPlainText() == before + typed; }, 5000)) << message->toPlainText().toStdString();
        EXPECT_EQ(panelModel().gitStore().commitMessage(*panelModel().gitStore().state().selectedRepositoryID), before + typed);
        EXPECT_TRUE(message->hasFocus());
        // The window's own record agrees: its focus, given back later, is the panel's.
        EXPECT_EQ(store().focusStore().coordinator().focusedTarget(), KavrelloFocusTarget::rightPanel());
        for (const QString& text : view.texts())
            EXPECT_FALSE(text.contains(QStringLiteral("qz"))) << text.left(200).toStdString();
        for (const EditorUI::DiffFileWriteBack* writeBack : view.writeBacks())
            EXPECT_TRUE(writeBack && !writeBack->hasPendingText() && !writeBack->isWriting() && !writeBack->hasWritten());
        EXPECT_TRUE(filesUnchanged());
    }
}

// Left alone while it loads, the view asked for has the keys once it has loaded: what is typed
// then is in its text.
TEST_F(FocusFollowsClickWhileLoading, AViewAskedForHasTheKeysOnceLoadedWhenTheUserLeftThemAlone)
{
    int token = 1;
    for (const AskedView& view : askedViews()) {
        SCOPED_TRACE(view.name);
        QElapsedTimer asked;
        asked.start();
        ASSERT_TRUE(view.ask());
        ASSERT_TRUE(untilWithTimers(view.shown, 60000)) << "not loaded " << asked.elapsed() << " ms after it was asked for: " << loading();
        const QString typed = QStringLiteral("kept%1").arg(token++);
        ASSERT_TRUE(type(typed));
        EXPECT_TRUE(untilWithTimers([&] { return view.texts().join(u'\n').contains(typed); }, 5000));
        EXPECT_FALSE(message->toPlainText().contains(typed));
    }
}

// A workspace comes back with the keyboard where the user left it: in its terminal, or in its
// editor, after a trip to another workspace and back with the keys.
TEST_F(FocusFollowsClick, AWorkspaceComesBackWithTheKeysWhereTheUserLeftThem)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "notes\n");
    store().perform(KavrelloCommand::CreateWorkspaceArea {});
    ASSERT_TRUE(untilWithTimers([&] { return store().workspaceStore().workspaceAreas().size() == 2 && focusedPrompt(); }, 20000));
    ASSERT_TRUE(key("ctrl+shift+1"));
    const QUuid first = store().workspaceStore().workspaceAreas().front().id;
    ASSERT_TRUE(untilWithTimers([&] { return store().workspaceStore().activeWorkspaceAreaID() == first && focusedPrompt(); }));
    store().editorStore().openFileInActiveArea(QUrl::fromLocalFile(path), std::nullopt, true);
    // The file's text in the first workspace's editor, while it is shown.
    const auto text = [&] { return WindowTesting::focusedEditorText(*window); };
    const auto fileText = [&] { return text() ? text()->document()->text() : QString(); };
    ASSERT_TRUE(untilWithTimers([&] { return text() && text()->isVisible() && text()->isEditable() && fileText() == QStringLiteral("notes\n"); }));

    struct Case {
        const char* name;
        std::function<bool()> leaveTheKeys;
        // The chord that goes to the second workspace from there.
        const char* away;
        const char* typed;
        std::function<bool()> landed;
    };
    const Case cases[] = {
        { "in the terminal", [&] { return click(focusedView()) && untilWithTimers([&] { return focusedView()->hasFocus(); }); }, "ctrl+shift+2",
            "echo BACK", [&] { return shellPrinted("BACK"); } },
        { "in the editor", [&] { return click(text()->viewport()) && untilWithTimers([&] { return text()->hasFocus(); }); }, "ctrl+2", "typed",
            [&] { return fileText().contains(QStringLiteral("typed")); } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(each.leaveTheKeys());
        ASSERT_TRUE(key(each.away));
        ASSERT_TRUE(untilWithTimers([&] { return store().workspaceStore().activeWorkspaceAreaID() != first && focusedPrompt(); }));
        // From the second workspace's terminal, back to the first.
        ASSERT_TRUE(key("ctrl+shift+1"));
        ASSERT_TRUE(untilWithTimers([&] { return store().workspaceStore().activeWorkspaceAreaID() == first && text() && text()->isVisible(); }));
        ASSERT_TRUE(type(QString::fromLatin1(each.typed)) && key("Return"));
        EXPECT_TRUE(untilWithTimers(each.landed, 5000)) << fileText().toStdString();
    }
    // The terminal's keys never reached the file.
    EXPECT_FALSE(fileText().contains(QStringLiteral("echo BACK")));
}

// The editor Go to Definition opens takes the keyboard: typed text lands at the definition, and
// Shift+F12 there finds its references. So does the editor a click on its tab brings back.
TEST_F(FocusFollowsClick, TheEditorGoToDefinitionOrATabClickShowsTakesTheKeys)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clangd")).isEmpty())
        GTEST_SKIP() << "clangd is not installed (scripts/bootstrap installs it)";
    writeFile(QStringLiteral("point.h"), "struct point { int x, y; };\nstruct point make_point(int x, int y);\n");
    writeFile(QStringLiteral("point.c"), "#include \"point.h\"\n\nstruct point make_point(int x, int y)\n{\n    struct point p = { x, y };\n    return p;\n}\n");
    const QString main = writeFile(QStringLiteral("main.c"), "#include \"point.h\"\n\nint main(void)\n{\n    return make_point(1, 2).x;\n}\n");
    const QString folder = folders->home.path();
    writeFile(QStringLiteral("compile_commands.json"),
        QStringLiteral("[{\"directory\":\"%1\",\"file\":\"main.c\",\"arguments\":[\"cc\",\"-c\",\"main.c\"]},"
                       "{\"directory\":\"%1\",\"file\":\"point.c\",\"arguments\":[\"cc\",\"-c\",\"point.c\"]}]")
            .arg(folder)
            .toUtf8());
    store().editorStore().openFileInActiveArea(QUrl::fromLocalFile(main), std::nullopt, true);
    const auto text = [&] { return WindowTesting::focusedEditorText(*window); };
    const auto shows = [&](const char* line) { return text() && text()->isVisible() && text()->document()->text().contains(QString::fromLatin1(line)); };
    ASSERT_TRUE(untilWithTimers([&] { return shows("return make_point") && text()->isEditable(); }));
    EditorUI::EditorCoordinator* coordinator = WindowTesting::focusedEditorGroup(*window)->editor()->coordinator();
    ASSERT_TRUE(untilWithTimers([&] { return coordinator->completionSourceStatus().isConnected; }, 30000));
    // clangd knows where make_point is defined once its index holds point.c. The index is served
    // a moment after its files are on disk, and until then the answer is the declaration in point.h:
    // ask until the answer is point.c.
    EditorUI::EditorTextView* caller = text();
    const qint64 call = caller->document()->text().indexOf(QStringLiteral("make_point")) + 3;
    const auto definedInPointC = [&] {
        auto answer = coordinator->definitionProvider()->definitions(
            EditorDomain::EditorDefinitionRequest { coordinator->document(), coordinator->buffer().lineColumn(call) }, coordinator->buffer());
        if (!untilWithTimers([&] { return answer.isFinished(); }, 10000) || !answer.isResultReadyAt(0))
            return false;
        const QList<EditorDomain::EditorDefinitionLocation> locations = answer.result();
        return std::ranges::any_of(locations, [](const auto& location) { return location.document.id.rawValue.endsWith(QStringLiteral("/point.c")); });
    };
    ASSERT_TRUE(untilWithTimers([&] { return coordinator->definitionProvider() != nullptr; }, 30000));
    ASSERT_TRUE(untilWithTimers(definedInPointC, 60000)) << "clangd never found make_point's definition";

    // The user clicks on the call and presses F12.
    ASSERT_TRUE(clickAt(caller->viewport(), (caller->caretRect(call).center() - caller->scrollOffset()).toPoint()));
    ASSERT_TRUE(untilWithTimers([&] { return caller->hasFocus(); }));
    ASSERT_TRUE(key("F12"));
    ASSERT_TRUE(untilWithTimers([&] { return shows("return p;"); }, 20000))
        << "point.c did not open; shown: " << (text() ? text()->document()->text().left(80).toStdString() : std::string("no editor"));
    EditorUI::EditorTextView* definition = text();
    EXPECT_TRUE(untilWithTimers([&] { return definition->hasFocus(); }, 5000));

    ASSERT_TRUE(key("shift+F12"));
    auto* references = WindowTesting::focusedEditorGroup(*window)->editor()->content()->referencesPanel();
    EXPECT_TRUE(untilWithTimers([&] { return references && references->isVisible(); }, 20000)) << "Shift+F12 found no references";
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(key("End") && type(QStringLiteral(" /* typed */")));
    EXPECT_TRUE(untilWithTimers([&] { return definition->document()->text().contains(QStringLiteral("int y) /* typed */")); }, 5000))
        << definition->document()->text().toStdString();

    // A click on the first file's tab brings it back with the keys.
    EditorWorkbench::EditorWorkbenchTabStripView* strip = WindowTesting::focusedEditorGroup(*window)->tabStrip();
    ASSERT_EQ(strip->tabViews().size(), 2);
    ASSERT_TRUE(clickAt(strip->tabViews().front(), QPoint(30, strip->tabViews().front()->height() / 2)));
    ASSERT_TRUE(untilWithTimers([&] { return shows("return make_point"); }));
    ASSERT_TRUE(key("ctrl+End") && type(QStringLiteral("// back")));
    EXPECT_TRUE(untilWithTimers([&] { return shows("}\n// back"); }, 5000)) << text()->document()->text().toStdString();
}

} // namespace
} // namespace Kavrello::Testing
