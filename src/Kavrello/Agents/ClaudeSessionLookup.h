#pragma once

#include "Kavrello/Agents/AgentKind.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Kavrello {

// Finds the Claude Code session running under a pane's shell: Claude Code keeps one JSON file per
// running session in ~/.claude/sessions, with its process id ("pid") and its session id
// ("sessionId"). It is asked at every session snapshot, so it keeps what it parsed: the folder is
// watched (inotify) and only the files that changed are read again; without a watch every file is
// looked at, and parsed again only when its size or modification time changed. A file whose
// process has ended is not weighed again until it changes. Main thread only.
class ClaudeSessionLookup {
public:
    // A process's parent; none when it cannot be read.
    using ParentLookup = std::function<std::optional<pid_t>(pid_t)>;

    static constexpr int maximumDepth = 8;

    // The folder is "<home>/.claude/sessions".
    explicit ClaudeSessionLookup(QString home);
    ~ClaudeSessionLookup();
    ClaudeSessionLookup(const ClaudeSessionLookup&) = delete;
    ClaudeSessionLookup& operator=(const ClaudeSessionLookup&) = delete;

    struct Session {
        pid_t pid = 0;
        QString sessionId;
    };
    // The session of the newest file (by modification time; the first listed among equals) whose
    // process is the shell or lies at most eight parent steps below it.
    std::optional<QString> claudeSessionId(pid_t shell);
    // The same, with the Claude Code process that runs it.
    std::optional<Session> claudeSession(pid_t shell);

    // The conversations Claude Code kept in a home ("<home>/.claude/projects/<folder>/<id>.jsonl"),
    // the projects folder listed once.
    class Conversations {
    public:
        explicit Conversations(const QString& home);
        bool has(const QString& sessionId) const;

    private:
        QString projects_;
        QStringList folders_;
    };

    // Whether the agent of `kind` can start the stored session again, Claude Code looking in the
    // home it runs with: one answer for History's rows, a pane row's Resume Agent Session and
    // Restart Claude. Claude Code keeps a session's conversation only from its first message
    // ("--resume" of one without ends at once with an error); the other agents resume any session
    // they named.
    static bool canResume(AgentKind kind, const QString& sessionId, const Conversations& claude);

    // The process is the ancestor or has it among its parents within `maxDepth` steps.
    static bool isProcessDescendant(pid_t process, pid_t ancestor, int maxDepth, const ParentLookup& parent = {});

private:
    struct CachedFile {
        // Listing order, which breaks ties between equal times.
        std::uint64_t order = 0;
        // False when its status could not be read: then it is read at every call and counts as
        // older than any dated file.
        bool dated = false;
        off_t size = 0;
        timespec modified {};
        // Empty when the file holds no usable pid and session id.
        std::optional<pid_t> pid;
        QString sessionId;
        // Its process was found gone.
        bool ended = false;
    };

    // Arms the watch when it can and takes its events; true when `files_` and `changed_` tell
    // the folder's state without listing it.
    bool followChanges();
    // Lists the folder; false when it cannot be listed.
    bool rescan();
    // Reads the file's status and, when it changed, its content; forgets it when it is gone.
    void refresh(const std::string& name);
    // The file at `path` (relative to the folder descriptor), reusing `known` when its size and
    // time are the same.
    CachedFile examine(int folder, const char* path, const CachedFile* known) const;

    // "<home>/.claude/sessions", encoded for the system.
    std::string folderPath_;
    int notify_ = -1;
    int watch_ = -1;
    // `files_` mirrors the folder apart from the names in `changed_`.
    bool current_ = false;
    std::unordered_set<std::string> changed_;
    std::unordered_map<std::string, CachedFile> files_;
    std::uint64_t nextOrder_ = 0;
};

} // namespace Kavrello
