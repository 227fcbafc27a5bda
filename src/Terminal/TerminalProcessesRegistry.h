#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QList>
#include <QString>

#include <functional>

namespace Terminal {

class PasteTerminalView;
class TerminalProcesses;

// Every window's TerminalProcesses, held weakly in the order they registered: quit, memory
// pressure and settings changes reach the terminals of all windows through it. Main thread.
namespace TerminalProcessesRegistry {

inline constexpr int memoryWarningScrollbackLines = 2000;
inline constexpr int memoryCriticalScrollbackLines = 500;

// Called once by each TerminalProcesses as it is made.
void registerProcesses(TerminalProcesses* processes);
// The live registries in registration order.
QList<TerminalProcesses*> liveProcesses();
void forEachLive(const std::function<void(TerminalProcesses&)>& body);

TerminalProcesses* processesOwning(const TerminalDomain::TerminalPaneID& pane);
PasteTerminalView* view(const TerminalDomain::TerminalPaneID& pane);
int liveTerminalCount();

void terminateAll();
void saveScrollbackSnapshots();
void applyFontSettings();
void reapplyAppearance();
void refreshBlocksOverlays();
void applyCaretStyle();
void applyScrollSettings();
// Lowers every pane's scrollback but each window's caret-focused one to at most 2000 lines.
void respondToMemoryWarning();
// Lowers every pane's scrollback to 500 lines.
void respondToMemoryCritical();

// Of the earliest registered live window; "none" without one.
QString lastCommandDiagnostics();
QString lastOpenedLinkDiagnostics();
// The owning window's texts; "missing" when no window owns the pane.
QString viewDiagnostics(const TerminalDomain::TerminalPaneID& pane);
QString screenDiagnostics(const TerminalDomain::TerminalPaneID& pane);

} // namespace TerminalProcessesRegistry
} // namespace Terminal
