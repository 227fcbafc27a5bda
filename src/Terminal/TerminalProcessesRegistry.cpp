/*
 * Holds one process-wide list of weak pointers to the windows' `TerminalProcesses` objects and
 * carries calls meant for the whole application to them. Destroyed objects leave null entries,
 * which the next registration or traversal drops, so nothing has to unregister. Pane lookups walk
 * the list until one object has a view for the pane; the calls that act on every window go through
 * `forEachLive`, which copes with windows closing on the way. The list has no lock and relies on
 * being used from the main thread.
 */
#include "Terminal/TerminalProcessesRegistry.h"

#include "Terminal/TerminalProcesses.h"

#include <QPointer>

namespace Terminal::TerminalProcessesRegistry {

namespace {

// A function-local static is built on first use, so the list exists however early the first object
// registers.
QList<QPointer<TerminalProcesses>>& entries()
{
    static QList<QPointer<TerminalProcesses>> list;
    return list;
}

void dropDead()
{
    entries().removeIf([](const QPointer<TerminalProcesses>& entry) { return entry.isNull(); });
}

} // namespace

void registerProcesses(TerminalProcesses* processes)
{
    dropDead();
    entries().append(processes);
}

// The raw pointers are good only until one of the objects is destroyed. Code that may close a
// window while it walks them belongs in `forEachLive`.
QList<TerminalProcesses*> liveProcesses()
{
    dropDead();
    QList<TerminalProcesses*> live;
    for (const QPointer<TerminalProcesses>& entry : std::as_const(entries()))
        live.append(entry.data());
    return live;
}

void forEachLive(const std::function<void(TerminalProcesses&)>& body)
{
    dropDead();
    // Iterating a copy keeps the loop valid when the body registers an object or makes `dropDead`
    // run. The copied entries are still weak, so an object destroyed by an earlier body reads as
    // null and is passed over.
    const QList<QPointer<TerminalProcesses>> snapshot = entries();
    for (const QPointer<TerminalProcesses>& entry : snapshot) {
        // A body may close another window on the way.
        if (entry)
            body(*entry);
    }
}

// Ownership means having a view for the pane, so a pane that is detached from one window and not
// yet adopted by another gives null.
TerminalProcesses* processesOwning(const TerminalDomain::TerminalPaneID& pane)
{
    for (TerminalProcesses* processes : liveProcesses()) {
        if (processes->view(pane) != nullptr)
            return processes;
    }
    return nullptr;
}

PasteTerminalView* view(const TerminalDomain::TerminalPaneID& pane)
{
    TerminalProcesses* owner = processesOwning(pane);
    return owner == nullptr ? nullptr : owner->view(pane);
}

int liveTerminalCount()
{
    // Adds up views, not running shells: a pane whose shell has exited still counts for as long as
    // its view is registered.
    int count = 0;
    for (const TerminalProcesses* processes : liveProcesses())
        count += processes->viewCount();
    return count;
}

void terminateAll()
{
    forEachLive([](TerminalProcesses& processes) { processes.terminateAll(); });
}

void saveScrollbackSnapshots()
{
    forEachLive([](TerminalProcesses& processes) { processes.saveScrollbackSnapshots(); });
}

void applyFontSettings()
{
    forEachLive([](TerminalProcesses& processes) { processes.applyFontSettings(); });
}

void reapplyAppearance()
{
    forEachLive([](TerminalProcesses& processes) { processes.reapplyAppearance(); });
}

void refreshBlocksOverlays()
{
    forEachLive([](TerminalProcesses& processes) { processes.refreshBlocksOverlays(); });
}

void applyCaretStyle()
{
    forEachLive([](TerminalProcesses& processes) { processes.applyCaretStyle(); });
}

void applyScrollSettings()
{
    forEachLive([](TerminalProcesses& processes) { processes.applyScrollSettings(); });
}

void respondToMemoryWarning()
{
    forEachLive([](TerminalProcesses& processes) { processes.setScrollbackOfUnfocusedPanes(memoryWarningScrollbackLines); });
}

void respondToMemoryCritical()
{
    forEachLive([](TerminalProcesses& processes) { processes.setScrollbackOfAllPanes(memoryCriticalScrollbackLines); });
}

QString lastCommandDiagnostics()
{
    const QList<TerminalProcesses*> live = liveProcesses();
    return live.isEmpty() ? QStringLiteral("none") : live.first()->lastCommandDiagnostics;
}

QString lastOpenedLinkDiagnostics()
{
    const QList<TerminalProcesses*> live = liveProcesses();
    return live.isEmpty() ? QStringLiteral("none") : live.first()->lastOpenedLinkDiagnostics;
}

QString viewDiagnostics(const TerminalDomain::TerminalPaneID& pane)
{
    TerminalProcesses* owner = processesOwning(pane);
    return owner == nullptr ? QStringLiteral("missing") : owner->viewDiagnostics(pane);
}

QString screenDiagnostics(const TerminalDomain::TerminalPaneID& pane)
{
    TerminalProcesses* owner = processesOwning(pane);
    return owner == nullptr ? QStringLiteral("missing") : owner->screenDiagnostics(pane);
}

} // namespace Terminal::TerminalProcessesRegistry
