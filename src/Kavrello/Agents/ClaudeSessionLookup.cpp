/*
 * Finds the session running under a shell by matching the process ids stored in a folder of JSON
 * files against the shell's descendants. Each lookup first brings a cached table of those files up
 * to date: the queued inotify events give the names to refresh one by one, or the whole folder is
 * listed again when the events cannot vouch for the table. Both ways reuse a parsed entry whose
 * size and time are unchanged. The remaining candidates are then tried newest first by walking up
 * their parents. Table, watch and pending names are shared without a lock, so lookups must not
 * overlap.
 */
#include "Kavrello/Agents/ClaudeSessionLookup.h"

#include "Platform/ProcessStat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kavrello {

namespace {

// IN_ONLYDIR is no event: it makes arming the watch fail when the path is not a folder.
constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool later(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool isSessionFileName(std::string_view name)
{
    // The size test refuses a bare ".json"; "7.json", six characters long, passes.
    return name.size() > 5 && name.ends_with(".json");
}

// The pid and session id of one session file; none when it has no usable pair.
std::pair<std::optional<pid_t>, QString> readSessionFile(int folder, const char* path)
{
    const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile file;
    // Once open succeeds the QFile owns the descriptor and closes it; when it fails, the
    // descriptor is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QJsonValue pid = object.value(QStringLiteral("pid"));
    const QJsonValue session = object.value(QStringLiteral("sessionId"));
    if (!pid.isDouble() || !session.isString() || session.toString().isEmpty())
        return {};
    const double number = pid.toDouble();
    // Checked before the cast, because converting a double outside the integer's range is
    // undefined. A pid of 12.5 is refused too, its floor being 12.
    if (number != std::floor(number) || number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max())
        return {};
    return { pid_t(number), session.toString() };
}

} // namespace

ClaudeSessionLookup::ClaudeSessionLookup(QString home)
    : folderPath_(QFile::encodeName(QDir(home).filePath(QStringLiteral(".claude/sessions"))).toStdString())
{
}

ClaudeSessionLookup::~ClaudeSessionLookup()
{
    if (notify_ >= 0)
        ::close(notify_);
}

bool ClaudeSessionLookup::canResume(AgentKind kind, const QString& sessionId, const Conversations& claude)
{
    return !sessionId.isEmpty() && (kind != AgentKind::claude || claude.has(sessionId));
}

// A project folder created after this listing is not searched, while the transcripts themselves
// are looked up on disk at each call.
ClaudeSessionLookup::Conversations::Conversations(const QString& home)
    : projects_(QDir(home).filePath(QStringLiteral(".claude/projects")))
{
    // One folder per working folder, named after its path: the session's is not guessed.
    folders_ = QDir(projects_).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

bool ClaudeSessionLookup::Conversations::has(const QString& sessionId) const
{
    // The id becomes a file name, and a slash would make it a path into another folder.
    if (sessionId.isEmpty() || sessionId.contains(u'/'))
        return false;
    const QString transcript = u'/' + sessionId + QStringLiteral(".jsonl");
    for (const QString& folder : folders_) {
        if (QFileInfo(projects_ + u'/' + folder + transcript).isFile())
            return true;
    }
    return false;
}

bool ClaudeSessionLookup::isProcessDescendant(pid_t process, pid_t ancestor, int maxDepth, const ParentLookup& parent)
{
    if (maxDepth <= 0 || process < 2)
        return process == ancestor;
    const auto parentOf = [&](pid_t pid) -> std::optional<pid_t> {
        if (parent)
            return parent(pid);
        const auto stat = Platform::ProcessStat::read(pid);
        return stat ? std::optional(stat->parent) : std::nullopt;
    };
    pid_t current = process;
    // Each step compares one process, then reads its parent. With 50 under 40 under 30, ancestor
    // 30 is found at a `maxDepth` of 2: step 2 stands at 40 and its parent matches. At a
    // `maxDepth` of 1 the walk ends on 40 and answers false.
    for (int step = 1;; ++step) {
        if (current == ancestor)
            return true;
        const std::optional<pid_t> up = parentOf(current);
        if (!up || *up <= 0 || *up == current)
            return false;
        if (step == maxDepth)
            return *up == ancestor;
        current = *up;
        if (current <= 1)
            return current == ancestor;
    }
}

bool ClaudeSessionLookup::followChanges()
{
    if (notify_ < 0) {
        // Non-blocking, so that draining the queue ends with EAGAIN instead of waiting for the
        // next event.
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ < 0)
            return false;
    }
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = ::read(notify_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0) {
            if (length < 0 && errno != EAGAIN)
                current_ = false;
            break;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events vary in length: `len` counts the name with its padding, and is 0 for an event
            // on the folder itself.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Tested before the descriptor comparison, because an overflow event carries -1 as its
            // watch. Events were lost, so only a new listing can be relied on.
            if (event->mask & IN_Q_OVERFLOW)
                current_ = false;
            // Events still queued from a watch that was given up say nothing about the present
            // one.
            if (event->wd != watch_ || watch_ < 0)
                continue;
            if (event->mask & IN_IGNORED) {
                watch_ = -1;
                current_ = false;
            } else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // A moved folder would still be followed: the watch is for the place.
                ::inotify_rm_watch(notify_, watch_);
                watch_ = -1;
                current_ = false;
            } else if (event->len > 0 && isSessionFileName(event->name)) {
                // A set, so a file written several times between two lookups is refreshed once.
                changed_.insert(event->name);
            }
        }
    }
    if (watch_ < 0) {
        // Armed before the folder is listed, so nothing that changes meanwhile goes unseen.
        watch_ = ::inotify_add_watch(notify_, folderPath_.c_str(), watchedEvents);
        // A new watch knows nothing of earlier changes, so this call reports false and the caller
        // lists the folder. When arming failed, for instance because the folder does not exist
        // yet, the next call tries again.
        current_ = false;
    }
    return watch_ >= 0 && current_;
}

ClaudeSessionLookup::CachedFile ClaudeSessionLookup::examine(int folder, const char* path, const CachedFile* known) const
{
    CachedFile file;
    struct stat info {};
    if (::fstatat(folder, path, &info, 0) != 0) {
        std::tie(file.pid, file.sessionId) = readSessionFile(folder, path);
        return file;
    }
    // The reused entry keeps its `ended` mark; a changed file gets a fresh entry, so its process
    // is weighed again.
    if (known && known->dated && known->size == info.st_size && sameTime(known->modified, info.st_mtim))
        return *known;
    file.dated = true;
    file.size = info.st_size;
    file.modified = info.st_mtim;
    // Read after the status was taken: a write in between leaves the older time in the table,
    // which lets the next look notice it.
    std::tie(file.pid, file.sessionId) = readSessionFile(folder, path);
    return file;
}

bool ClaudeSessionLookup::rescan()
{
    DIR* directory = ::opendir(folderPath_.c_str());
    if (!directory)
        return false;
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(directory, ::closedir);
    std::unordered_map<std::string, CachedFile> listed;
    std::uint64_t order = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (!isSessionFileName(entry->d_name))
            continue;
        // The old table stays whole until the loop is over, since its entries are reused here.
        // Files no longer listed drop out with it.
        const auto known = files_.find(entry->d_name);
        CachedFile file = examine(::dirfd(directory), entry->d_name, known == files_.end() ? nullptr : &known->second);
        file.order = order++;
        listed.emplace(entry->d_name, std::move(file));
    }
    nextOrder_ = order;
    files_ = std::move(listed);
    return true;
}

void ClaudeSessionLookup::refresh(const std::string& name)
{
    const std::string path = folderPath_ + '/' + name;
    struct stat entry {};
    const auto known = files_.find(name);
    // Looks at the entry itself, not at what a link points to: a dangling link stays in the table
    // without a status.
    if (::lstat(path.c_str(), &entry) != 0) {
        if (known != files_.end())
            files_.erase(known);
        return;
    }
    CachedFile file = examine(AT_FDCWD, path.c_str(), known == files_.end() ? nullptr : &known->second);
    // A known file keeps its place among equal times; a new one goes after all those listed.
    file.order = known == files_.end() ? nextOrder_++ : known->second.order;
    files_.insert_or_assign(name, std::move(file));
}

std::optional<QString> ClaudeSessionLookup::claudeSessionId(pid_t shell)
{
    const auto found = claudeSession(shell);
    return found ? std::optional(found->sessionId) : std::nullopt;
}

std::optional<ClaudeSessionLookup::Session> ClaudeSessionLookup::claudeSession(pid_t shell)
{
    if (followChanges()) {
        // Files without a status are read at every call.
        for (const auto& [name, file] : files_) {
            // Names are gathered first, because refreshing adds to and erases from `files_`, which
            // must not happen while looping over it.
            if (!file.dated)
                changed_.insert(name);
        }
        for (const std::string& name : changed_)
            refresh(name);
        changed_.clear();
    } else {
        // The listing below covers the pending names as well.
        changed_.clear();
        if (!rescan()) {
            files_.clear();
            return std::nullopt;
        }
        // Without a watch the table cannot be kept up to date by events, so the next call lists
        // again.
        current_ = watch_ >= 0;
    }

    // Newest first: the first file that matches is the answer.
    std::vector<CachedFile*> candidates;
    // These pointers lead into `files_`, which must not gain or lose entries from here on. Through
    // them the `ended` mark lasts until later calls.
    candidates.reserve(files_.size());
    for (auto& [name, file] : files_) {
        if (file.pid && !file.ended)
            candidates.push_back(&file);
    }
    // Dated files come first, then the later time, then the lower order. Times 90, 100 and 100
    // with orders 0, 1 and 2 are tried as 1, 2, 0.
    std::sort(candidates.begin(), candidates.end(), [](const CachedFile* a, const CachedFile* b) {
        if (a->dated != b->dated)
            return a->dated;
        if (a->dated && !sameTime(a->modified, b->modified))
            return later(a->modified, b->modified);
        return a->order < b->order;
    });

    // Parents read once per call: many sessions share their ancestors.
    std::unordered_map<pid_t, std::optional<pid_t>> parents;
    // The parents are kept for this call only, as process ids are reused and processes change
    // parents.
    const ParentLookup parent = [&parents](pid_t pid) {
        const auto found = parents.find(pid);
        if (found != parents.end())
            return found->second;
        const auto stat = Platform::ProcessStat::read(pid);
        const std::optional<pid_t> up = stat ? std::optional(stat->parent) : std::nullopt;
        parents.emplace(pid, up);
        return up;
    };
    for (CachedFile* file : candidates) {
        const pid_t pid = *file->pid;
        // Most files are of sessions that ended: a signal test tells those apart at a fraction of
        // a /proc read, and such a file cannot match again until a new process writes it.
        if (pid > 1 && pid != shell && !parents.contains(pid) && ::kill(pid, 0) != 0 && errno == ESRCH) {
            file->ended = true;
            continue;
        }
        if (isProcessDescendant(pid, shell, maximumDepth, parent))
            return Session { pid, file->sessionId };
    }
    return std::nullopt;
}

} // namespace Kavrello
