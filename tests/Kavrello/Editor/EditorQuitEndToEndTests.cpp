// Unsaved editor text at a quit, in real windows on an X display (Xvfb, started by the test):
// what three areas of two windows hold is on disk once the user quit, a tab comes back after a
// restart with the text written at the quit, and text that could not be written at a SIGTERM is
// offered at the next start, kept outside the project until the file holds it.
#include "../MainWindowFixture.h"
#include "UnwritableFile.h"

#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorWorkbench/EditorKeptAsideCopies.h"
#include "EditorWorkbench/EditorWorkbenchFileSaver.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorGroupBanner.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace Kavrello::Testing {
namespace {

using ::Testing::processEventsUntil;

class EditorQuit : public DisplayFixture {
protected:
    KavrelloMainWindow* openWindow(QPoint at)
    {
        KavrelloMainWindow* window = application->openWindow();
        window->move(at);
        window->resize(900, 640);
        window->show();
        EXPECT_TRUE(processEventsUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 20000));
        return window;
    }
    static KavrelloEditorStore& editors(KavrelloMainWindow* window)
    {
        return static_cast<KavrelloEditorStore&>(window->rootView().context().store().editorStore());
    }
    // A start with the file open in an editor, "more\n" added after its first line, unsaved.
    EditorWorkbench::EditorWorkbenchStore& startWithAnEditedFile(const QUrl& url)
    {
        application = std::make_unique<KavrelloApplication>(folders->applicationOptions());
        KavrelloMainWindow* before = openWindow({ 10, 10 });
        KavrelloStore& store = before->rootView().context().store();
        EXPECT_TRUE(processEventsUntil([&] { return store.editorStore().activeAreaID().has_value(); }));
        store.editorStore().openFileInActiveArea(url, std::nullopt, true);
        EditorWorkbench::EditorWorkbenchStore& workbench = editors(before).workbench(*store.editorStore().activeAreaID());
        EXPECT_TRUE(processEventsUntil([&] { return workbench.isLoaded(url); }));
        workbench.existingCoordinator(url)->applyEdit({ 6, 0 }, QStringLiteral("more\n"), EditorDomain::EditorSelection(11, 0));
        return workbench;
    }
    // The one of the window's widgets of that type (and name) on screen; null while none is.
    template <typename T>
    static T* shown(const QWidget* window, const QString& name = QString())
    {
        const auto found = window->findChildren<T*>(name);
        const auto each = std::find_if(found.cbegin(), found.cend(), [](T* widget) { return widget->isVisible(); });
        return each == found.cend() ? nullptr : *each;
    }
    // Ctrl+S through the X server in the editor on screen, clicked into first.
    void saveFromTheEditor(const KavrelloMainWindow* window) const
    {
        auto* text = shown<EditorUI::EditorTextView>(window);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(click(text));
        ASSERT_TRUE(processEventsUntil([&] { return text->hasFocus(); }));
        ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+s") }));
    }
    // A new start on the sessions the last one left.
    KavrelloMainWindow* restart()
    {
        application.reset();
        // The process that held the sessions has ended.
        QFile::remove(folders->sessionFolder.filePath(QStringLiteral("session.lock")));
        folders->sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { folders->sessionFolder.path(), false });
        KavrelloApplication::Options options = folders->applicationOptions();
        options.arguments = QStringList { QStringLiteral("--uitest-session-restoration") };
        application = std::make_unique<KavrelloApplication>(std::move(options));
        return openWindow({ 10, 10 });
    }
};

// Autosave is off, as it is by default: nothing is written until the quit, and then all of it.
TEST_F(EditorQuit, UnsavedTextOfEveryAreaOfEveryWindowIsOnDiskAfterTheQuit)
{
    application = std::make_unique<KavrelloApplication>(folders->applicationOptions());
    KavrelloMainWindow* first = openWindow({ 10, 10 });
    KavrelloMainWindow* second = openWindow({ 340, 360 });
    first->rootView().context().store().createWorkspaceArea();

    QStringList paths;
    QList<QByteArray> expected;
    int index = 0;
    for (KavrelloMainWindow* window : { first, second }) {
        KavrelloStore& store = window->rootView().context().store();
        QList<QUuid> areas;
        for (const auto& area : store.workspaceStore().workspaceAreas())
            areas << area.id;
        for (const QUuid& id : areas) {
            SCOPED_TRACE(index);
            store.activateWorkspaceArea(id);
            ASSERT_TRUE(processEventsUntil([&] { return store.editorStore().activeAreaID() == std::optional(id); }));
            const QString path = writeFile(QStringLiteral("file%1.txt").arg(index), "saved\n");
            const QUrl url = QUrl::fromLocalFile(path);
            store.editorStore().openFileInActiveArea(url, std::nullopt, true);
            EditorWorkbench::EditorWorkbenchStore& workbench = editors(window).workbench(id);
            ASSERT_TRUE(processEventsUntil([&] { return workbench.isLoaded(url); }));
            // The tab's editor is on screen in its window.
            ASSERT_TRUE(processEventsUntil([&] {
                const auto views = window->findChildren<EditorUI::EditorTextView*>();
                return std::any_of(views.cbegin(), views.cend(), [](const EditorUI::EditorTextView* view) { return view->isVisible(); });
            }));
            const QString typed = QStringLiteral("unsaved %1\n").arg(index);
            workbench.existingCoordinator(url)->applyEdit({ 6, 0 }, typed, EditorDomain::EditorSelection(6 + typed.size(), 0));
            ASSERT_TRUE(workbench.activeTab()->isDirtySnapshot);
            paths << path;
            expected << "saved\n" + typed.toUtf8();
            ++index;
        }
    }
    ASSERT_EQ(paths.size(), 3);
    for (const QString& path : paths)
        EXPECT_EQ(readFile(path), QByteArray("saved\n")) << "written before the quit: " << path.toStdString();

    quitAsTheUserDoes();
    for (qsizetype each = 0; each < paths.size(); ++each)
        EXPECT_EQ(readFile(paths[each]), expected[each]) << paths[each].toStdString();
}

// A file tab with unsaved text comes back after the application quit and started again, clean,
// with the text that was written at the quit.
TEST_F(EditorQuit, TabsComeBackAfterARestart)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    const QUrl url = QUrl::fromLocalFile(path);
    ASSERT_TRUE(startWithAnEditedFile(url).hasPendingText(url));
    quitAsTheUserDoes();
    KavrelloMainWindow* after = restart();
    EditorWorkbench::EditorWorkbenchStore* restored = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        const auto area = after->rootView().context().store().editorStore().activeAreaID();
        restored = area ? editors(after).existingWorkbench(*area) : nullptr;
        return restored && restored->activeTab();
    }));
    EXPECT_EQ(restored->activeTab()->bufferID, url);
    EXPECT_FALSE(restored->activeTab()->isDirtySnapshot);
    restored->coordinator(*restored->activeTab());
    ASSERT_TRUE(processEventsUntil([&] { return restored->isLoaded(url); }));
    EXPECT_EQ(restored->existingCoordinator(url)->text(), QStringLiteral("saved\nmore\n"));
}

// A file that cannot be written, edited, then SIGTERM: the text is kept in a copy in the data
// folder, never in the project. The next start shows the file with a banner that offers the copy;
// Restore puts the text back into the editor as unsaved edits, and once Ctrl+S wrote it into the
// file the copy goes.
TEST_F(EditorQuit, TextKeptAsideAtASigtermIsOfferedAtTheNextStart)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    const QUrl url = QUrl::fromLocalFile(path);
    const QString copy = EditorWorkbench::EditorWorkbenchFileSaver::unsavedEditsFolder() + QStringLiteral("/notes.txt.unsaved");
    ASSERT_TRUE(startWithAnEditedFile(url).hasPendingText(url));
    auto locked = std::make_optional<::Testing::UnwritableFile>(path);
    if (locked->error == 0)
        GTEST_SKIP() << "the file cannot be made unwritable here (neither chattr +i nor a read-only folder)";

    application->installSignalHandlers();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting() && QFileInfo::exists(copy); }, 20000));
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(readFile(path), "saved\n");
    EXPECT_EQ(readFile(copy), "saved\nmore\n");
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({ QStringLiteral("*.unsaved*") }, QDir::Files), QStringList())
        << "nothing is kept in the project's folder";

    KavrelloMainWindow* after = restart();
    EditorWorkbench::EditorGroupBanner* banner = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        return (banner = shown<EditorWorkbench::EditorGroupBanner>(after, QStringLiteral("editor.keptAsideBanner"))) != nullptr;
    }));
    EXPECT_EQ(banner->message(), QStringLiteral("\u201Cnotes.txt\u201D could not be written before: your text was kept in %1.").arg(copy));
    QStringList buttons;
    QPushButton* restore = nullptr;
    for (QPushButton* button : banner->findChildren<QPushButton*>()) {
        buttons << button->text();
        if (button->text() == QStringLiteral("Restore"))
            restore = button;
    }
    EXPECT_EQ(buttons, (QStringList { QStringLiteral("Dismiss"), QStringLiteral("Open Copy"), QStringLiteral("Restore") }));
    const auto area = after->rootView().context().store().editorStore().activeAreaID();
    ASSERT_TRUE(area.has_value());
    EditorWorkbench::EditorWorkbenchStore& restored = editors(after).workbench(*area);
    EXPECT_EQ(restored.existingCoordinator(url)->text(), QStringLiteral("saved\n"));

    ASSERT_NE(restore, nullptr);
    ASSERT_TRUE(click(restore));
    ASSERT_TRUE(processEventsUntil([&] { return restored.existingCoordinator(url)->text() == QStringLiteral("saved\nmore\n"); }));
    EXPECT_TRUE(restored.activeTab()->isDirtySnapshot);
    EXPECT_TRUE(processEventsUntil([&] { return !banner->isVisible(); }));
    EXPECT_TRUE(EditorWorkbench::EditorKeptAsideCopies::all().isEmpty()) << "answered: not offered again";
    EXPECT_EQ(readFile(copy), "saved\nmore\n") << "kept until its text is on disk";

    // Saved: the text is in the file, and the copy goes.
    locked.reset();
    ASSERT_NO_FATAL_FAILURE(saveFromTheEditor(after));
    ASSERT_TRUE(processEventsUntil([&] { return readFile(path) == "saved\nmore\n"; })) << readFile(path).toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(copy); })) << "its text is on disk";
}

// Text typed into a file and never saved, then kill -9 of tolva: the session kept only that the
// tab was dirty, and the text was gone. Now the text is kept aside once the edits rest, and the
// next start offers it as after a refused write; Restore puts it back, and once Ctrl+S wrote it
// into the file the copy goes.
TEST_F(EditorQuit, TextTypedBeforeAKillIsOfferedAtTheNextStart)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    const QString copy = EditorWorkbench::EditorWorkbenchFileSaver::unsavedEditsFolder() + QStringLiteral("/notes.txt.unsaved");
    // tolva itself, as a user starts it, in the fixture's folders: the first-run tour done.
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkpath(folders->config.filePath(QStringLiteral("tolva"))));
    {
        QFile settings(folders->config.filePath(QStringLiteral("tolva/settings.json")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject { { QStringLiteral("tolva.onboarding.completed.v1"), true } }).toJson());
    }
    // Its shell says when its prompt is up: the window is ready for keys.
    {
        QFile bashrc(folders->home.filePath(QStringLiteral(".bashrc")));
        ASSERT_TRUE(bashrc.open(QIODevice::WriteOnly));
        bashrc.write("PS1='$(echo >> \"$HOME/prompts\")$ '\n");
    }
    QProcessEnvironment environment;
    const std::pair<const char*, QString> variables[] = { { "PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin") },
        { "LANG", QStringLiteral("C.UTF-8") }, { "SHELL", QStringLiteral("/bin/bash") }, { "DISPLAY", QString::fromStdString(display->name()) },
        { "QT_QPA_PLATFORM", QStringLiteral("xcb") }, { "HOME", folders->home.path() }, { "XDG_CONFIG_HOME", folders->config.path() },
        { "XDG_DATA_HOME", folders->data.path() }, { "XDG_STATE_HOME", folders->state.path() }, { "XDG_RUNTIME_DIR", runtime.path() } };
    for (const auto& [name, value] : variables)
        environment.insert(QString::fromLatin1(name), value);
    QProcess tolva;
    tolva.setProcessEnvironment(environment);
    tolva.setWorkingDirectory(folders->home.path());
    tolva.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tolva.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    tolva.start(QStringLiteral(TOLVA_EXECUTABLE), {});
    QString id;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto found = Kavrello::Testing::runTool(xdotool,
                { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(tolva.processId()) }, processEventsUntil);
            id = found ? found->split(u'\n', Qt::SkipEmptyParts).value(0) : QString();
            return !id.isEmpty();
        },
        30000));
    const auto keys = [&](const QStringList& arguments) {
        return tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id }) && tool(arguments);
    };
    ASSERT_TRUE(processEventsUntil([&] { return QFileInfo::exists(folders->home.filePath(QStringLiteral("prompts"))); }, 60000))
        << "the window's shell never drew its prompt";

    // The file opened from the palette (its window says so in its session a moment later), then
    // typed into. Under load the palette may still be looking when Return comes: Return is
    // pressed again until the file is open.
    const QString sessions = folders->data.filePath(QStringLiteral("tolva/SessionSnapshots"));
    const auto sessionNamesTheFile = [&] {
        for (const QString& name : QDir(sessions).entryList({ QStringLiteral("window-*.json") }, QDir::Files)) {
            QFile file(QDir(sessions).filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("notes.txt"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(keys({ QStringLiteral("key"), QStringLiteral("ctrl+shift+p") }));
    ASSERT_TRUE(keys({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("notes.txt") }));
    for (int attempt = 0; attempt < 6 && !sessionNamesTheFile(); ++attempt) {
        ASSERT_TRUE(keys({ QStringLiteral("key"), QStringLiteral("Return") }));
        processEventsUntil(sessionNamesTheFile, 10000);
    }
    ASSERT_TRUE(sessionNamesTheFile()) << "the palette did not open the file";
    // The keys may come before the editor takes them: typed again until kept aside, once the
    // edits rested.
    const auto kept = [&] { return readFile(copy).startsWith("saved\n") && readFile(copy).endsWith("mine"); };
    for (int attempt = 0; attempt < 4 && !kept(); ++attempt) {
        ASSERT_TRUE(keys({ QStringLiteral("key"), QStringLiteral("ctrl+End") }));
        ASSERT_TRUE(keys({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("mine") }));
        processEventsUntil(kept, 15000);
    }
    ASSERT_TRUE(kept()) << "the typed text was never kept aside: " << readFile(copy).toStdString();
    const QByteArray typed = readFile(copy);
    tolva.kill();
    ASSERT_TRUE(tolva.waitForFinished(10000));
    EXPECT_EQ(readFile(path), "saved\n");

    // The next start offers it.
    application = std::make_unique<KavrelloApplication>(folders->applicationOptions());
    KavrelloMainWindow* after = openWindow({ 10, 10 });
    EditorWorkbench::EditorGroupBanner* banner = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        return (banner = shown<EditorWorkbench::EditorGroupBanner>(after, QStringLiteral("editor.keptAsideBanner"))) != nullptr;
    }, 20000));
    EXPECT_EQ(banner->message(), QStringLiteral("\u201Cnotes.txt\u201D had unsaved edits when Tolva last stopped: your text was kept in %1.").arg(copy));
    const QString typedText = QString::fromUtf8(typed);
    auto* restore = banner->findChild<QPushButton*>(QStringLiteral("editor.keptAsideBanner.restore"));
    ASSERT_NE(restore, nullptr);
    ASSERT_TRUE(click(restore));
    const auto area = after->rootView().context().store().editorStore().activeAreaID();
    ASSERT_TRUE(area.has_value());
    EditorWorkbench::EditorWorkbenchStore& restored = editors(after).workbench(*area);
    const QUrl url = QUrl::fromLocalFile(path);
    ASSERT_TRUE(processEventsUntil([&] { return restored.existingCoordinator(url) && restored.existingCoordinator(url)->text() == typedText; }));

    ASSERT_NO_FATAL_FAILURE(saveFromTheEditor(after));
    ASSERT_TRUE(processEventsUntil([&] { return readFile(path) == typed; }));
    EXPECT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(copy); })) << "its text is on disk";
}

} // namespace
} // namespace Kavrello::Testing
