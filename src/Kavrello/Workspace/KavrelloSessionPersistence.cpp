/*
 * Keeps a window's session in a JSON file of its own. A snapshot waits in `pending_` until the
 * timer, the destructor, `writeNow` or `flushAll` sends it through `writePending` to the shared
 * writer; callers that need the file on disk then wait until the writer is idle. A generation
 * counter shared with the writer marks queued writes as outdated. `load` reads the file back and
 * moves aside what it cannot use.
 */
#include "Kavrello/Workspace/KavrelloSessionPersistence.h"

#include "Platform/StateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace Kavrello {

Q_DECLARE_LOGGING_CATEGORY(sessionPersistenceLog)

namespace {

// Live windows by session id, so that a deletion by id and the flush at termination reach them.
QHash<QUuid, KavrelloSessionPersistence*>& liveWindows()
{
    static QHash<QUuid, KavrelloSessionPersistence*> windows;
    return windows;
}

// The window starts afresh; the user is told, and the old file stays for them.
void keepAside(const QString& path, const QString& reason)
{
    const QString aside = Platform::StateFile::keepAside(path, QStringLiteral("the session"), reason);
    if (!aside.isEmpty())
        qCWarning(sessionPersistenceLog, "Unreadable session snapshot kept as %s", qPrintable(aside));
}

} // namespace

// Members initialise in the order of their declaration, so `directory_` is settled before
// `filePath_` is built from it. The counter is shared because a queued write may still refer to it
// after the window is gone.
KavrelloSessionPersistence::KavrelloSessionPersistence(const QUuid& sessionID, Options options)
    : sessionID_(sessionID)
    , directory_(options.directory.isEmpty() ? sessionDirectory() : options.directory)
    , filePath_(filePath(sessionID, directory_))
    , disabled_(options.disabled)
    , timer_((options.timers ? options.timers : AppMessaging::KavrelloTimerSource::eventLoop())->makeTimer())
    , generation_(std::make_shared<std::atomic<quint64>>(0))
{
    QDir().mkpath(directory_);
    liveWindows().insert(sessionID_, this);
}

KavrelloSessionPersistence::~KavrelloSessionPersistence()
{
    // A pending write outlives its window, as a closed window's file is deleted separately.
    if (pending_ && !held_)
        writePending();
    // Another window with the same id may have replaced the entry, and must stay registered when
    // this one goes.
    if (liveWindows().value(sessionID_) == this)
        liveWindows().remove(sessionID_);
}

void KavrelloSessionPersistence::save(KavrelloSessionSnapshot snapshot)
{
    if (disabled_)
        return;
    pending_ = std::move(snapshot);
    if (held_)
        return;
    // Saves at 0 s and 1 s give one write, at 2.5 s, of the second snapshot.
    timer_->start(debounceMilliseconds, [this] { writePending(); });
}

void KavrelloSessionPersistence::setHeld(bool held)
{
    if (held == held_)
        return;
    held_ = held;
    if (held_)
        timer_->stop();
    else if (pending_ && !disabled_)
        timer_->start(debounceMilliseconds, [this] { writePending(); });
}

void KavrelloSessionPersistence::writePending()
{
    timer_->stop();
    if (!pending_)
        return;
    // `fetch_add` returns the old value: a counter at 4 becomes 5 and the write carries 5. A
    // deletion then raises it to 6, which shows a queued 5 to be outdated.
    const quint64 generation = generation_->fetch_add(1) + 1;
    KavrelloSessionWriter::shared().write(filePath_, std::move(*pending_), generation_, generation);
    pending_.reset();
}

void KavrelloSessionPersistence::writeNow(KavrelloSessionSnapshot snapshot)
{
    if (disabled_)
        return;
    pending_ = std::move(snapshot);
    if (held_)
        return;
    writePending();
    KavrelloSessionWriter::shared().waitUntilIdle();
}

void KavrelloSessionPersistence::deleteSession()
{
    deleteSession(sessionID_, directory_);
}

void KavrelloSessionPersistence::flushAll()
{
    // Providers run inside this loop and must not create or destroy a window, which would change
    // the hash being walked. Without a provider the pending snapshot is written, if there is one.
    for (KavrelloSessionPersistence* window : std::as_const(liveWindows())) {
        if (window->disabled_ || window->held_)
            continue;
        if (window->currentSnapshot_)
            window->pending_ = window->currentSnapshot_();
        window->writePending();
    }
    KavrelloSessionWriter::shared().waitUntilIdle();
}

QString KavrelloSessionPersistence::sessionDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tolva/SessionSnapshots");
}

QString KavrelloSessionPersistence::fileName(const QUuid& sessionID)
{
    return QStringLiteral("window-%1.json").arg(uuidText(sessionID));
}

QString KavrelloSessionPersistence::filePath(const QUuid& sessionID, const QString& directory)
{
    return QDir(directory).filePath(fileName(sessionID));
}

std::optional<KavrelloSessionSnapshot> KavrelloSessionPersistence::load(const QUuid& sessionID, const QString& directory)
{
    const QString path = filePath(sessionID, directory);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        keepAside(path, file.errorString());
        return std::nullopt;
    }
    const auto snapshot = KavrelloSessionSnapshot::decoded(file.readAll());
    file.close();
    if (!snapshot) {
        qCWarning(sessionPersistenceLog, "Session snapshot unreadable: %s", qPrintable(snapshot.error().description()));
        keepAside(path, snapshot.error().description());
        return std::nullopt;
    }
    if (snapshot->version != 1) {
        keepAside(path, QStringLiteral("version %1 is not known").arg(snapshot->version));
        return std::nullopt;
    }
    // Readable but with nothing to restore: the file stays in place, and the window's next write
    // replaces it.
    if (snapshot->workspaceAreas.isEmpty())
        return std::nullopt;
    return *snapshot;
}

void KavrelloSessionPersistence::deleteSession(const QUuid& sessionID, const QString& directory)
{
    const QString path = filePath(sessionID, directory);
    // The same id can be open on another folder, so the path must match too. The window stays
    // registered, and a later `save` would write the file again.
    if (KavrelloSessionPersistence* window = liveWindows().value(sessionID); window && window->filePath_ == path) {
        window->timer_->stop();
        window->pending_.reset();
        window->generation_->fetch_add(1);
    }
    KavrelloSessionWriter::shared().remove({ path, path + QStringLiteral(".tmp") });
    KavrelloSessionWriter::shared().waitUntilIdle();
}

bool KavrelloSessionPersistence::isDisabledForAutomation(const QStringList& arguments)
{
    bool automation = false;
    for (const QString& argument : arguments) {
        // Tested first, as this argument also begins with "--uitest". It decides wherever it
        // stands: after "--uitest-a" the answer is still false.
        if (argument == u"--uitest-session-restoration")
            return false;
        if (argument.startsWith(u"--uitest"))
            automation = true;
    }
    return automation;
}

} // namespace Kavrello
