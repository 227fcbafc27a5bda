/*
 * Keeps the saved list of window ids in step with the window files beside it. The constructor
 * takes the folder's lock first, then reads the list, adopts a legacy session when the list is
 * empty, sweeps unlisted files and fills the ledger. Windows claim ids from that ledger, and
 * closing one takes its id out again. Without the lock, or with persistence off, the ledger starts
 * empty and claims give fresh ids that are not written.
 */
#include "Kavrello/Workspace/WindowSessionCoordinator.h"

#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"

#include "Platform/StateFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>

namespace Kavrello {

Q_LOGGING_CATEGORY(windowSessionLog, "tolva.window-session", QtWarningMsg)

namespace {

const QString manifestName = QStringLiteral("windows.json");
const QString legacyName = QStringLiteral("current.json");

std::optional<QUuid> windowIDFromFileName(const QString& name)
{
    if (!name.startsWith(u"window-") || !name.endsWith(u".json"))
        return std::nullopt;
    // The prefix has 7 characters and the suffix 5, hence the 12: "window-X.json" leaves X. Text
    // that is no UUID parses to a null id.
    const QUuid id = QUuid::fromString(name.mid(7, name.size() - 12));
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

WindowSessionCoordinator& WindowSessionCoordinator::shared()
{
    // Built on the first call, so the application object must exist by then for its arguments to
    // be read.
    static WindowSessionCoordinator coordinator({ KavrelloSessionPersistence::sessionDirectory(),
        KavrelloSessionPersistence::isDisabledForAutomation(QCoreApplication::arguments()) });
    return coordinator;
}

WindowSessionCoordinator::WindowSessionCoordinator(Options options)
    : directory_(options.directory)
    , skipsPersistence_(options.skipsPersistence)
{
    if (!skipsPersistence_) {
        QDir().mkpath(directory_);
        lock_ = std::make_unique<QLockFile>(QDir(directory_).filePath(QStringLiteral("session.lock")));
        // A dead owner's lock is taken over; a live one keeps the folder.
        lock_->setStaleLockTime(0);
        // A timeout of 0 makes a single attempt, so launch does not wait for the other process.
        if (!lock_->tryLock(0)) {
            lostLock_ = true;
            // From here on this process behaves like one launched with persistence off: claims and
            // releases write nothing.
            skipsPersistence_ = true;
            qCWarning(windowSessionLog, "Another tolva owns %s: this process keeps no session files", qPrintable(directory_));
        }
    }
    if (skipsPersistence_) {
        ledger_ = WindowSessionLedger::fromSaved({});
        return;
    }
    QList<QUuid> ids = readSavedList();
    if (ids.isEmpty() && hasLegacySession(directory_)) {
        const QUuid id = QUuid::createUuid();
        migrateLegacySession(id, directory_);
        qCInfo(windowSessionLog, "Migrated legacy session to window %s", qPrintable(uuidText(id).left(8)));
        ids = { id };
        writeManifest(ids, directory_);
    }
    // A migrated file already carries its new name and its id is in the list, so the sweep keeps
    // it.
    removeStaleSessionFiles(ids, directory_);
    ledger_ = WindowSessionLedger::fromSaved(ids);
}

// Gives the ids in file order, or an empty list when there is no file. One entry that is not a
// string holding a UUID makes the whole list count as damaged, so a partly read list is not
// returned.
QList<QUuid> WindowSessionCoordinator::readSavedList()
{
    const QString path = QDir(directory_).filePath(manifestName);
    QFile file(path);
    if (!file.exists())
        return {};
    bool readable = file.open(QIODevice::ReadOnly);
    QList<QUuid> ids;
    if (readable) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        file.close();
        readable = document.isArray();
        for (const QJsonValue& value : document.array()) {
            const QUuid id = QUuid::fromString(value.toString());
            if (!value.isString() || id.isNull()) {
                readable = false;
                break;
            }
            ids.append(id);
        }
    }
    if (readable)
        return ids;
    // A damaged list must not make the sweep remove the windows it named: keep it aside and
    // rebuild the list from the window files present, oldest first.
    // Nothing is lost, so nothing is told.
    const QString aside = Platform::StateFile::keepAside(path, QString(), QString());
    QFileInfoList files = QDir(directory_).entryInfoList({ QStringLiteral("window-*.json") }, QDir::Files);
    // Files with equal times stay in the name order the folder listing gave them.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    ids.clear();
    for (const QFileInfo& info : files) {
        if (const auto id = windowIDFromFileName(info.fileName()))
            ids.append(*id);
    }
    qCWarning(windowSessionLog, "Unreadable window list kept as %s; rebuilt from %lld window files", qPrintable(aside),
        qlonglong(ids.size()));
    writeManifest(ids, directory_);
    return ids;
}

// Hands out saved ids front to back, then fresh ones. With A and B saved, the first call gives A
// with both flags set, the second gives B with only restores set, and the third a new id with
// neither.
WindowSessionLedger::Claim WindowSessionCoordinator::claimWindowSession()
{
    WindowSessionLedger::Claim claim;
    const QUuid fresh = QUuid::createUuid();
    claim.isFirstWindow = !ledger_.didClaimFirst;
    ledger_.didClaimFirst = true;
    if (!ledger_.unclaimed.isEmpty()) {
        // A saved id is already in the manifest, so the file on disk needs no rewrite.
        claim.id = ledger_.unclaimed.takeFirst();
        claim.restores = true;
        return claim;
    }
    claim.id = fresh;
    ledger_.manifest.append(fresh);
    if (!skipsPersistence_)
        writeManifest(ledger_.manifest, directory_);
    return claim;
}

void WindowSessionCoordinator::releaseWindowSession(const QUuid& id)
{
    // Windows that close because of a quit keep their ids and files; dropping them here would
    // leave nothing to reopen at the next launch.
    if (isQuitting || skipsPersistence_)
        return;
    ledger_.manifest.removeAll(id);
    writeManifest(ledger_.manifest, directory_);
    KavrelloSessionPersistence::deleteSession(id, directory_);
}

void WindowSessionCoordinator::resetSavedSessions()
{
    writeManifest({}, directory_);
    removeStaleSessionFiles({}, directory_);
    QFile::remove(QDir(directory_).filePath(legacyName));
}

void WindowSessionCoordinator::writeManifest(const QList<QUuid>& ids, const QString& directory)
{
    QDir().mkpath(directory);
    QJsonArray array;
    for (const QUuid& id : ids)
        array.append(uuidText(id));
    Platform::StateFile::write(QDir(directory).filePath(manifestName), QJsonDocument(array).toJson(QJsonDocument::Compact),
        QStringLiteral("the list of open windows"));
}

void WindowSessionCoordinator::removeStaleSessionFiles(const QList<QUuid>& keeping, const QString& directory)
{
    QSet<QString> expected;
    for (const QUuid& id : keeping)
        expected.insert(KavrelloSessionPersistence::fileName(id));
    const QDir folder(directory);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        // The list itself stays out of this: "windows.json" differs from the prefix at its seventh
        // character.
        if (name.startsWith(u"window-") && name.endsWith(u".json") && !expected.contains(name))
            QFile::remove(folder.filePath(name));
    }
}

bool WindowSessionCoordinator::hasLegacySession(const QString& directory)
{
    return QFileInfo::exists(QDir(directory).filePath(legacyName));
}

void WindowSessionCoordinator::migrateLegacySession(const QUuid& id, const QString& directory)
{
    const QDir folder(directory);
    // A rename leaves no legacy file behind, so the next launch does not migrate it again.
    QFile::rename(folder.filePath(legacyName), folder.filePath(KavrelloSessionPersistence::fileName(id)));
}

} // namespace Kavrello
