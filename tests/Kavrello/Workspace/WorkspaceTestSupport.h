/*
 * Gives workspace tests a real KavrelloWorkspaceStore whose clock, timers, pane ids and callbacks
 * the test controls. StoreFixture wires the store's dependencies to its own members: a test sets
 * an input member, acts on the store, then reads what the output members collected. Bus events
 * take a separate path through EventRecorder, which subscribes before the store exists and so can
 * also catch what is published while the store is being built. Lifetimes rest on the order in
 * which the members are declared.
 */
#pragma once

#include "Kavrello/Workspace/KavrelloSessionWriter.h"
#include "Kavrello/Workspace/KavrelloWorkspaceStore.h"
#include "TerminalDomain/TerminalPaneIDGenerating.h"

#include "../../EventLoopTestSupport.h"
#include "../../FakeTimerSource.h"

#include <QTemporaryDir>

#include <map>
#include <set>
#include <memory>
#include <vector>

namespace WorkspaceTesting {

using namespace Kavrello;

using FakeTimerSource = ::Testing::FakeTimerSource;

// Pane ids "P1", "P2", … in creation order, so expectations can name them.
class CountingPaneIDs : public TerminalDomain::TerminalPaneIDGenerating {
public:
    // The count goes up before it is used, so a new generator starts at P1, and each fixture makes
    // its own.
    TerminalDomain::TerminalPaneID makePaneID() override { return TerminalDomain::TerminalPaneID(QStringLiteral("P%1").arg(++count_)); }

private:
    int count_ = 0;
};

struct EventRecorder {
    explicit EventRecorder(KavrelloInternalEventBus& bus)
        : stream(bus.subscribe())
    {
        stream.consume(&context, [this](const KavrelloInternalEvent& event) { events.push_back(event); });
    }

    // Everything published so far, then forgotten.
    std::vector<KavrelloInternalEvent> take()
    {
        ::Testing::drainPostedEvents();
        return std::exchange(events, {});
    }

    QObject context;
    KavrelloInternalEventBus::Stream stream;
    std::vector<KavrelloInternalEvent> events;
};

// A store over a temporary session folder, with fake timers and recorded events and releases.
struct StoreFixture {
    // Passing an earlier fixture's session id and folder points a second store at the same session
    // file.
    explicit StoreFixture(QUuid sessionID = QUuid::createUuid(), QString folder = {})
        : directory(folder.isEmpty() ? temporary.path() : folder)
        , bus(KavrelloInternalEventBus::create())
        , recorder(*bus)
    {
        KavrelloWorkspaceStore::Dependencies dependencies;
        dependencies.cwdURL = QUrl::fromLocalFile(QStringLiteral("/home/u/"));
        dependencies.eventBus = bus;
        dependencies.sessionID = sessionID;
        // Read when the store asks, so a test can change editorStates after construction.
        dependencies.editorWindowStateProvider = [this] { return editorStates; };
        dependencies.editorWindowStateApplier = [this](const KavrelloWorkspaceStore::EditorWindowStates& states) { appliedEditorStates.push_back(states); };
        dependencies.terminalReleaseCloser = [this](const TerminalDomain::TerminalPaneID& pane) { released.append(pane); };
        dependencies.timers = timers;
        dependencies.persistence.directory = directory;
        dependencies.isControlHeld = [this] { return controlHeld; };
        dependencies.paneIDGenerator = std::make_shared<CountingPaneIDs>();
        dependencies.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(1, 2, 3, 450), Qt::UTC); };
        store = std::make_unique<KavrelloWorkspaceStore>(std::move(dependencies));
    }

    // The store's last write lands in its folder before the folder goes.
    ~StoreFixture()
    {
        // Members are destroyed after this body, so the store is reset by hand: the wait then
        // follows its last write and precedes the folder's deletion.
        store.reset();
        KavrelloSessionWriter::shared().waitUntilIdle();
    }

    QString sessionFile() const { return KavrelloSessionPersistence::filePath(store->sessionID(), directory); }

    // Stands before directory, whose initialiser reads its path; bus stands before recorder for
    // the same reason.
    QTemporaryDir temporary;
    QString directory;
    std::shared_ptr<FakeTimerSource> timers = std::make_shared<FakeTimerSource>();
    std::shared_ptr<KavrelloInternalEventBus> bus;
    EventRecorder recorder;
    KavrelloWorkspaceStore::EditorWindowStates editorStates;
    std::vector<KavrelloWorkspaceStore::EditorWindowStates> appliedEditorStates;
    QList<TerminalDomain::TerminalPaneID> released;
    bool controlHeld = false;
    std::unique_ptr<KavrelloWorkspaceStore> store;
};

} // namespace WorkspaceTesting
