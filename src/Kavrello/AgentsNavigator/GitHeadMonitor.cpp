#include "Kavrello/AgentsNavigator/GitHeadMonitor.h"

#include "Platform/InotifyNotifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>

#include <sys/inotify.h>

namespace Kavrello {

namespace {

Q_LOGGING_CATEGORY(headMonitorLog, "tolva.gitHeadMonitor", QtWarningMsg)

constexpr std::uint32_t reflogMask = IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF;
// git replaces HEAD by renaming "HEAD.lock" over it; a tool that rewrites it in place closes it.
// "logs" appearing means a reflog may follow.
constexpr std::uint32_t directoryMask = IN_MOVED_TO | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The reflog's folder while the reflog is missing: git creates it by appending, or renames it in.
constexpr std::uint32_t logsMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The checkout's own folder: its going, or its ".git" going. A folder deleted while a shell sits
// in it reports its own deletion only once the shell leaves; its ".git" entry goes at once.
constexpr std::uint32_t worktreeMask = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The one inotify instance of every HEAD monitor, read by the main thread's event loop. A path
// two monitors watch (two windows on one checkout) has one kernel watch, kept while either uses it.
class HeadWatchHub : public QObject {
public:
    static HeadWatchHub* instance()
    {
        static QPointer<HeadWatchHub> hub;
        if (!hub)
            hub = new HeadWatchHub(QCoreApplication::instance());
        return hub;
    }

    int add(const QString& path, std::uint32_t mask, GitHeadMonitor* monitor)
    {
        if (!notifier_)
            return -1;
        const auto watch = notifier_->reader().addWatch(path, mask);
        if (!watch) {
            qCWarning(headMonitorLog) << "cannot watch" << path << watch.error().message();
            return -1;
        }
        QList<QPointer<GitHeadMonitor>>& users = users_[*watch];
        if (!users.contains(monitor))
            users.append(monitor);
        return *watch;
    }

    void remove(int watch, GitHeadMonitor* monitor)
    {
        const auto found = users_.find(watch);
        if (found == users_.end())
            return;
        found->removeAll(monitor);
        found->removeAll(nullptr);
        if (found->isEmpty()) {
            users_.erase(found);
            if (notifier_)
                notifier_->reader().removeWatch(watch);
        }
    }

private:
    explicit HeadWatchHub(QObject* parent)
        : QObject(parent)
    {
        auto created = Platform::InotifyNotifier::create(this);
        if (!created) {
            qCWarning(headMonitorLog) << "no inotify instance:" << created.error().message();
            return;
        }
        notifier_ = std::move(*created);
        connect(notifier_.get(), &Platform::InotifyNotifier::eventsRead, this, &HeadWatchHub::dispatch);
    }

    void dispatch(const QList<Platform::InotifyEvent>& events)
    {
        for (const Platform::InotifyEvent& event : events) {
            if (event.isOverflow()) {
                QList<QPointer<GitHeadMonitor>> everyone;
                for (const auto& users : std::as_const(users_))
                    everyone += users;
                for (const QPointer<GitHeadMonitor>& monitor : everyone) {
                    if (monitor)
                        monitor->handleOverflow();
                }
                continue;
            }
            // A copy: a monitor re-arming or going away changes the table.
            const QList<QPointer<GitHeadMonitor>> users = users_.value(event.watch);
            if (event.isWatchRemoved())
                users_.remove(event.watch);
            for (const QPointer<GitHeadMonitor>& monitor : users) {
                if (monitor)
                    monitor->handleEvent(event.watch, event.mask, event.fileName());
            }
        }
    }

    std::unique_ptr<Platform::InotifyNotifier> notifier_;
    QHash<int, QList<QPointer<GitHeadMonitor>>> users_;
};

} // namespace

GitHeadMonitor::GitHeadMonitor(QUrl gitDir)
    : gitDir_(std::move(gitDir))
    , reflogPath_(gitDir_.toLocalFile() + QStringLiteral("/logs/HEAD"))
{
}

GitHeadMonitor::~GitHeadMonitor()
{
    stop();
}

std::unique_ptr<GitHeadMonitor> GitHeadMonitor::create(const QUrl& gitDir, const std::optional<QUrl>& worktree)
{
    std::unique_ptr<GitHeadMonitor> monitor(new GitHeadMonitor(gitDir));
    monitor->directoryWatch_ = HeadWatchHub::instance()->add(gitDir.toLocalFile(), directoryMask, monitor.get());
    if (monitor->directoryWatch_ < 0)
        return nullptr;
    if (worktree && worktree->isLocalFile())
        monitor->worktreeWatch_ = HeadWatchHub::instance()->add(worktree->toLocalFile(), worktreeMask, monitor.get());
    monitor->lastRef_ = monitor->readHEAD();
    monitor->watchReflog();
    return monitor;
}

void GitHeadMonitor::stop()
{
    dropWatch(reflogWatch_);
    dropWatch(logsWatch_);
    dropWatch(directoryWatch_);
    dropWatch(worktreeWatch_);
}

void GitHeadMonitor::dropWatch(int& watch)
{
    if (watch >= 0)
        HeadWatchHub::instance()->remove(watch, this);
    watch = -1;
}

bool GitHeadMonitor::watchReflog()
{
    if (reflogWatch_ >= 0)
        return true;
    // The folder first, then the file: a reflog git makes between the two is still seen.
    if (logsWatch_ < 0 && QFileInfo(QFileInfo(reflogPath_).path()).isDir())
        logsWatch_ = HeadWatchHub::instance()->add(QFileInfo(reflogPath_).path(), logsMask, this);
    if (QFileInfo::exists(reflogPath_))
        reflogWatch_ = HeadWatchHub::instance()->add(reflogPath_, reflogMask, this);
    if (reflogWatch_ >= 0)
        dropWatch(logsWatch_);
    return reflogWatch_ >= 0;
}

void GitHeadMonitor::handleEvent(int watch, std::uint32_t mask, const QString& name)
{
    if (watch < 0)
        return;
    if (watch == reflogWatch_) {
        if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
            // Gone or replaced: the file now at the path is watched when there is one; when there
            // is none, nothing is made in its place, and its folder tells when git writes it again.
            dropWatch(reflogWatch_);
            if (watchReflog())
                checkHead();
        } else if (mask & IN_MODIFY) {
            checkHead();
        }
    } else if (watch == logsWatch_) {
        if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
            dropWatch(logsWatch_);
        else if (name == QLatin1String("HEAD") && watchReflog())
            checkHead();
    } else if (watch == worktreeWatch_) {
        if ((mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) || ((mask & (IN_DELETE | IN_MOVED_FROM)) && name == QLatin1String(".git")))
            checkoutGone();
    } else if (watch == directoryWatch_) {
        if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
            // The git directory went (a removed worktree): nothing of it is watched any more.
            checkoutGone();
        } else if (name == QLatin1String("HEAD")) {
            checkHead();
        } else if (name == QLatin1String("logs") && reflogWatch_ < 0 && watchReflog()) {
            checkHead();
        }
    }
}

void GitHeadMonitor::handleOverflow()
{
    if (!isWatching())
        return;
    watchReflog();
    checkHead();
}

void GitHeadMonitor::checkoutGone()
{
    if (!isWatching())
        return;
    stop();
    lastRef_.reset();
    if (onHeadMoved)
        onHeadMoved(true);
}

void GitHeadMonitor::checkHead()
{
    const std::optional<QString> current = readHEAD();
    const bool changed = current != lastRef_;
    lastRef_ = current;
    if (onHeadMoved)
        onHeadMoved(changed);
}

std::optional<QString> GitHeadMonitor::readHEAD() const
{
    QFile file(gitDir_.toLocalFile() + QStringLiteral("/HEAD"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

std::optional<QUrl> GitHeadMonitor::gitDirectory(const QUrl& worktree)
{
    const QString folder = worktree.toLocalFile();
    const QFileInfo dotGit(folder + QStringLiteral("/.git"));
    if (!dotGit.exists())
        return std::nullopt;
    if (dotGit.isDir())
        return QUrl::fromLocalFile(dotGit.filePath());
    QFile file(dotGit.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("gitdir:")))
            continue;
        QStringView rest = QStringView(line).mid(7);
        while (!rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t'))
            rest = rest.mid(1);
        while (!rest.isEmpty() && (rest.back() == u' ' || rest.back() == u'\t' || rest.back() == u'\r'))
            rest.chop(1);
        if (rest.isEmpty())
            return std::nullopt;
        // Submodules write a path relative to the checkout; git reads it from there.
        const QString path = QDir(folder).absoluteFilePath(rest.toString());
        return QUrl::fromLocalFile(QDir::cleanPath(path));
    }
    return std::nullopt;
}

} // namespace Kavrello
