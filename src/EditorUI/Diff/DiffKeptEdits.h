#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace EditorUI {

class DiffFileWriteBack;

// What the user typed into a diff or a review whose file changed on disk meanwhile, as the file
// would have held it: not written over the other program's change, and kept until the user
// writes it over the disk or lets it go. A workbench holds one for all its diffs and reviews, so
// an edit outlives the view it was typed in: a close or a quit asks about it, and a workbench
// that goes without an answer keeps it in a copy. Main thread.
class DiffKeptEdits final : public QObject {
    Q_OBJECT
public:
    struct Edit {
        // The file's name as its diff shows it, and where it is.
        QString display;
        QString path;
        QByteArray bytes;
        bool operator==(const Edit&) const = default;
    };

    explicit DiffKeptEdits(QObject* parent = nullptr);
    // Edits still kept are told to the application's reports: nobody is left to keep them.
    ~DiffKeptEdits() override;

    const std::vector<Edit>& edits() const { return edits_; }
    std::optional<Edit> edit(const QString& path) const;
    // The newest text of a file replaces the one kept before it.
    void keep(Edit edit);
    // Writes the kept edits of these files over them, whatever the disk holds: the user chose
    // their text. `then` runs once the writes are done, with what could not be written and why;
    // an edit that was not written stays kept.
    void writeOver(const QStringList& paths, std::function<void(const QStringList& problems)> then);
    // The same, waited for: a close or a quit goes on only once the text is on disk. The files
    // not written, with the system's reason.
    QHash<QString, QString> writeOverAndWait(const QStringList& paths);
    void discard(const QStringList& paths);
    // Every edit, no longer kept here (a closing workbench keeps them in copies of their own).
    std::vector<Edit> takeAll();

    // An edit this write-back could not write because its file changed on disk is kept here,
    // also once the write-back and its view are gone.
    void attach(DiffFileWriteBack* writeBack, const QString& display);
    // Every attached write-back writes what waits for its quiet period, and the writes are waited
    // for, so what the disk refused is kept here before a close or a quit asks.
    void flushAndWait();

Q_SIGNALS:
    void changed();
    // An edit of the file was kept (the view showing it should show the disk).
    void kept(const QString& path);

private:

    std::vector<Edit> edits_;
    QList<QPointer<DiffFileWriteBack>> writeBacks_;
};

} // namespace EditorUI
