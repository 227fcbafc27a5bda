#pragma once

// tolva's main window on a real X display (Xvfb, started by the fixture), with xdotool to type
// and click through the X server as a user would.
#include "Common/DrainedAtExit.h"
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Settings/SettingsStore.h"
// Before the display's helpers: both name a Testing namespace.
#include "Window/WindowTestSupport.h"
#include "DisplayApplication.h"
#include "EnvironmentChanges.h"
#include "GitTestSupport/GitTestRepository.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QVariantAnimation>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Kavrello::Testing {

using ::Testing::processEventsUntil;

inline std::string rowText(const Marrowick::Terminal& terminal, std::int64_t row)
{
    const Marrowick::BufferLine* line = terminal.line(row);
    if (line == nullptr)
        return {};
    return line->text(true, 0, -1, true, [&terminal](const Marrowick::CharData& cell) {
        return cell.code == 0 ? std::string(" ") : terminal.stringForCharacterCode(cell.code);
    });
}

inline bool anyRow(const Marrowick::Terminal& terminal, const std::function<bool(const std::string&)>& test)
{
    for (std::int64_t row = 0; row < terminal.rows(); ++row) {
        if (test(rowText(terminal, row)))
            return true;
    }
    return false;
}

// An X display of its own with Qt on it and the application's folders; the application is made
// by the test or a fixture built on this one.
class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/bootstrap installs both)";
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        display = std::make_unique<VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        qtApplication = widgetsApplicationOn(*display);
        folders = std::make_unique<WindowTesting::WindowFolders>();
    }
    void TearDown() override
    {
        application.reset();
        // What the application left to write (on its pools, or in stores that go with the Qt
        // application) lands in its folders, not in folders made again after they were removed.
        Common::finishDrainedWork();
        settleAnimationTimer();
        qtApplication.reset();
        restoreEnvironment();
        folders.reset();
    }
    // Changes the process's environment while an application may run; the first value a name had
    // comes back once the application is gone.
    void setEnvironment(const char* name, const QByteArray& value) const { environmentChanges.set(name, value); }
    void restoreEnvironment() { environmentChanges.restore(); }
    // Git in the window's shells runs as in the repository: its identity, none of this machine's
    // settings.
    void useGitIdentityOf(const GitTestSupport::GitTestRepository& repository) const
    {
        for (const char* name : { "GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL", "GIT_CONFIG_NOSYSTEM", "GIT_CONFIG_GLOBAL" })
            setEnvironment(name, repository.environment().value(QString::fromLatin1(name)).toUtf8());
    }
    // Qt stops its animation timer only at a tick after the last animation ended; an application
    // that goes before that leaves the timer running for an event loop that is gone, and no later
    // application in the process animates again (a palette there never finishes fading). The
    // windows' animations went with the windows: one short animation run to its end gives the
    // timer that tick.
    void settleAnimationTimer() const
    {
        if (!qtApplication)
            return;
        QVariantAnimation tick;
        tick.setDuration(1);
        tick.setStartValue(0.0);
        tick.setEndValue(1.0);
        bool ended = false;
        QObject::connect(&tick, &QVariantAnimation::finished, [&ended] { ended = true; });
        tick.start();
        // When an earlier application already left the timer stalled, the tick never comes.
        processEventsUntil([&] { return ended; }, 250);
        QCoreApplication::processEvents();
    }

    bool tool(const QStringList& arguments) const { return Kavrello::Testing::runTool(xdotool, arguments, processEventsUntil).has_value(); }
    // A file in the test's home, and a file's bytes.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folders->home.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool click(const QWidget* widget) const
    {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        return tool({ QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()) })
            && tool({ QStringLiteral("click"), QStringLiteral("1") });
    }
    // Press, release, press, release at a point of the screen, as a user's double click.
    bool doubleClick(QPoint global) const
    {
        return tool({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) })
            && tool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
                QStringLiteral("1") });
    }
    // The user's quit: asked for, and confirmed through the X server when the question comes up.
    void quitAsTheUserDoes()
    {
        application->requestQuit();
        if (QMessageBox* question = application->quitConfirmation()) {
            ASSERT_TRUE(processEventsUntil([&] { return question->windowHandle() && question->windowHandle()->isExposed(); }, 20000));
            auto* quit = question->findChild<QAbstractButton*>(QStringLiteral("kavrello.quitConfirm.quit"));
            ASSERT_NE(quit, nullptr);
            ASSERT_TRUE(click(quit));
        }
        ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting() && !application->quitConfirmation(); }, 20000));
    }

    QString xvfb;
    QString xdotool;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<QApplication> qtApplication;
    std::unique_ptr<WindowTesting::WindowFolders> folders;
    std::unique_ptr<KavrelloApplication> application;
    mutable WindowTesting::EnvironmentChanges environmentChanges;
};

class MainWindowFixture : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepareFolders();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepareSettings(Settings::SettingsStore::standard());
        KavrelloApplication::Options options = folders->applicationOptions();
        prepareOptions(options);
        application = std::make_unique<KavrelloApplication>(std::move(options));
        window = application->openWindow();
        window->move(20, 20);
        window->resize(1200, 760);
        window->activateWindow();
        ASSERT_TRUE(processEventsUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 20000));
    }
    // Files the application finds at its start (its settings and sessions among them), written
    // before anything reads them.
    virtual void prepareFolders() { }
    // Settings the application finds at its start, written before it is made.
    virtual void prepareSettings(Settings::SettingsStore&) { }
    // The application's options (its shell, say), changed before it is made.
    virtual void prepareOptions(KavrelloApplication::Options&) { }

    KavrelloStore& store() const { return window->rootView().context().store(); }
    // The active area's editor (made when it has none yet).
    EditorWorkbench::EditorWorkbenchStore& activeWorkbench() const
    {
        return static_cast<KavrelloEditorStore&>(store().editorStore()).workbench(*store().editorStore().activeAreaID());
    }
    // Opens the file in the active area as the user's command does and waits until its text is in
    // and `shown` holds; its editor's model.
    EditorUI::EditorCoordinator* openInEditor(const QString& path, const std::function<bool()>& shown)
    {
        const QUrl url = QUrl::fromLocalFile(path);
        EXPECT_TRUE(processEventsUntil([&] { return store().editorStore().activeAreaID().has_value(); }));
        store().editorStore().openFileInActiveArea(url, std::nullopt, true);
        EXPECT_TRUE(processEventsUntil([&] { return activeWorkbench().isLoaded(url) && shown(); }));
        return activeWorkbench().existingCoordinator(url);
    }
    // Runs the event loop until the condition holds, the window's timers (on the fixture's clock)
    // moving on as it waits.
    bool untilWithTimers(const std::function<bool()>& condition, int timeoutMs = 20000) const
    {
        return processEventsUntil(
            [&] {
                folders->timers->advance(50);
                return condition();
            },
            timeoutMs);
    }
    Marrowick::LocalProcessTerminalView* focusedView() const
    {
        const auto pane = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        return pane ? store().terminalProcesses().view(*pane) : nullptr;
    }
    bool focusedPrompt() const
    {
        const auto* view = focusedView();
        return view != nullptr && view->hasFocus() && anyRow(view->getTerminal(), [](const std::string& row) { return !row.empty(); });
    }

    KavrelloMainWindow* window = nullptr;
};

} // namespace Kavrello::Testing
