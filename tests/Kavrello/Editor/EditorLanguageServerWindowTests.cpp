// A C++ project's file opened in a window: its area's own clangd reports the file's errors in the
// editor, the status shows the server connected, and no server is left once the area is gone.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "WindowTestSupport.h"

#include "../../ChildProcessTestSupport.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Testing::processEventsUntil;

// Looks only at descendants of the test process, so a clangd that some other program started is
// not counted. The filter is a case-sensitive substring match: an entry such as "clangd-18" would
// count too.
QStringList servers()
{
    return Testing::descendantPrograms().filter(QStringLiteral("clangd"));
}

TEST(EditorLanguageServerWindow, AnAreasOwnClangdShowsDiagnosticsAndEndsWithTheArea)
{
    if (access("/bin/bash", X_OK) != 0 || QStandardPaths::findExecutable(QStringLiteral("clangd")).isEmpty())
        GTEST_SKIP() << "needs /bin/bash and clangd (scripts/bootstrap installs it)";
    // The later checks expect exactly one server and then none, so a clangd left running by an
    // earlier test in this process would spoil both.
    ASSERT_TRUE(servers().isEmpty());
    WindowTesting::WindowFolders folders;
    const QString project = folders.home.filePath(QStringLiteral("project"));
    ASSERT_TRUE(QDir().mkpath(project));
    QFile marker(project + QStringLiteral("/.clangd"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    QFile source(project + QStringLiteral("/main.cpp"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("int main() {\n  return undefined_value;\n}\n");
    source.close();

    auto application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
    KavrelloMainWindow* window = application->openWindow();
    window->resize(1200, 800);
    window->show();
    KavrelloStore& store = window->rootView().context().store();
    ASSERT_TRUE(processEventsUntil([&] { return store.editorStore().activeAreaID().has_value(); }));
    const QUuid area = *store.editorStore().activeAreaID();
    const QUrl url = QUrl::fromLocalFile(source.fileName());
    store.editorStore().openFileInActiveArea(url, std::nullopt, true);
    auto& editors = static_cast<KavrelloEditorStore&>(store.editorStore());
    EditorWorkbench::EditorWorkbenchStore& workbench = editors.workbench(area);
    // The coordinator is null until the opened file has its editor, so the pointer is taken only
    // after this wait.
    ASSERT_TRUE(processEventsUntil([&] { return workbench.existingCoordinator(url) != nullptr; }));
    EditorUI::EditorCoordinator* editor = workbench.existingCoordinator(url);
    // Line, severity and name must match in a single diagnostic. The long limit leaves clangd time
    // to start and parse.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            return std::any_of(editor->diagnostics().begin(), editor->diagnostics().end(), [](const EditorDomain::EditorDiagnostic& d) {
                return d.line == 2 && d.severity == EditorDomain::EditorDiagnostic::Severity::error && d.message.contains("undefined_value");
            });
        },
        60000));
    EXPECT_TRUE(editor->completionSourceStatus().isConnected);
    EXPECT_EQ(editor->completionSourceStatus().name, QStringLiteral("C++"));
    EXPECT_EQ(servers().size(), 1);

    // The application is still alive here, so the server's end comes from removing the area and
    // not from shutdown. The editor and workbench are not used past this point.
    editors.removeWorkbench(area);
    EXPECT_TRUE(processEventsUntil([] { return servers().isEmpty(); }, 20000)) << servers().join(' ').toStdString();
    application.reset();
}

} // namespace
} // namespace Kavrello
