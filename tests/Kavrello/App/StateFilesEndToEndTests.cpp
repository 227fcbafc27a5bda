// tolva's own files under a full disk and after damage, in its window on an X display (Xvfb,
// started by the test), keys sent through the X server: a session the full data disk cannot take
// keeps its last saved state and the window says so; a corrupt session and corrupt settings are
// kept aside and the window says where; installing an agent's hooks on a full disk says why
// nothing was installed.
#include "../MainWindowFixture.h"
#include "SmallDisk.h"

#include "CommandPalette/CommandPaletteStore.h"
#include "CommandPalette/Views/CommandPaletteOverlay.h"
#include "CommandPalette/Views/CommandPaletteSearchField.h"
#include "CommandPalette/Views/CommandPaletteView.h"
#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Kavrello/Workspace/KavrelloSessionSnapshot.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"
#include "Notifications/KavrelloInfoToast.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Platform/StateFileReports.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace Kavrello::Testing {
namespace {

using Notifications::KavrelloInfoToast;
using Notifications::KavrelloToastCenter;

class StateFiles : public MainWindowFixture {
protected:
    void TearDown() override
    {
        KavrelloToastCenter::shared().dismissNotify();
        // The list of windows goes before the folders that hold it.
        application.reset();
        sessions.reset();
        MainWindowFixture::TearDown();
        disk.reset();
        Platform::StateFileReports::shared().clear();
    }
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(chord) }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }

    // The info toast's title and detail as the user reads them (each label's tooltip holds its
    // whole text); empty while none is shown.
    std::pair<QString, QString> toast() const
    {
        QWidget* panel = KavrelloToastCenter::shared().notifyPanel();
        const auto* card = panel != nullptr && panel->isVisible() ? panel->findChild<KavrelloInfoToast*>() : nullptr;
        if (card == nullptr)
            return {};
        const auto text = [card](const char* part) {
            const auto* label = card->findChild<QLabel*>(QStringLiteral("kavrello.toast.info.") + QLatin1String(part));
            return label ? QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText() : QString();
        };
        return { text("title"), text("detail") };
    }
    // The window's sessions kept in `folder`, on a list of open windows of their own.
    void keepSessionsIn(KavrelloApplication::Options& options, const QString& folder)
    {
        QDir().mkpath(folder);
        // The fixture's list holds its folder's lock; its process is this one, ending no lock.
        sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { folder, false });
        options.sessions = sessions.get();
    }
    QString sessionFile() const { return QDir(sessions->directory()).filePath(KavrelloSessionPersistence::fileName(window->rootView().context().sessionID())); }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<::Testing::SmallDisk> disk;
    std::unique_ptr<WindowSessionCoordinator> sessions;
};

// The data folder on a small disk of its own.
class FullDataDisk : public StateFiles {
protected:
    void prepareOptions(KavrelloApplication::Options& options) override
    {
        disk = std::make_unique<::Testing::SmallDisk>(512);
        if (!disk->isMounted())
            GTEST_SKIP() << disk->reason.toStdString();
        keepSessionsIn(options, disk->filePath(QStringLiteral("tolva/SessionSnapshots")));
    }
};

// A full disk turned the session file into a 0-byte or truncated one (Qt's save file reports a
// commit after the failed write), and the next start lost the whole session without a word. Now
// the file keeps its last saved state, the window says why it could not be saved, and the next
// write once there is room again saves it.
TEST_F(FullDataDisk, TheSessionKeepsItsLastSavedStateAndTheWindowSaysSo)
{
    ASSERT_TRUE(untilWithTimers([&] { return KavrelloSessionSnapshot::decoded(read(sessionFile())).has_value(); }));
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    const QByteArray saved = read(sessionFile());
    disk->fill();

    // A new workspace: the session changed, and its write finds no room.
    ASSERT_TRUE(key("ctrl+shift+t"));
    ASSERT_TRUE(untilWithTimers([&] { return !toast().first.isEmpty(); }));
    EXPECT_EQ(toast().first, QStringLiteral("Could not save the session"));
    EXPECT_EQ(toast().second, QStringLiteral("No space left on device. %1 keeps what it last held.").arg(sessionFile()));
    EXPECT_EQ(read(sessionFile()), saved);
    EXPECT_EQ(KavrelloSessionSnapshot::decoded(read(sessionFile()))->workspaceAreas.size(), 1);

    // Room again: the next change is saved, with both workspaces and the third.
    disk->makeRoom();
    ASSERT_TRUE(key("ctrl+shift+t"));
    ASSERT_TRUE(untilWithTimers([&] {
        const auto snapshot = KavrelloSessionSnapshot::decoded(read(sessionFile()));
        return snapshot && snapshot->workspaceAreas.size() == 3;
    }));
    EXPECT_TRUE(Platform::StateFileReports::shared().failingFiles().isEmpty()) << "a later failure is told again";
}

// The home folder, where agents keep their configuration, on a small disk of its own.
class FullHomeDisk : public StateFiles {
protected:
    void prepareOptions(KavrelloApplication::Options&) override
    {
        disk = std::make_unique<::Testing::SmallDisk>(512);
        if (!disk->isMounted())
            GTEST_SKIP() << disk->reason.toStdString();
        home = disk->filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.codex")));
        QFile file(config());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("model = \"o3\"\n");
        // Read by the window's agents navigator when it is made.
        setEnvironment("HOME", QFile::encodeName(home));
        setEnvironment("CODEX_HOME", QByteArray());
    }
    QString config() const { return home + QStringLiteral("/.codex/config.toml"); }

    QString home;
};

// "Install Hooks for Codex" on a full disk installed nothing and said nothing (its banner, out of
// view, held the reason): the palette's command now says why, and the user's configuration is
// left as it was.
TEST_F(FullHomeDisk, InstallingHooksOnAFullDiskSaysWhyNothingWasInstalled)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    disk->fill();

    CommandPalette::CommandPaletteStore& palette = window->rootView().context().commandPaletteStore();
    ASSERT_TRUE(key("ctrl+alt+shift+p"));
    ASSERT_TRUE(processEventsUntil([&] { return palette.state().isPresented; }));
    ASSERT_TRUE(type(QStringLiteral("Install Hooks for Codex")));
    ASSERT_TRUE(processEventsUntil([&] {
        folders->timers->advance(100);
        const auto selected = palette.state().selectedItem();
        return selected && selected->title == QStringLiteral("Install Hooks for Codex");
    }));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(processEventsUntil([&] { return !toast().first.isEmpty(); }, 20000));
    EXPECT_EQ(toast().first, QStringLiteral("Couldn’t install the Codex hooks"));
    EXPECT_EQ(toast().second, QStringLiteral("No space left on device"));
    EXPECT_EQ(read(config()), "model = \"o3\"\n");
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.tolva/agent-hooks-tolva")));
}

// A session and settings that cannot be read, found at the start.
class UnreadableStateFiles : public StateFiles {
protected:
    void prepareFolders() override
    {
        settingsFile = folders->config.filePath(QStringLiteral("tolva/settings.json"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
        write(settingsFile, "{\"tolva.editor.fontSize\": 14,");
        folder = folders->data.filePath(QStringLiteral("tolva/SessionSnapshots"));
        ASSERT_TRUE(QDir().mkpath(folder));
        windowFile = QDir(folder).filePath(KavrelloSessionPersistence::fileName(id));
        write(QDir(folder).filePath(QStringLiteral("windows.json")), "[\"" + uuidText(id).toUtf8() + "\"]");
        write(windowFile, "{\"version\": 1, \"workspaceAreas\": [");
    }
    void prepareOptions(KavrelloApplication::Options& options) override
    {
        keepSessionsIn(options, folder);
        options.arguments = QStringList { QStringLiteral("--uitest-session-restoration") };
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    const QUuid id = QUuid::createUuid();
    QString settingsFile;
    QString folder;
    QString windowFile;
};

// Both were kept aside and the window started fresh, saying nothing. Now the window says what was
// reset and where the old files are, which still hold what they held.
TEST_F(UnreadableStateFiles, TheWindowSaysWhatWasResetAndWhereTheOldFilesAre)
{
    ASSERT_TRUE(processEventsUntil([&] { return !toast().first.isEmpty(); }, 20000));
    EXPECT_EQ(toast().first, QStringLiteral("Could not read settings and the session"));
    EXPECT_EQ(toast().second,
        QStringLiteral("Tolva started without them; the old files are kept as %1.bad and %2.bad.").arg(settingsFile, windowFile));
    EXPECT_EQ(read(settingsFile + QStringLiteral(".bad")), "{\"tolva.editor.fontSize\": 14,");
    EXPECT_EQ(read(windowFile + QStringLiteral(".bad")), "{\"version\": 1, \"workspaceAreas\": [");
    EXPECT_EQ(store().workspaceStore().workspaceAreas().size(), 1) << "a fresh start";
}

} // namespace
} // namespace Kavrello::Testing
