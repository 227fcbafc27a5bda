#pragma once

#include <QList>
#include <QString>

namespace EditorWorkbench {

// The copies of unsaved text kept in a file of their own ("notes.txt.unsaved"): text that could
// not be written to its file, and text kept while it waits to be saved so that a crash or a kill
// loses nothing. Remembered across starts until the user answers, so that the text is offered
// again when its file is next opened; a copy a running process keeps is its own and offered only
// once that process is gone. A copy is deleted only once the file holds what it holds (or its
// process lets go of text it kept while waiting); else it stays on disk until the user deletes it.
// Kept as JSON in the data folder's "Unsaved Edits"; a record that cannot be read is kept aside,
// never written over. Any thread; every call reads or writes the file under one lock.
class EditorKeptAsideCopies {
public:
    // Why the text was kept.
    enum class Kept {
        // Its write was refused or failed.
        refused,
        // It waited to be saved, kept by this process while it runs.
        whileUnsaved,
    };
    struct Copy {
        // The file whose text could not be written, and the copy holding that text.
        QString file;
        QString copy;
        Kept kept = Kept::refused;
        bool operator==(const Copy&) const = default;
    };

    // A copy of the file's text; one already recorded under that copy is replaced.
    static void record(const QString& file, const QString& copy, Kept kept = Kept::refused);
    // The copies still on disk, oldest first.
    static QList<Copy> all();
    // The copies of one file still on disk, oldest first.
    static QList<Copy> of(const QString& file);
    // The user answered about the copy: it is not offered again.
    static void forget(const QString& copy);
    // The copy goes, record and file, when the file holds exactly its bytes: its text is on disk.
    // True when it went.
    static bool dropIfOnDisk(const QString& file, const QString& copy);
    // A copy this process kept goes, record and file: its text is on disk or was let go.
    static void discard(const QString& copy);

    // Where the record is kept: "$XDG_DATA_HOME/tolva/Unsaved Edits/kept-aside.json".
    static QString recordPath();
};

} // namespace EditorWorkbench
