/*
 * Pins the order of work within one send on the command bus: the command is recorded, the handler
 * runs inside the call, and the sink gets the command only once posted events are drained. One
 * test watches this from a plain handler and then drops the bus before draining; the other sends
 * again from within the handler.
 */
#include "RecordingBus.h"

#include "../EventLoopTestSupport.h"

#include <gtest/gtest.h>

using namespace PanelTesting;
using WorkspacePanelDomain::WorkspacePanelItemID;

namespace {

WorkspacePanelCommand open(const char* raw) { return WorkspacePanelCommand::OpenItem { WorkspacePanelItemID { raw } }; }

} // namespace

TEST(WorkspacePanelCommandBus, RecordsThenHandlesThenForwardsOnALaterTurn)
{
    std::vector<WorkspacePanelCommand> sunk;
    std::optional<WorkspacePanelCommand> lastSeenByHandler;
    std::shared_ptr<WorkspacePanelCommandBus> bus;
    // The handler captures the variable `bus` by reference, so the variable has to exist before
    // the bus is made and is read only once a send runs.
    bus = std::make_shared<WorkspacePanelCommandBus>([&](const WorkspacePanelCommand&) { lastSeenByHandler = bus->lastCommand(); },
        WorkspacePanelCommandBus::Sink { [&](WorkspacePanelCommand command) {
            sunk.push_back(std::move(command));
            return QFuture<void>();
        } });
    int changes = 0;
    QObject::connect(bus.get(), &WorkspacePanelCommandBus::lastCommandChanged, [&] { ++changes; });

    bus->send(open("r/a"));
    EXPECT_EQ(lastSeenByHandler, open("r/a"));
    EXPECT_TRUE(sunk.empty()) << "the sink never runs inside the sender";
    // Equal commands are each delivered.
    bus->send(open("r/a"));
    EXPECT_EQ(changes, 2);
    // The sink holds its own copy: the bus may be gone by then.
    bus.reset();
    Testing::drainPostedEvents();
    EXPECT_EQ(sunk, (std::vector { open("r/a"), open("r/a") }));
}

TEST(WorkspacePanelCommandBus, AHandlerThatSendsFinishesItsSendFirst)
{
    RecordingBus recording;
    recording.onSend = [&](const WorkspacePanelCommand& command) {
        if (command == open("A"))
            recording.bus->send(open("B"));
    };
    recording.bus->send(open("A"));
    EXPECT_EQ(recording.bus->lastCommand(), open("B"));
    EXPECT_EQ(recording.take(), (std::vector { open("A"), open("B") }));
    Testing::drainPostedEvents();
    // B comes first because its whole send, forwarding included, ends while A's handler is still
    // running; A is forwarded only after that.
    EXPECT_EQ(*recording.sunk, (std::vector { open("B"), open("A") }));

    // Without a sink only the record and the handler.
    int handled = 0;
    WorkspacePanelCommandBus local([&](const WorkspacePanelCommand&) { ++handled; });
    local.send(open("C"));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(local.lastCommand(), open("C"));
}
