#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace Terminal {

// Each pane's last output, saved while the pane runs and at quit and shown again above the pane's
// first prompt at the next launch: one UTF-8 text file per pane in
// $XDG_DATA_HOME/tolva/SessionSnapshots/Scrollback, beside the window session files. The files hold
// terminal output, so the folder is 0700 and the files 0600. Every file-system failure is
// swallowed. The functions below work at once on the calling thread; `Writer` does the same work
// in order on a thread of its own.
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

// The process's one queue of snapshot writes and removals, carried out in the order given on a
// worker thread of its own, so a running pane's saves cost the interface thread nothing but
// taking the text, and a removal is never overtaken by an earlier save. The worker thread ends
// when the queue has been idle a while.
class Writer {
public:
    static Writer& shared();
    Writer();
    // Waits for what is queued.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Writes the text as the pane's snapshot; an empty text removes the pane's file.
    void save(const QString& text, const TerminalDomain::TerminalPaneID& pane);
    void remove(const TerminalDomain::TerminalPaneID& pane);
    // Returns once everything queued so far is on disk.
    void flush();

private:
    struct Queue;
    std::unique_ptr<Queue> queue_;
};

} // namespace TerminalScrollbackSnapshots
} // namespace Terminal
