// The C and C++ language server (the real clangd) behind tolva's editor on an X display, keys and
// clicks sent through the X server: one server at a CMake project's root however many module
// folders its files come from, with the database notice only where the root has none; a server
// killed under the editor says so with Retry, which starts a new one that has the file open; the
// notice leaves the references panel and the completion list in sight, and a jump to a definition
// shows its line near the top, clear of the notice.
#include "../MainWindowFixture.h"
#include "EditorWindowTestSupport.h"

#include "../../ChildProcessTestSupport.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorBottomBar.h"
#include "EditorUI/Views/BasicEditorChip.h"
#include "EditorUI/Views/BasicEditorCompletionPopup.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorReferencesPanel.h"
#include "EditorWorkbench/EditorWorkbenchLanguageServers.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/KavrelloLSPReadinessBanner.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <csignal>

namespace Kavrello::Testing {
namespace {

using EditorWorkbench::KavrelloLSPReadinessBanner;

class EditorLanguageServerEndToEnd : public MainWindowFixture {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("clangd")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            GTEST_SKIP() << "needs clangd and git (scripts/bootstrap installs them)";
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        application.reset();
        EXPECT_TRUE(processEventsUntil([] { return servers().isEmpty(); }, 20000)) << "a server outlived the window";
        MainWindowFixture::TearDown();
    }

    // The clangd processes this test started, by pid (Debian names the program clangd-NN).
    static QList<pid_t> servers()
    {
        QList<pid_t> pids;
        const auto programs = ::Testing::descendantProcesses();
        for (auto it = programs.cbegin(); it != programs.cend(); ++it)
            if (it.value().startsWith(QStringLiteral("clangd")))
                pids.append(it.key());
        return pids;
    }
    // A CMake project under git, as projects are laid out: a CMakeLists.txt at the root and in
    // each module folder; with `database`, the root's compile_commands.json names every source.
    QString cmakeProject(const QString& name, bool database, const QMap<QString, QByteArray>& sources)
    {
        const QString root = QDir::cleanPath(folders->home.filePath(name));
        EXPECT_TRUE(QDir().mkpath(root));
        EXPECT_EQ(QProcess::execute(QStringLiteral("git"), { QStringLiteral("init"), QStringLiteral("-q"), root }), 0);
        writeFile(name + QStringLiteral("/CMakeLists.txt"), "cmake_minimum_required(VERSION 3.20)\nproject(demo CXX)\n");
        QByteArray entries;
        for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
            const QString folder = QFileInfo(it.key()).path();
            EXPECT_TRUE(QDir(root).mkpath(folder));
            writeFile(name + u'/' + folder + QStringLiteral("/CMakeLists.txt"), "add_library(part STATIC)\n");
            writeFile(name + u'/' + it.key(), it.value());
            entries += (entries.isEmpty() ? "" : ",\n") + QByteArray(R"({"directory":")") + root.toUtf8() + R"(","file":")" + it.key().toUtf8()
                + R"(","command":"c++ -std=c++17 -c )" + it.key().toUtf8() + R"("})";
        }
        if (database)
            writeFile(name + QStringLiteral("/compile_commands.json"), "[\n" + entries + "\n]\n");
        return root;
    }
    EditorUI::BasicEditorContent* content() const
    {
        auto* group = WindowTesting::focusedEditorGroup(*window);
        return group && group->editor() ? group->editor()->content() : nullptr;
    }
    KavrelloLSPReadinessBanner* banner() const { return window->findChild<KavrelloLSPReadinessBanner*>(); }
    // Opens the file as the user's command does and waits until its server answered.
    EditorUI::EditorCoordinator* openAttached(const QString& path)
    {
        EditorUI::EditorCoordinator* editor = openInEditor(path, [&] { return content() && content()->isVisible(); });
        EXPECT_TRUE(editor && processEventsUntil([&] { return editor->completionSourceStatus().isConnected; }, 60000))
            << path.toStdString() << " was not attached";
        return editor;
    }
    std::optional<EditorWorkbench::EditorWorkbenchLanguageServerReadiness> readiness(const QString& path) const
    {
        return activeWorkbench().languageServers().readiness(QUrl::fromLocalFile(path));
    }
    bool key(const QString& chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }
    EditorUI::EditorTextView* text() const { return content() ? content()->surface()->textView() : nullptr; }
    // Clicks the text until it has the keys.
    bool clickText() const
    {
        EditorUI::EditorTextView* view = text();
        return view && click(view) && processEventsUntil([&] { return view->hasFocus(); });
    }
    static QRect globalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }
    // The file in a CMake project without a database, open with the notice asking for one.
    EditorUI::EditorCoordinator* openWithNotice(const QByteArray& source)
    {
        const QString root = cmakeProject(QStringLiteral("bare"), false, { { "src/main.cpp", source } });
        EditorUI::EditorCoordinator* editor = openAttached(root + QStringLiteral("/src/main.cpp"));
        return editor && processEventsUntil([&] { return bannerShows(); }) ? editor : nullptr;
    }
    bool bannerShows() const { return banner() && banner()->isVisible() && banner()->currentPresentation().has_value(); }
    QStringList completionLabels(const EditorUI::EditorCoordinator& editor) const
    {
        QStringList labels;
        for (const auto& item : editor.completionState().items())
            labels.append(item.label.trimmed());
        return labels;
    }
};

// Two files from two module folders of a project whose root has its database share one server
// started at the root, and no notice asks for a database; a project without one gets the notice,
// at its root, where Generate would run.
TEST_F(EditorLanguageServerEndToEnd, ClangdStartsOnceAtTheProjectsRoot)
{
    const QString root = cmakeProject(QStringLiteral("app"), true,
        { { "src/Terminal/Screen.cpp", "int screen() { return 1; }\n" }, { "src/Editor/Text.cpp", "int text() { return 2; }\n" } });
    const QString screen = root + QStringLiteral("/src/Terminal/Screen.cpp");
    const QString textFile = root + QStringLiteral("/src/Editor/Text.cpp");
    ASSERT_NE(openAttached(screen), nullptr);
    ASSERT_NE(openAttached(textFile), nullptr);
    for (const QString& path : { screen, textFile }) {
        const auto shown = readiness(path);
        ASSERT_TRUE(shown) << path.toStdString();
        EXPECT_EQ(shown->workspaceRoot, QUrl::fromLocalFile(root)) << path.toStdString();
        EXPECT_TRUE(std::holds_alternative<LSPDomain::ReadinessState::Ready>(shown->state));
    }
    EXPECT_EQ(servers().size(), 1);
    ::Testing::drainPostedEvents();
    EXPECT_FALSE(bannerShows()) << banner()->titleLabel()->text().toStdString();

    const QString bare = cmakeProject(QStringLiteral("bare"), false, { { "lib/Part.cpp", "int part() { return 3; }\n" } });
    const QString part = bare + QStringLiteral("/lib/Part.cpp");
    ASSERT_NE(openAttached(part), nullptr);
    EXPECT_EQ(readiness(part)->workspaceRoot, QUrl::fromLocalFile(bare));
    ASSERT_TRUE(processEventsUntil([&] { return bannerShows(); }));
    EXPECT_EQ(banner()->titleLabel()->text(), QStringLiteral("No compile_commands.json"));
    EXPECT_EQ(banner()->actionButton()->text(), QStringLiteral("Generate"));
    EXPECT_EQ(servers().size(), 2);
}

// clangd killed with SIGKILL under an open file: the notice says it stopped and how, the file's
// server, completions and problems go, and Retry starts a new server that has the file open and
// completes again; another file it served comes back with it.
TEST_F(EditorLanguageServerEndToEnd, AKilledServerSaysItStoppedAndRetryBringsANewOne)
{
    const QString root = cmakeProject(QStringLiteral("app"), true,
        { { "src/main.cpp", "struct Point { int member; };\nint use() { return missing_name; }\n" },
            { "lib/other.cpp", "int other() { return 1; }\n" } });
    const QString path = root + QStringLiteral("/src/main.cpp");
    EditorUI::EditorCoordinator* other = openAttached(root + QStringLiteral("/lib/other.cpp"));
    ASSERT_NE(other, nullptr);
    EditorUI::EditorCoordinator* editor = openAttached(path);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !editor->diagnostics().isEmpty(); }, 60000));
    const QList<pid_t> first = servers();
    ASSERT_EQ(first.size(), 1);

    ASSERT_EQ(kill(first.front(), SIGKILL), 0);
    ASSERT_TRUE(processEventsUntil([&] { return bannerShows(); }, 20000)) << "nothing says the server stopped";
    EXPECT_EQ(banner()->titleLabel()->text(), QStringLiteral("C++ language server is not running: clangd stopped (killed by signal 9, SIGKILL)"));
    EXPECT_EQ(banner()->actionButton()->text(), QStringLiteral("Retry"));
    EXPECT_FALSE(editor->completionSourceStatus().isConnected);
    EXPECT_TRUE(editor->diagnostics().isEmpty()) << "the dead server's problems are still shown";
    EXPECT_TRUE(processEventsUntil([&] { return content()->bottomBar()->completionChip()->shownText() == QStringLiteral("LSP disconnected"); }))
        << content()->bottomBar()->completionChip()->shownText().toStdString();
    EXPECT_FALSE(activeWorkbench().languageServers().languageServerDocumentSession().isOpen(QUrl::fromLocalFile(path)));
    EXPECT_FALSE(other->completionSourceStatus().isConnected) << "the other file still shows the dead server";

    ASSERT_TRUE(click(banner()->actionButton()));
    ASSERT_TRUE(processEventsUntil([&] { return editor->completionSourceStatus().isConnected; }, 60000)) << "Retry brought no server";
    const QList<pid_t> second = servers();
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second.front(), first.front());
    EXPECT_TRUE(activeWorkbench().languageServers().languageServerDocumentSession().isOpen(QUrl::fromLocalFile(path)));
    EXPECT_FALSE(bannerShows());
    EXPECT_TRUE(processEventsUntil([&] { return !editor->diagnostics().isEmpty(); }, 60000)) << "the new server did not see the file";
    EXPECT_TRUE(processEventsUntil([&] { return other->completionSourceStatus().isConnected; }, 60000)) << "the other file stayed without its server";
    EXPECT_EQ(servers().size(), 1);

    // Completion works again, on what is typed now.
    ASSERT_TRUE(clickText());
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(type(QStringLiteral("int more(Point q) { return q.")));
    // The editor closes the brackets as they are typed.
    ASSERT_TRUE(processEventsUntil([&] { return editor->text().contains(QStringLiteral("{ return q.")); })) << editor->text().toStdString();
    ASSERT_TRUE(key(QStringLiteral("ctrl+space")));
    EXPECT_TRUE(processEventsUntil([&] { return completionLabels(*editor).contains(QStringLiteral("member")); }, 30000))
        << completionLabels(*editor).join(' ').toStdString();
}

// With the database notice showing, the references panel and the completion list stay in sight:
// the notice sits above the panel, and gives way to the list.
TEST_F(EditorLanguageServerEndToEnd, TheNoticeCoversNeitherTheReferencesPanelNorTheCompletionList)
{
    QByteArray source = "struct Point { int member; };\nint helper() { return 1; }\n";
    for (int i = 0; i < 80; ++i)
        source += "int use" + QByteArray::number(i) + "() { return helper(); }\n";
    EditorUI::EditorCoordinator* editor = openWithNotice(source);
    ASSERT_NE(editor, nullptr);

    ASSERT_TRUE(clickText());
    const qint64 helper = editor->text().indexOf(QStringLiteral("helper"));
    editor->select(helper + 2, 0);
    ASSERT_TRUE(key(QStringLiteral("shift+F12")));
    EditorUI::BasicEditorReferencesPanel* panel = content()->referencesPanel();
    ASSERT_TRUE(processEventsUntil([&] { return panel->isVisible() && !panel->rows().isEmpty(); }, 30000));
    ASSERT_TRUE(processEventsUntil([&] { return bannerShows(); }));
    EXPECT_FALSE(globalRect(banner()).intersects(globalRect(panel))) << "the notice lies over the references panel";
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(processEventsUntil([&] { return !panel->isVisible() && text()->hasFocus(); }));

    // At the end of the text, in sight above the notice: the list opens where the notice is, or
    // above the caret when the text has no room for it below.
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(type(QStringLiteral("int more(Point q) { return q.")));
    ASSERT_TRUE(key(QStringLiteral("ctrl+space")));
    EditorUI::BasicEditorCompletionPopup* list = content()->completionPopup();
    ASSERT_TRUE(processEventsUntil([&] { return list->isVisible() && completionLabels(*editor).contains(QStringLiteral("member")); }, 30000));
    ::Testing::drainPostedEvents();
    EXPECT_TRUE(!banner()->isVisible() || !globalRect(banner()).intersects(globalRect(list))) << "the notice lies over the completion list";
    EXPECT_TRUE(globalRect(text()->viewport()).contains(globalRect(list))) << "the list runs out of the text";
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(processEventsUntil([&] { return !list->isVisible() && bannerShows(); })) << "the notice did not come back";
}

// Go to Definition of a function defined far below shows its line near the top of the editor,
// two lines under the top edge, clear of the notice at the bottom.
TEST_F(EditorLanguageServerEndToEnd, GoToDefinitionShowsTheLineNearTheTopClearOfTheNotice)
{
    QByteArray source = "int far_away();\nint start() { return far_away(); }\n";
    for (int i = 0; i < 150; ++i)
        source += "int filler" + QByteArray::number(i) + "() { return " + QByteArray::number(i) + "; }\n";
    source += "int far_away() { return 42; }\n";
    for (int i = 0; i < 100; ++i)
        source += "int tail" + QByteArray::number(i) + "() { return 0; }\n";
    EditorUI::EditorCoordinator* editor = openWithNotice(source);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(clickText());
    editor->select(editor->text().indexOf(QStringLiteral("far_away();")) + 2, 0);
    ASSERT_TRUE(key(QStringLiteral("F12")));
    EditorUI::EditorTextView* view = text();
    ASSERT_TRUE(processEventsUntil([&] { return editor->selectionRange().start.line == 153; }, 30000)) << editor->selectionRange().start.line;
    const double lineHeight = view->linesLayout().lineHeight;
    const QRectF caret = view->caretRect(view->selectionModel().head);
    EXPECT_TRUE(processEventsUntil([&] { return std::abs(view->scrollOffset().y() - (caret.top() - 2 * lineHeight)) < 1; }))
        << "the line is " << (caret.top() - view->scrollOffset().y()) / lineHeight << " lines below the top";
    const QRect line(view->viewport()->mapToGlobal(QPoint(0, int(caret.top() - view->scrollOffset().y()))), QSize(view->viewport()->width(), int(lineHeight)));
    EXPECT_FALSE(bannerShows() && globalRect(banner()).intersects(line));
}

} // namespace
} // namespace Kavrello::Testing
