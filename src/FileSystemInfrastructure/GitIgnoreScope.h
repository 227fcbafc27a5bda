#pragma once

#include "FileSystemInfrastructure/GitIgnoreMatcher.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace FileSystemInfrastructure {

// The ignore rules git applies to the entries of one folder, so that what git ignores is what the
// file tree and the search leave out: the folder's own ".gitignore" before those of the folders
// above it up to its repository's top, then the repository's "info/exclude", then the user's
// excludes file (core.excludesFile); within one file the last rule that matches decides. A folder
// holding ".git" is the top of a repository of its own, where only its own rules apply. What the
// repository's index tracks is never ignored, nor a folder holding a tracked file; everything else
// inside a folder the rules leave out is. A folder outside any repository is a top without
// "info/exclude" or index. Plain immutable values, safe to share between threads; every ignore file
// is read when its scope is made, the index when a rule first leaves something out.
class GitIgnoreScope : public std::enable_shared_from_this<GitIgnoreScope> {
public:
    // The rules of the user's excludes file; none when it is missing.
    using UserExcludes = std::shared_ptr<const GitIgnoreMatcher>;

    // The excludes file git reads for repositories around `folder`: core.excludesFile as git
    // reports it, else "$XDG_CONFIG_HOME/git/ignore" (or "~/.config/git/ignore"). Runs git.
    static QString userExcludesFile(const QString& folder);
    static UserExcludes readUserExcludes(const QString& path);

    // The scope of a folder (an absolute path): its repository is found above it and the ignore
    // files from the top down to it are read.
    static std::shared_ptr<const GitIgnoreScope> ofFolder(const QString& path, UserExcludes userExcludes);

    // The scope of one of this folder's subfolders.
    std::shared_ptr<const GitIgnoreScope> child(QByteArrayView name) const;

    // Whether git leaves out the entry of this folder with that name.
    bool ignores(QByteArrayView name, bool isDirectory) const;
    // Whether git leaves out the entry at a path below this folder ("/"-separated): an entry inside
    // a folder git leaves out is left out with it.
    bool ignoresBelow(QByteArrayView relativePath, bool isDirectory) const;

    const QByteArray& folder() const { return folder_; }

    struct Repository;
    GitIgnoreScope(std::shared_ptr<const GitIgnoreScope> parent, std::shared_ptr<const Repository> repository, UserExcludes userExcludes,
        QByteArray folder, QByteArray belowTop, bool excluded);

private:
    static std::shared_ptr<const GitIgnoreScope> top(const QByteArray& folder, UserExcludes userExcludes, bool isRepository);
    // What the rules alone say of a path below the top: the deepest ignore file with a rule for it
    // decides, then info/exclude, then the user's file.
    bool ruledOut(QByteArrayView path, bool isDirectory) const;

    std::shared_ptr<const GitIgnoreScope> parent_; // the folder above, in the same repository
    std::shared_ptr<const Repository> repository_;
    UserExcludes userExcludes_;
    QByteArray folder_;   // absolute
    QByteArray belowTop_; // below the repository's top, "" at the top
    GitIgnoreMatcher own_;
    bool excluded_ = false; // the rules leave this folder out; it shows for what it tracks
};

} // namespace FileSystemInfrastructure
