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
constexpr std::uint32_t directoryMask = IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR;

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

std::unique_ptr<GitHeadMonitor> GitHeadMonitor::create(const QUrl& gitDir)
{
    std::unique_ptr<GitHeadMonitor> monitor(new GitHeadMonitor(gitDir));
    monitor->ensureReflogExists();
    monitor->lastRef_ = monitor->readHEAD();
    if (!monitor->startWatching())
        return nullptr;
    monitor->directoryWatch_ = HeadWatchHub::instance()->add(gitDir.toLocalFile(), directoryMask, monitor.get());
    return monitor;
}

void GitHeadMonitor::stop()
{
    if (reflogWatch_ >= 0)
        HeadWatchHub::instance()->remove(reflogWatch_, this);
    if (directoryWatch_ >= 0)
        HeadWatchHub::instance()->remove(directoryWatch_, this);
    reflogWatch_ = -1;
    directoryWatch_ = -1;
}

bool GitHeadMonitor::startWatching()
{
    reflogWatch_ = HeadWatchHub::instance()->add(reflogPath_, reflogMask, this);
    return reflogWatch_ >= 0;
}

void GitHeadMonitor::handleEvent(int watch, std::uint32_t mask, const QString& name)
{
    if (watch == reflogWatch_ && reflogWatch_ >= 0) {
        if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
            restartWatching();
        else if (mask & IN_MODIFY)
            checkHead();
    } else if (watch == directoryWatch_ && directoryWatch_ >= 0) {
        if (mask & IN_IGNORED)
            directoryWatch_ = -1;
        else if (name == QLatin1String("HEAD"))
            checkHead();
    }
}

void GitHeadMonitor::handleOverflow()
{
    if (isWatching())
        checkHead();
}

void GitHeadMonitor::restartWatching()
{
    HeadWatchHub::instance()->remove(reflogWatch_, this);
    reflogWatch_ = -1;
    ensureReflogExists();
    if (startWatching())
        checkHead();
}

void GitHeadMonitor::checkHead()
{
    const std::optional<QString> current = readHEAD();
    const bool changed = current != lastRef_;
    lastRef_ = current;
    if (onHeadMoved)
        onHeadMoved(changed);
}

void GitHeadMonitor::ensureReflogExists() const
{
    if (QFileInfo::exists(reflogPath_))
        return;
    QDir().mkpath(QFileInfo(reflogPath_).path());
    QFile file(reflogPath_);
    (void)file.open(QIODevice::WriteOnly | QIODevice::Append);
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
