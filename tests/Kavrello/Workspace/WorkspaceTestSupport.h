#pragma once

#include "Kavrello/Workspace/KavrelloWorkspaceStore.h"
#include "TerminalDomain/TerminalPaneIDGenerating.h"

#include "../../EventLoopTestSupport.h"

#include <QTemporaryDir>

#include <map>
#include <set>
#include <memory>
#include <vector>

namespace WorkspaceTesting {

using namespace Kavrello;

// Timers that fire only when the test moves the clock.
class FakeTimerSource : public KavrelloTimerSource {
public:
    class Timer : public KavrelloTimer {
    public:
        explicit Timer(FakeTimerSource* source)
            : source_(source)
        {
        }
        ~Timer() override { source_->timers_.erase(this); }
        void start(int milliseconds, std::function<void()> fire) override
        {
            due_ = source_->now_ + milliseconds;
            fire_ = std::move(fire);
            active_ = true;
        }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }

        FakeTimerSource* source_;
        qint64 due_ = 0;
        std::function<void()> fire_;
        bool active_ = false;
    };

    std::unique_ptr<KavrelloTimer> makeTimer() override
    {
        auto timer = std::make_unique<Timer>(this);
        timers_.insert(timer.get());
        return timer;
    }

    // Fires every timer that falls due, in time order, as the clock moves on.
    void advance(qint64 milliseconds)
    {
        const qint64 end = now_ + milliseconds;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* timer : timers_) {
                if (timer->active_ && timer->due_ <= end && (!next || timer->due_ < next->due_))
                    next = timer;
            }
            if (!next)
                break;
            now_ = next->due_;
            next->active_ = false;
            next->fire_();
        }
        now_ = end;
    }

    qint64 now() const { return now_; }

private:
    qint64 now_ = 0;
    std::set<Timer*> timers_;
};

// Pane ids "P1", "P2", … in creation order, so expectations can name them.
class CountingPaneIDs : public TerminalDomain::TerminalPaneIDGenerating {
public:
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
        Testing::drainPostedEvents();
        return std::exchange(events, {});
    }

    QObject context;
    KavrelloInternalEventBus::Stream stream;
    std::vector<KavrelloInternalEvent> events;
};

// A store over a temporary session folder, with fake timers and recorded events and releases.
struct StoreFixture {
    explicit StoreFixture(QUuid sessionID = QUuid::createUuid(), QString folder = {})
        : directory(folder.isEmpty() ? temporary.path() : folder)
        , bus(KavrelloInternalEventBus::create())
        , recorder(*bus)
    {
        KavrelloWorkspaceStore::Dependencies dependencies;
        dependencies.cwdURL = QUrl::fromLocalFile(QStringLiteral("/home/u/"));
        dependencies.eventBus = bus;
        dependencies.sessionID = sessionID;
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

    QString sessionFile() const { return KavrelloSessionPersistence::filePath(store->sessionID(), directory); }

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
