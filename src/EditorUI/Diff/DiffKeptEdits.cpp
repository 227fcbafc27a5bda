/*
 * Keeps the text a diff could not write because its file changed on disk, with one entry for a
 * path at most. Edits come in through the refusal sink that attach() puts on a write-back, and
 * leave when they are written over the file, discarded or taken. Both ways of writing work on
 * copies and erase an entry only when it still equals the copy written, so text that replaced it
 * during the write is not lost. Before a close, flushAndWait() comes first, since only then are
 * late refusals in the list.
 */
#include "EditorUI/Diff/DiffKeptEdits.h"

#include "EditorUI/Diff/DiffFileWriteBack.h"

#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include <QFutureWatcher>

#include <algorithm>
#include <memory>

namespace EditorUI {

using FileSystemInfrastructure::OrderedFileWriter;

DiffKeptEdits::DiffKeptEdits(QObject* parent)
    : QObject(parent)
{
}

DiffKeptEdits::~DiffKeptEdits()
{
    for (const Edit& edit : edits_)
        Q_EMIT DiffFileWriteBackReports::shared().problem(edit.path, tr("The file changed on disk."));
}

std::optional<DiffKeptEdits::Edit> DiffKeptEdits::edit(const QString& path) const
{
    const auto found = std::find_if(edits_.begin(), edits_.end(), [&path](const Edit& each) { return each.path == path; });
    // A copy, so it stays valid when the list changes later.
    return found == edits_.end() ? std::nullopt : std::optional(*found);
}

void DiffKeptEdits::keep(Edit edit)
{
    // Copied first: `edit` is moved from below, and the signal still needs the path.
    const QString path = edit.path;
    const auto same = std::find_if(edits_.begin(), edits_.end(), [&path](const Edit& each) { return each.path == path; });
    if (same != edits_.end())
        *same = std::move(edit);
    else
        edits_.push_back(std::move(edit));
    // Sent after the list is updated, so a slot that calls edit() finds the new text.
    Q_EMIT kept(path);
    Q_EMIT changed();
}

void DiffKeptEdits::writeOver(const QStringList& paths, std::function<void(const QStringList& problems)> then)
{
    std::vector<Edit> writing;
    for (const Edit& edit : edits_) {
        if (paths.contains(edit.path))
            writing.push_back(edit);
    }
    auto problems = std::make_shared<QStringList>();
    // Counts down as the writes finish, and the last one runs `then`. With three paths asked for
    // and two of them kept, it starts at 2.
    auto left = std::make_shared<qsizetype>(qsizetype(writing.size()));
    if (writing.empty()) {
        if (then)
            then({});
        return;
    }
    for (const Edit& edit : writing) {
        // A child of this object: if this goes first, the watcher goes too and `then` is not
        // called.
        auto* watcher = new QFutureWatcher<OrderedFileWriter::Result>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, edit, problems, left, then] {
            watcher->deleteLater();
            const OrderedFileWriter::Result result = watcher->future().result();
            if (result) {
                // A newer edit kept meanwhile stays.
                if (std::erase(edits_, edit) > 0)
                    Q_EMIT changed();
            } else {
                *problems << tr("%1 could not be saved: %2").arg(edit.display, OrderedFileWriter::message(result.error()));
            }
            if (--*left == 0 && then)
                then(*problems);
        });
        // Set after the connection, so a write that finishes at once is still noticed.
        watcher->setFuture(OrderedFileWriter::shared().write(edit.path, edit.bytes));
    }
}

QHash<QString, QString> DiffKeptEdits::writeOverAndWait(const QStringList& paths)
{
    QHash<QString, QString> failures;
    bool wrote = false;
    // Walks a copy, because the loop erases from `edits_`.
    for (const Edit& edit : std::vector<Edit>(edits_)) {
        if (!paths.contains(edit.path))
            continue;
        // Blocks here, so each write has ended before the next one is queued.
        const OrderedFileWriter::Result result = OrderedFileWriter::shared().write(edit.path, edit.bytes).result();
        // The erase stands left of the `||`: the other way round it would be skipped once one
        // write had succeeded.
        if (result)
            wrote = std::erase(edits_, edit) > 0 || wrote;
        else
            failures.insert(edit.path, OrderedFileWriter::message(result.error()));
    }
    if (wrote)
        Q_EMIT changed();
    return failures;
}

void DiffKeptEdits::discard(const QStringList& paths)
{
    if (std::erase_if(edits_, [&paths](const Edit& edit) { return paths.contains(edit.path); }) > 0)
        Q_EMIT changed();
}

std::vector<DiffKeptEdits::Edit> DiffKeptEdits::takeAll()
{
    // Emptied before the signal, so a slot already sees no kept edits.
    std::vector<Edit> taken = std::exchange(edits_, {});
    if (!taken.empty())
        Q_EMIT changed();
    return taken;
}

void DiffKeptEdits::attach(DiffFileWriteBack* writeBack, const QString& display)
{
    if (!writeBack)
        return;
    writeBacks_.removeIf([](const QPointer<DiffFileWriteBack>& each) { return each.isNull(); });
    writeBacks_.append(writeBack);
    // The sink can outlive this object, hence the guarded pointer and the copied path. Attaching a
    // write-back to another keeper replaces its sink, so refusals go to the last keeper attached.
    writeBack->setRefusalSink([self = QPointer<DiffKeptEdits>(this), display, path = writeBack->path()](const QByteArray& bytes) {
        if (self)
            self->keep({ display, path, bytes });
        else
            Q_EMIT DiffFileWriteBackReports::shared().problem(path, tr("The file changed on disk."));
    });
}

void DiffKeptEdits::flushAndWait()
{
    // All are flushed before any is waited for, so their writes are queued together. The pointers
    // are tested again in the second loop, as a write-back may go in between.
    const QList<QPointer<DiffFileWriteBack>> writeBacks = writeBacks_;
    for (const QPointer<DiffFileWriteBack>& each : writeBacks) {
        if (each)
            each->flush();
    }
    for (const QPointer<DiffFileWriteBack>& each : writeBacks) {
        if (each)
            each->waitForWrites();
    }
    // And those of views already gone.
    DiffFileWriteBackReports::shared().waitForLateWrites();
}

} // namespace EditorUI
