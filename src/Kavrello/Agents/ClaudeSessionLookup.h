#pragma once

#include <QString>

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace Kavrello {

// Finds the Claude Code session running under a pane's shell: Claude Code keeps one JSON file per
// running session in ~/.claude/sessions, with its process id ("pid") and its session id
// ("sessionId"). It is asked at every session snapshot, so each file is parsed once for as long
// as its name, size and modification time stay the same. Main thread only.
class ClaudeSessionLookup {
public:
    // A process's parent; none when it cannot be read.
    using ParentLookup = std::function<std::optional<pid_t>(pid_t)>;

    static constexpr int maximumDepth = 8;

    // The folder is "<home>/.claude/sessions".
    explicit ClaudeSessionLookup(QString home);

    // The session of the newest file (by modification time; the first listed among equals) whose
    // process is the shell or lies at most eight parent steps below it.
    std::optional<QString> claudeSessionId(pid_t shell);

    // The process is the ancestor or has it among its parents within `maxDepth` steps.
    static bool isProcessDescendant(pid_t process, pid_t ancestor, int maxDepth, const ParentLookup& parent = {});

private:
    struct CachedFile {
        off_t size = 0;
        timespec modified {};
        // Empty when the file holds no usable pid and session id.
        std::optional<pid_t> pid;
        QString sessionId;
    };

    QString folder_;
    std::unordered_map<std::string, CachedFile> files_;
};

} // namespace Kavrello
