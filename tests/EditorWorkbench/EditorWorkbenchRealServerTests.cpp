// The workbench against the real servers scripts/bootstrap installs (clangd from Debian,
// typescript-language-server from the locked npm packages in the build tree), each found, probed
// and started the way the application does it.
#include "ChildProcessTestSupport.h"
#include "EditorWorkbenchTestSupport.h"

#include "EditorWorkbench/EditorWorkbenchLanguageServers.h"

#include "LSPInfrastructure/LanguageServerManager.h"

#include <QStandardPaths>


using namespace EditorWorkbench;
using namespace EditorWorkbench::Testing;
using EditorDomain::EditorDiagnostic;

namespace {

// Drives a workbench through diagnostics, completion and go to definition with clangd and
// typescript-language-server running as child processes. Each test writes a small project to the
// temporary folder, opens its main file with openAttached, and then polls with processEventsUntil,
// since answers arrive while events are handled. Later steps build on the text left by earlier
// edits, so their order matters. A test whose server is not installed skips itself.
QString lspServersNodeModules()
{
    // The macro has to expand to a string literal, because it is joined to the rest of the path at
    // compile time.
    const QString folder = QStringLiteral(TOLVA_BUILD_TREE "/lsp-servers/node_modules");
    return QFileInfo(folder + "/.bin/typescript-language-server").isExecutable() ? folder : QString();
}

class RealServerWorkbench : public WorkbenchFixture {
protected:
    void SetUp() override
    {
        // The base SetUp builds the store from this member, so it is filled first; set afterwards,
        // the store would keep the default, which attaches no file to a server.
        languageServers = EditorWorkbenchLanguageServerServices::standard();
        WorkbenchFixture::SetUp();
    }
    void TearDown() override
    {
        store->closeWorkbench();
        // The servers have to end after closeWorkbench alone, while the store still exists and
        // events are handled. On a timeout the message lists the programs still running.
        EXPECT_TRUE(processEventsUntil([] { return ::Testing::descendantPrograms().isEmpty(); }, 20000)) << ::Testing::descendantPrograms().join(' ').toStdString();
        WorkbenchFixture::TearDown();
    }
    // Opens the file and waits until its server answered and its providers are in.
    EditorUI::EditorCoordinator* openAttached(const QString& path)
    {
        EditorUI::EditorCoordinator* editor = open(path);
        // Attaching can also end without a connection, hence the separate check below. Its message
        // is empty unless SetUpFeedback ran before the file was opened.
        EXPECT_TRUE(processEventsUntil([&] { return !store->languageServers().isAttaching(QUrl::fromLocalFile(path)); }, 60000));
        EXPECT_TRUE(editor->completionSourceStatus().isConnected) << feedback.join('\n').toStdString();
        return editor;
    }
    // Lines count from 1, and only errors match, so a warning with the same text does not.
    static bool hasDiagnosticOn(const EditorUI::EditorCoordinator& editor, qint64 line, const QString& text)
    {
        return std::any_of(editor.diagnostics().begin(), editor.diagnostics().end(),
            [&](const EditorDiagnostic& d) { return d.line == line && d.message.contains(text) && d.severity == EditorDiagnostic::Severity::error; });
    }
    // Changes the first occurrence only and leaves the caret behind the new text. A missing text
    // fails the test but returns only from this helper, so the caller goes on.
    static void replace(EditorUI::EditorCoordinator& editor, const QString& from, const QString& to)
    {
        const qint64 at = editor.text().indexOf(from);
        ASSERT_GE(at, 0);
        editor.applyEdit({ at, from.size() }, to, EditorDomain::EditorSelection(at + to.size(), 0));
    }
    static QStringList completionLabels(EditorUI::EditorCoordinator& editor, qint64 offset)
    {
        editor.requestCompletion(offset, EditorEngine::CompletionTriggerKind::invoked, std::nullopt);
        // The result of the wait is not checked: if no completion turns up, the caller's check for
        // a label fails instead.
        processEventsUntil([&] { return editor.completionState().isActive(); }, 30000);
        QStringList labels;
        for (const auto& item : editor.completionState().items())
            labels.append(item.label.trimmed());
        return labels;
    }
    bool hasTab(const QString& path) const
    {
        for (const auto& group : store->windowState().groups)
            for (const auto& tab : group.tabs)
                if (tab.bufferID == QUrl::fromLocalFile(path))
                    return true;
        return false;
    }
    // Sets a handler on the current store, so it has to run after SetUp, and again if makeStore
    // replaces the store.
    void SetUpFeedback()
    {
        store->feedbackHandler = [this](const QString& text) { feedback.append(text); };
    }

    QStringList feedback;
};

} // namespace

TEST_F(RealServerWorkbench, ClangdDiagnosesCompletesAndFindsDefinitionsInOtherFiles)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clangd")).isEmpty())
        GTEST_SKIP() << "clangd is not installed (scripts/bootstrap installs it)";
    SetUpFeedback();
    write(".clangd", "");
    const QString header = write("other.h", "int helper(int value);\n");
    const QString path = write("main.cpp",
        "#include \"other.h\"\n"
        "struct Point { int member; };\n"
        "int use(Point p) { return helper(missing_name); }\n");
    EditorUI::EditorCoordinator* editor = openAttached(path);
    ASSERT_TRUE(processEventsUntil([&] { return hasDiagnosticOn(*editor, 3, "missing_name"); }, 30000));

    // An edit that mends it and adds another error: the server's fresh list follows the text.
    replace(*editor, "missing_name", "p.member");
    type(*editor, "int broken = undeclared_thing;\n");
    // Both conditions are awaited together because the old list stays visible until the server's
    // next one arrives.
    ASSERT_TRUE(processEventsUntil([&] { return hasDiagnosticOn(*editor, 4, "undeclared_thing") && !hasDiagnosticOn(*editor, 3, "missing_name"); }, 30000));

    // Completion after a member access offers the struct's member, edits included.
    type(*editor, "int more(Point q) { return q.");
    EXPECT_TRUE(completionLabels(*editor, editor->buffer().utf16Length()).contains("member"));

    // Go to definition of a function declared in the header opens the header's tab.
    editor->requestDefinition(editor->text().indexOf("helper") + 2);
    // The first "helper" in main.cpp is the call inside use; two characters further is still
    // within the name.
    EXPECT_TRUE(processEventsUntil([&] { return hasTab(header); }, 30000));
    EXPECT_FALSE(::Testing::descendantPrograms().filter("clangd").isEmpty());

    // At the last tab of the file the server is told it closed.
    const QUrl url = QUrl::fromLocalFile(path);
    // Without this, the check for a closed document at the end could pass for one that was never
    // open.
    ASSERT_TRUE(store->languageServers().languageServerDocumentSession().isOpen(url));
    // A copy, since closeTab changes the store's groups while the loops walk over them.
    const auto groups = store->windowState().groups;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        for (const auto& tab : group->tabs)
            if (tab.bufferID == url)
                store->closeTab(tab.id, group.key());
    // Its unsaved text goes to disk first.
    ASSERT_TRUE(processEventsUntil([&] { return !store->isOpenInAnyTab(url); }));
    // Not awaited: by the time the last tab is gone, the session must already have let go of the
    // document.
    EXPECT_FALSE(store->languageServers().languageServerDocumentSession().isOpen(url));
    EXPECT_FALSE(store->languageServers().attachedWorkspaceRoot(url));
}

TEST_F(RealServerWorkbench, TypeScriptDiagnosesCompletesAndFindsDefinitionsInOtherFiles)
{
    const QString modules = lspServersNodeModules();
    if (modules.isEmpty())
        GTEST_SKIP() << "typescript-language-server is not installed (scripts/bootstrap installs it)";
    SetUpFeedback();
    // The project's own node_modules, as npm would leave it: the server and TypeScript are found there.
    write("package.json", "{ \"name\": \"demo\", \"private\": true }\n");
    write("tsconfig.json", "{ \"compilerOptions\": { \"strict\": true } }\n");
    // Made before main.ts is opened, because opening starts the attaching.
    ASSERT_TRUE(QFile::link(modules, folder.filePath("node_modules")));
    const QString library = write("lib.ts", "export interface Point { member: number }\nexport function helper(value: number): number { return value; }\n");
    const QString path = write("main.ts",
        "import { helper, Point } from \"./lib\";\n"
        "const wrong: number = \"text\";\n"
        "export function use(p: Point) { return helper(p.member); }\n");
    EditorUI::EditorCoordinator* editor = openAttached(path);
    ASSERT_TRUE(processEventsUntil([&] { return hasDiagnosticOn(*editor, 2, "not assignable"); }, 60000));

    replace(*editor, "\"text\"", "1");
    // Waiting for an absence proves something only because the error was seen just before.
    ASSERT_TRUE(processEventsUntil([&] { return !hasDiagnosticOn(*editor, 2, "not assignable"); }, 30000));

    type(*editor, "export function more(q: Point) { return q.");
    EXPECT_TRUE(completionLabels(*editor, editor->buffer().utf16Length()).contains("member"));

    editor->requestDefinition(editor->text().indexOf("helper(p") + 2);
    EXPECT_TRUE(processEventsUntil([&] { return hasTab(library); }, 30000));
}
