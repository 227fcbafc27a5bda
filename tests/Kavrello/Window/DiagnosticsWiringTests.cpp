/*
 * Drives real main windows and checks what reaches the diagnostics log, which is shared by the
 * whole process. One test goes through the keyboard: the shortcut writes a file, whose name and
 * bytes are then compared with the shortcut trace and with jq's output. The other publishes events
 * on two windows' buses and searches the log's in-memory snapshot for them. Events and samples
 * arrive later, so it keeps the event loop turning until they show up.
 */
#include "WindowTestSupport.h"

#include "Kavrello/Diagnostics/KavrelloDiagnostics.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Testing::processEventsUntil;

class DiagnosticsWiringTest : public WindowTesting::MainWindowFixture {
protected:
    static bool logHas(const std::function<bool(const KavrelloDiagEntry&)>& match)
    {
        // One snapshot held in a local: begin and end must come from the same list, which two
        // calls would not ensure.
        const QList<KavrelloDiagEntry> entries = KavrelloDiagnostics::shared()->snapshot();
        return std::any_of(entries.begin(), entries.end(), match);
    }
};

TEST_F(DiagnosticsWiringTest, CtrlShiftLWritesTheLogAsJsonLinesThatJqReproduces)
{
    KavrelloMainWindow* window = open();
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(processEventsUntil([&] { return window->isActiveWindow(); }));

    // The key goes to the native window, and windowHandle() is null until show() has created it.
    QTest::keyPress(window->windowHandle(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // Read before the release: letting go of Ctrl is a key event of its own.
    const QString trace = KavrelloKeyboardShortcutHandler::keyboardShortcutTrace();
    QTest::keyRelease(window->windowHandle(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);

    const QDir logs(folders.state.path() + QStringLiteral("/tolva/logs"));
    const QStringList files = logs.entryList({ QStringLiteral("diag-*.jsonl") }, QDir::Files);
    // Exactly one file, since files.front() below stands for the export.
    ASSERT_EQ(files.size(), 1) << files.join(u',').toStdString();
    EXPECT_EQ(trace.toStdString(), ("diagExport:" + files.front()).toStdString());
    QFile file(logs.filePath(files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // Compared as raw bytes, so key order and spacing count: "data" comes before "kind", with no
    // blanks. The object's closing brace is left out, so further keys may follow.
    EXPECT_TRUE(contents.contains(R"({"data":{"msg":"RootContext.init completed"},"kind":"note")"));

    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    // Skipping only here lets the checks above run on a machine without jq.
    if (jq.isEmpty())
        GTEST_SKIP() << "needs jq (scripts/bootstrap installs it)";
    QProcess process;
    process.start(jq, { QStringLiteral("-c"), QStringLiteral("-S"), QStringLiteral("."), file.fileName() });
    ASSERT_TRUE(process.waitForFinished(30000));
    // With -c and -S jq prints one compact object per line with sorted keys. Equal bytes therefore
    // mean the export is already in that form, down to the newline after the last entry.
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), contents.toStdString());
}

TEST_F(DiagnosticsWiringTest, TheNewestWindowsEventsAndItsRebuildsReachTheLog)
{
    KavrelloMainWindow* first = open();
    KavrelloMainWindow* second = open();
    first->show();
    second->show();
    // Cleared once both windows are open, so entries logged while opening them can't satisfy the
    // searches below.
    KavrelloDiagnostics::shared()->clear();

    store(first).perform(KavrelloCommand::CreateWorkspaceArea {});
    store(second).perform(KavrelloCommand::CreateWorkspaceArea {});
    // Fresh ids tell these two events apart from any others in the log.
    const QUuid created = QUuid::createUuid();
    const QUuid notMirrored = QUuid::createUuid();
    store(second).internalEventBus()->publish(KavrelloInternalEvent::WorkspaceCreated { created });
    store(first).internalEventBus()->publish(KavrelloInternalEvent::WorkspaceCreated { notMirrored });

    // The sampler's flush, a second later on its own thread, carries the counts.
    ASSERT_TRUE(processEventsUntil([&] {
        return logHas([](const KavrelloDiagEntry& entry) {
            const auto* tick = entry.event.as<KavrelloDiagEvent::RenderTick>();
            // Both views must be counted in the same tick; two ticks with one each don't match.
            return tick && tick->samples.contains(QStringLiteral("KavrelloShellView")) && tick->samples.contains(QStringLiteral("KavrelloMainContent"));
        });
    }));
    // The bus hands events over on a later turn of the loop, which the sampler's tick can beat.
    EXPECT_TRUE(processEventsUntil([&] {
        return logHas([&](const KavrelloDiagEntry& entry) {
            const auto* area = entry.event.as<KavrelloDiagEvent::WorkspaceAreaCreated>();
            return area && area->id == created && entry.threadName == QStringLiteral("main");
        });
    }));
    // One more turn for the first window's event, published last, so that its absence isn't just a
    // matter of looking too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(logHas([&](const KavrelloDiagEntry& entry) {
        const auto* area = entry.event.as<KavrelloDiagEvent::WorkspaceAreaCreated>();
        return area && area->id == notMirrored;
    }));
    EXPECT_TRUE(logHas([](const KavrelloDiagEntry& entry) { return entry.event.as<KavrelloDiagEvent::ProcessSample>() != nullptr; }));
}

} // namespace
} // namespace Kavrello
