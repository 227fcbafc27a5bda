/*
 * Tests the memory pressure monitor against a source whose kernel triggers are replaced, and the
 * encoding of the Enter key. PressureRig wires a monitor to such a source and keeps a pointer to
 * it, so a test can raise an event through report() and read the handler calls from a list. The
 * monitor has to be started before events reach its handlers.
 */
#include "Platform/MemoryPressureSource.h"
#include "Terminal/MemoryPressureMonitor.h"
#include "Terminal/TerminalKeyboardEvent.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

using namespace Terminal;

namespace {

// ---- Memory pressure --------------------------------------------------------------------------------

struct PressureRig {
    // Not owned: the monitor takes over the source, so this pointer is valid for as long as the
    // monitor lives.
    Platform::MemoryPressureSource* source = nullptr;
    std::unique_ptr<MemoryPressureMonitor> monitor;
    int opened = 0;
    QStringList calls;

    PressureRig()
    {
        Platform::MemoryPressureSource::Options options;
        // Triggers that the kernel "accepts": one end of a socket pair that never fires.
        options.openTrigger = [this](const QByteArray&) {
            ++opened;
            // The other end stays open, because closing it would make the returned one readable
            // with an end of file, which could pass for an event. A failure gives -1, as a failed
            // open() would.
            int pair[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
                return -1;
            return pair[0];
        };
        auto made = std::make_unique<Platform::MemoryPressureSource>(options);
        // The pointer is taken before the move, which leaves made empty. The trigger function
        // captures this, so a rig must stay where it was built.
        source = made.get();
        monitor = std::make_unique<MemoryPressureMonitor>(std::move(made));
    }
};

TEST(MemoryPressureMonitor, CallsOneHandlerPerEventByLevel)
{
    PressureRig rig;
    rig.monitor->onWarning = [&] { rig.calls << "warning"; };
    rig.monitor->start();
    rig.monitor->start();
    // The second start() opens nothing more, otherwise the count would be 4.
    EXPECT_EQ(rig.opened, 2) << "one subscription: a \"some\" and a \"full\" trigger";

    rig.source->report(Platform::MemoryPressureLevel::Critical);
    EXPECT_TRUE(rig.calls.isEmpty()) << "a critical event never falls back to the warning handler";
    rig.source->report(Platform::MemoryPressureLevel::Warning);
    EXPECT_EQ(rig.calls, QStringList { "warning" });

    // Handlers set after start() are the ones called.
    rig.monitor->onCritical = [&] { rig.calls << "critical"; };
    rig.monitor->onWarning = [&] { rig.calls << "warning2"; };
    rig.source->report(Platform::MemoryPressureLevel::Critical);
    rig.source->report(Platform::MemoryPressureLevel::Warning);
    EXPECT_EQ(rig.calls, (QStringList { "warning", "critical", "warning2" }));
}

TEST(MemoryPressureMonitor, DeliversNothingBeforeStart)
{
    PressureRig rig;
    rig.monitor->onWarning = [&] { rig.calls << "warning"; };
    // The handler is set, so the missing start() is what keeps the event from arriving.
    rig.source->report(Platform::MemoryPressureLevel::Warning);
    EXPECT_TRUE(rig.calls.isEmpty());
    EXPECT_EQ(&MemoryPressureMonitor::shared(), &MemoryPressureMonitor::shared());
}

// ---- The integration's own Enter -------------------------------------------------------------------------

TEST(TerminalKeyboardEvent, EncodesEnterOnlyInKittyModeWithModifiers)
{
    using M = TerminalKeyboardModifiers;
    using Mode = TerminalKeyboardProtocolMode;
    // Without modifiers Enter is a plain carriage return in all three modes, even in the kitty
    // one.
    for (const Mode mode : { Mode::applicationControlled, Mode::legacy, Mode::kitty })
        EXPECT_EQ(TerminalKeyboardEvent::enterBytes(M {}, mode), QByteArray("\r"));
    EXPECT_EQ(TerminalKeyboardEvent::enterBytes(M { M::shift }, Mode::legacy), QByteArray("\r"));
    EXPECT_EQ(TerminalKeyboardEvent::enterBytes(M { M::shift }, Mode::applicationControlled), QByteArray("\r"));
    EXPECT_EQ(TerminalKeyboardEvent::enterBytes(M { M::shift }, Mode::kitty),
        QByteArray::fromRawData("\x1b\x5b\x31\x33\x3b\x32\x75", 7));
    // The second number is 1 plus the modifier bits. Shift is 1, option 2 and control 4, so shift
    // with option gives 1 + 3 = 4, control with shift gives 1 + 5 = 6, and all four bits give 16.
    EXPECT_EQ(TerminalKeyboardEvent::enterBytes(M { M::shift | M::option }, Mode::kitty), QByteArray("\x1b[13;4u"));
    EXPECT_EQ(TerminalKeyboardEvent::enterBytes(M { M::control | M::shift }, Mode::kitty), QByteArray("\x1b[13;6u"));
    EXPECT_EQ(TerminalKeyboardEvent::enterBytes(M { 15 }, Mode::kitty), QByteArray("\x1b[13;16u"));
}

} // namespace
