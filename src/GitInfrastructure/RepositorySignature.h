#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

namespace GitInfrastructure {

// What the repository monitor reads of the disk; the local file system unless a test counts the
// reads.
class RepositoryFileSystem {
public:
    struct Item {
        bool isDirectory = false;
        qint64 modifiedNanoseconds = 0; // since 1970, as precise as the file system keeps it
    };

    virtual ~RepositoryFileSystem() = default;
    // The item at the path, symbolic links followed; nothing when it cannot be read.
    virtual std::optional<Item> item(const QString& path) const = 0;
    // A small file's bytes; nothing when it cannot be read.
    virtual std::optional<QByteArray> read(const QString& path) const = 0;

    static std::shared_ptr<const RepositoryFileSystem> local();
};

// A small fingerprint of a folder's git metadata: whether ".git" is there and when HEAD, the
// HEAD reflog, the index, the branch refs, the worktree list and the packed refs last changed.
// One capture costs one existence check, at most two small reads and six attribute reads.
struct RepositorySignature {
    // The checkout's own git directory and the one it shares with its repository's other
    // worktrees (the same for an ordinary checkout).
    struct GitDirs {
        QString gitDir;
        QString commonDir;

        // The directories of a ".git" folder, or of a ".git" file naming one with "gitdir:" (a
        // linked worktree or a submodule) and its "commondir" file; nothing when it names none.
        static std::optional<GitDirs> resolve(const QString& dotGit, const RepositoryFileSystem& fileSystem);

        bool operator==(const GitDirs&) const = default;
    };

    bool exists = false;
    std::optional<qint64> headDate;
    std::optional<qint64> reflogDate;
    std::optional<qint64> indexDate;
    std::optional<qint64> refsHeadsDate;
    std::optional<qint64> worktreesDate;
    std::optional<qint64> packedRefsDate;

    static RepositorySignature capture(const QString& folder, const RepositoryFileSystem& fileSystem);

    bool operator==(const RepositorySignature&) const = default;
};

} // namespace GitInfrastructure
