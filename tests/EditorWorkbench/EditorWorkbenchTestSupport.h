#pragma once

#include "Common/DrainedAtExit.h"
#include "EditorWorkbench/EditorWorkbenchFileSaver.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include "EventLoopTestSupport.h"
#include "FakeTimerSource.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace EditorWorkbench::Testing {

using ::Testing::processEventsUntil;

// Saves as the application makes them, recorded; a test may make the next ones fail.
struct RecordingSaver {
    struct Call {
        QUrl file;
        QString text;
        // What the file was to hold for the write to go ahead; none: anything.
        std::optional<QString> expected;
        bool keepsTextWhenRefused = false;
    };
    QList<Call> calls;
    std::optional<QString> failWith;
    // Set: saves write nothing and answer only when the test finishes their promises.
    bool holds = false;
    std::vector<std::shared_ptr<QPromise<EditorSaveResult>>> held;
    EditorWorkbenchFileSaver real;

    QFuture<EditorSaveResult> save(const EditorSaveRequest& request)
    {
        calls.append({ request.file, request.text.storage(),
            request.expectedOnDisk ? std::optional(request.expectedOnDisk->storage()) : std::nullopt, request.keepsTextWhenRefused });
        if (failWith)
            return QtFuture::makeReadyFuture(EditorSaveResult(std::unexpected(EditorSaveError { *failWith })));
        if (holds) {
            auto promise = std::make_shared<QPromise<EditorSaveResult>>();
            promise->start();
            held.push_back(promise);
            return promise->future();
        }
        return real.save(request);
    }
};

// A workbench over real files in a temporary folder, with a fake clock for its automatic saves.
class WorkbenchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copies of unsaved text and their record go to the test's own data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        makeStore();
    }
    void TearDown() override
    {
        // What the store leaves to its pools (a copy of unsaved text, dropping one) lands before
        // the data folder goes.
        store.reset();
        saver.real.waitForIdle();
        Common::finishDrainedWork();
    }

    void makeStore(std::optional<EditorDomain::EditorWindowState> state = std::nullopt)
    {
        store.reset();
        EditorWorkbenchStore::Options options;
        options.windowState = std::move(state);
        options.timers = timers;
        options.services.textLoader = loader;
        options.services.saveHandler = [this](const EditorSaveRequest& request) { return saver.save(request); };
        options.services.isAutosaveEnabled = [this] { return autosave; };
        options.languageServers = languageServers;
        store = std::make_unique<EditorWorkbenchStore>(std::move(options));
        store->didBecomeEmptyHandler = [this] { ++emptied; };
    }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opens the file and waits until its text is in its editor.
    EditorUI::EditorCoordinator* open(const QString& path, std::optional<EditorDomain::EditorRange> selection = std::nullopt)
    {
        const QUrl url = QUrl::fromLocalFile(path);
        store->openFile(url, selection, true);
        EXPECT_TRUE(processEventsUntil([&] { return !store->isLoading(url); }));
        return store->existingCoordinator(url);
    }
    // Types at the end of the text, as a view does.
    static void type(EditorUI::EditorCoordinator& editor, const QString& text)
    {
        const qint64 end = editor.buffer().utf16Length();
        editor.applyEdit({ end, 0 }, text, EditorDomain::EditorSelection(end + text.size(), 0));
    }
    bool isDirty(const QString& path) const
    {
        for (const auto& group : store->windowState().groups)
            for (const auto& tab : group.tabs)
                if (tab.bufferID == QUrl::fromLocalFile(path))
                    return tab.isDirtySnapshot;
        return false;
    }

    QTemporaryDir folder;
    QTemporaryDir dataHome;
    std::shared_ptr<::Testing::FakeTimerSource> timers = std::make_shared<::Testing::FakeTimerSource>();
    RecordingSaver saver;
    bool autosave = false;
    std::function<EditorLoadResult(const QUrl&)> loader = &EditorWorkbenchServices::loadUtf8Text;
    int emptied = 0;
    // None by default: no file is attached to a server.
    EditorWorkbenchLanguageServerServices languageServers;
    std::unique_ptr<EditorWorkbenchStore> store;
};

} // namespace EditorWorkbench::Testing
