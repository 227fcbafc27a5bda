#pragma once

#include <QList>
#include <QString>

namespace EditorWorkbench {

// The copies of unsaved text that could not be written to its file and was kept in a file of its
// own ("notes.txt.unsaved"), remembered across starts until the user answers, so that the text is
// offered again when its file is next opened. A copy is deleted only once the file holds what it
// holds; else it stays on disk until the user deletes it. Kept as JSON in the data folder's
// "Unsaved Edits"; a record that cannot be read is kept aside, never written over. Any thread;
// every call reads or writes the file under one lock.
class EditorKeptAsideCopies {
public:
    struct Copy {
        // The file whose text could not be written, and the copy holding that text.
        QString file;
        QString copy;
        bool operator==(const Copy&) const = default;
    };

    static void record(const QString& file, const QString& copy);
    // The copies still on disk, oldest first.
    static QList<Copy> all();
    // The copies of one file still on disk, oldest first.
    static QList<Copy> of(const QString& file);
    // The user answered about the copy: it is not offered again.
    static void forget(const QString& copy);
    // The copy goes, record and file, when the file holds exactly its bytes: its text is on disk.
    // True when it went.
    static bool dropIfOnDisk(const QString& file, const QString& copy);

    // Where the record is kept: "$XDG_DATA_HOME/tolva/Unsaved Edits/kept-aside.json".
    static QString recordPath();
};

} // namespace EditorWorkbench
