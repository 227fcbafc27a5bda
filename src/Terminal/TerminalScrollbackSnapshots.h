#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QSet>
#include <QString>

#include <optional>

namespace Terminal {

// Each pane's last output, saved at quit and shown again above the pane's first prompt at the next
// launch: one UTF-8 text file per pane in $XDG_DATA_HOME/tolva/SessionSnapshots/Scrollback, beside
// the window session files. The files hold terminal output, so the folder is 0700 and the files
// 0600. Every file-system failure is swallowed. Main thread.
namespace TerminalScrollbackSnapshots {

// The folder (not created); none when the data folder is unknown.
std::optional<QString> directoryPath();
// The pane id with "/" replaced by "_", then ".txt".
QString fileName(const TerminalDomain::TerminalPaneID& pane);

// Writes the text atomically, replacing an earlier snapshot.
void save(const QString& text, const TerminalDomain::TerminalPaneID& pane);
// The saved text (invalid UTF-8 replaced); none for a missing, unreadable or empty file.
std::optional<QString> load(const TerminalDomain::TerminalPaneID& pane);
void remove(const TerminalDomain::TerminalPaneID& pane);
// Removes every item of the folder that is not the file of a kept pane.
void prune(const QSet<TerminalDomain::TerminalPaneID>& keeping);

} // namespace TerminalScrollbackSnapshots
} // namespace Terminal
