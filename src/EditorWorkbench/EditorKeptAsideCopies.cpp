/*
 * Keeps a JSON list of files holding text set aside, and decides which of them may be offered.
 * Each change reads the whole list, edits the array and writes it back under one lock, which
 * covers this process only. Queries filter what they read and leave stale entries in place.
 * Comparing and deleting the copies themselves happens outside the lock.
 */
#include "EditorWorkbench/EditorKeptAsideCopies.h"

#include "EditorWorkbench/EditorWorkbenchFileSaver.h"
#include "EditorWorkbench/EditorWorkbenchLog.h"

#include "Platform/ProcessIdentity.h"
#include "Platform/StateFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace EditorWorkbench {

namespace {

const QString recordWhat = QStringLiteral("the list of kept-aside text");

// Not recursive: a method that holds it must not call another that takes it. of() and
// dropIfOnDisk() hold no lock when they call all() and forget().
QMutex& recordLock()
{
    static QMutex lock;
    return lock;
}

// The entries of the record; an unreadable record is moved aside (never written over) and
// counts as empty. Called under the lock.
QJsonArray readRecord(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    QJsonParseError error {};
    // A file that cannot be opened gives a null document and so takes the same path as broken JSON
    // or a missing copies array: it is moved aside.
    const QJsonDocument document = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    file.close();
    if (document.isObject() && document.object().value(u"copies").isArray())
        return document.object().value(u"copies").toArray();
    const QString aside = Platform::StateFile::keepAside(path, recordWhat, QStringLiteral("not a list of kept-aside text"));
    logEvent(QStringLiteral("keptAside.record.unreadable"), QStringLiteral("path=%1 keptAs=%2").arg(path, aside), true);
    return {};
}

void writeRecord(const QString& path, const QJsonArray& copies)
{
    const auto written = Platform::StateFile::write(path, QJsonDocument(QJsonObject { { QStringLiteral("copies"), copies } }).toJson(), recordWhat);
    // A failure is only logged: callers get no result and carry on.
    if (!written)
        logEvent(QStringLiteral("keptAside.record.failed"), QStringLiteral("path=%1 error=%2").arg(path, written.error().message()), true);
}

EditorKeptAsideCopies::Copy copyOf(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    // record() writes no kept value for a refused write, so a missing or unknown value reads as
    // refused.
    const bool waiting = object.value(u"kept").toString() == u"whileUnsaved";
    return { object.value(u"file").toString(), object.value(u"copy").toString(),
        waiting ? EditorKeptAsideCopies::Kept::whileUnsaved : EditorKeptAsideCopies::Kept::refused };
}

// A copy a running process keeps is that process's own: it is still being written.
bool isKeptByARunningProcess(const QJsonValue& value)
{
    // When no keeper can be made from the text, the copy counts as nobody's and can be offered.
    const auto keeper = Platform::ProcessIdentity::fromText(value.toObject().value(u"keptBy").toString());
    return keeper && keeper->isRunning();
}

QJsonArray without(const QJsonArray& copies, const QString& copy)
{
    // Passes on the raw values, so fields that Copy does not carry, such as keptAt and keptBy,
    // survive the rewrite.
    QJsonArray kept;
    for (const QJsonValue& value : copies) {
        if (copyOf(value).copy != copy)
            kept.append(value);
    }
    return kept;
}

} // namespace

QString EditorKeptAsideCopies::recordPath()
{
    return QDir(EditorWorkbenchFileSaver::unsavedEditsFolder()).filePath(QStringLiteral("kept-aside.json"));
}

void EditorKeptAsideCopies::record(const QString& file, const QString& copy, Kept kept)
{
    const QMutexLocker locker(&recordLock());
    const QString path = recordPath();
    // A replaced entry is taken out and the new one appended, so recording a, b, a leaves the
    // order b, a.
    QJsonArray copies = without(readRecord(path), copy);
    QJsonObject entry {
        { QStringLiteral("file"), file },
        { QStringLiteral("copy"), copy },
        { QStringLiteral("keptAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate) },
    };
    if (kept == Kept::whileUnsaved) {
        entry.insert(QStringLiteral("kept"), QStringLiteral("whileUnsaved"));
        entry.insert(QStringLiteral("keptBy"), Platform::ProcessIdentity::current().text());
    }
    copies.append(entry);
    writeRecord(path, copies);
}

QList<EditorKeptAsideCopies::Copy> EditorKeptAsideCopies::all()
{
    const QMutexLocker locker(&recordLock());
    QList<Copy> copies;
    for (const QJsonValue& value : readRecord(recordPath())) {
        const Copy copy = copyOf(value);
        // A copy the user deleted or moved has nothing left to offer.
        if (!copy.file.isEmpty() && QFileInfo(copy.copy).isFile() && !isKeptByARunningProcess(value))
            copies.append(copy);
    }
    return copies;
}

QList<EditorKeptAsideCopies::Copy> EditorKeptAsideCopies::of(const QString& file)
{
    QList<Copy> copies = all();
    // Only the spelling of the path is evened out: /n/./a.txt matches /n/a.txt, but a symbolic
    // link does not match its target.
    const QString wanted = QDir::cleanPath(file);
    copies.removeIf([&wanted](const Copy& copy) { return QDir::cleanPath(copy.file) != wanted; });
    return copies;
}

void EditorKeptAsideCopies::forget(const QString& copy)
{
    const QMutexLocker locker(&recordLock());
    const QString path = recordPath();
    const QJsonArray copies = readRecord(path);
    const QJsonArray kept = without(copies, copy);
    if (kept.size() != copies.size())
        writeRecord(path, kept);
}

bool EditorKeptAsideCopies::dropIfOnDisk(const QString& file, const QString& copy)
{
    QFile original(file);
    QFile kept(copy);
    // Either file failing to open counts as different, so the copy stays whenever equality cannot
    // be shown.
    if (!original.open(QIODevice::ReadOnly) || !kept.open(QIODevice::ReadOnly) || original.readAll() != kept.readAll())
        return false;
    kept.close();
    forget(copy);
    if (!QFile::remove(copy))
        return false;
    logEvent(QStringLiteral("keptAside.copy.removed"), QStringLiteral("path=%1 copy=%2").arg(file, copy), true);
    return true;
}

// Compares nothing, unlike dropIfOnDisk(): the caller must already know that the text is saved or
// no longer wanted.
void EditorKeptAsideCopies::discard(const QString& copy)
{
    forget(copy);
    QFile::remove(copy);
}

} // namespace EditorWorkbench
