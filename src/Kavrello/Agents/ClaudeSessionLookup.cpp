#include "Kavrello/Agents/ClaudeSessionLookup.h"

#include "Platform/ProcessStat.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <dirent.h>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

namespace Kavrello {

namespace {

bool later(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The pid and session id of one session file; none when it has no usable pair.
std::pair<std::optional<pid_t>, QString> readSessionFile(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile file;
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
    if (number != std::floor(number) || number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max())
        return {};
    return { pid_t(number), session.toString() };
}

} // namespace

ClaudeSessionLookup::ClaudeSessionLookup(QString home)
    : folder_(QDir(home).filePath(QStringLiteral(".claude/sessions")))
{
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

std::optional<QString> ClaudeSessionLookup::claudeSessionId(pid_t shell)
{
    const QByteArray path = QFile::encodeName(folder_);
    DIR* directory = ::opendir(path.constData());
    if (!directory) {
        files_.clear();
        return std::nullopt;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(directory, ::closedir);
    const int folder = ::dirfd(directory);

    // Parents read once per call: many sessions share their ancestors.
    std::unordered_map<pid_t, std::optional<pid_t>> parents;
    std::unordered_set<pid_t> gone;
    const ParentLookup parent = [&parents, &gone](pid_t pid) {
        const auto found = parents.find(pid);
        if (found != parents.end())
            return found->second;
        // Most files are of sessions that ended: a signal test tells those apart at a fraction of
        // a /proc read.
        if (::kill(pid, 0) != 0 && errno == ESRCH) {
            parents.emplace(pid, std::nullopt);
            gone.insert(pid);
            return std::optional<pid_t>();
        }
        const auto stat = Platform::ProcessStat::read(pid);
        const std::optional<pid_t> up = stat ? std::optional(stat->parent) : std::nullopt;
        parents.emplace(pid, up);
        return up;
    };

    std::unordered_map<std::string, CachedFile> seen;
    std::optional<QString> best;
    timespec bestDate {};
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= 5 || !name.ends_with(".json"))
            continue;
        // A file of a session that ended cannot match, whatever it holds now: its process is
        // gone, and a new process of that id would be alive. It is not even looked at.
        const auto known = files_.find(std::string(name));
        if (known != files_.end() && known->second.pid && *known->second.pid > 1 && !parent(*known->second.pid)
            && gone.contains(*known->second.pid)) {
            seen.emplace(known->first, known->second);
            continue;
        }
        struct stat info {};
        CachedFile file;
        timespec date {};
        if (::fstatat(folder, entry->d_name, &info, 0) == 0) {
            date = info.st_mtim;
            if (known != files_.end() && known->second.size == info.st_size && sameTime(known->second.modified, date)) {
                file = known->second;
            } else {
                std::tie(file.pid, file.sessionId) = readSessionFile(folder, entry->d_name);
                file.size = info.st_size;
                file.modified = date;
            }
            seen.emplace(std::string(name), file);
        } else {
            // Without a date it is read every time, and counts as older than any dated match.
            std::tie(file.pid, file.sessionId) = readSessionFile(folder, entry->d_name);
            date = { std::numeric_limits<time_t>::min(), 0 };
        }
        if (!file.pid || !isProcessDescendant(*file.pid, shell, maximumDepth, parent))
            continue;
        if (!best || later(date, bestDate)) {
            best = file.sessionId;
            bestDate = date;
        }
    }
    files_ = std::move(seen);
    return best;
}

} // namespace Kavrello
