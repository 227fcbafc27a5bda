#pragma once

#include <memory>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace GitTestSupport {

// One finished git run.
struct GitRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

// A temporary repository made with the real git. HOME, git's global and system configuration
// are isolated, author and committer are fixed and every run's dates step one second from a
// fixed start, so two runs of a test see the same history. Runs fail loudly: a setup command
// that fails throws, so a broken fixture never looks like a parser fault.
class GitTestRepository {
public:
    // An empty repository on branch "main" in a fresh temporary folder.
    GitTestRepository();
    ~GitTestRepository();
    GitTestRepository(const GitTestRepository&) = delete;
    GitTestRepository& operator=(const GitTestRepository&) = delete;

    // The working tree's folder, and the temporary folder holding it and its companions.
    QString path() const { return path_; }
    QUrl url() const { return QUrl::fromLocalFile(path_); }
    QString sandbox() const;
    QString absolute(const QString& relative) const { return path_ + u'/' + relative; }

    // The environment git runs in here: the isolated one, without the pinned configuration.
    QProcessEnvironment environment() const { return environment_; }

    // Runs git in `directory` (the working tree by default) with the pinned configuration the
    // service uses, so the output is what the readers see. `git` throws on a non-zero exit.
    GitRun tryGit(const QStringList& arguments, const QString& directory = {}) const;
    QString git(const QStringList& arguments, const QString& directory = {}) const;

    void write(const QString& relative, const QByteArray& content) const;
    void append(const QString& relative, const QByteArray& content) const;
    void remove(const QString& relative) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Adds everything and commits; returns the new commit's full hash.
    QString commitAll(const QString& message) const;
    // Checks out the branch and makes that many commits on it, each changing a file named
    // after the branch.
    void commitOn(const QString& branch, int commits) const;

    // A bare repository "remote.git" beside the working tree as "origin", with main pushed and
    // tracked. Returns the bare repository's path.
    QString addBareRemote() const;
    // A second clone of the remote, for commits the working tree has not fetched yet.
    QString cloneRemote(const QString& name) const;

    // Merges a branch into main that leaves every kind of unmerged path: both modified (UU),
    // both added (AA), deleted by them (UD), deleted by us (DU), and a rename to two names
    // that leaves the source deleted on both sides (DD) and the targets added by us (AU) and
    // by them (UA). Returns the paths by code.
    QHash<QString, QString> makeEveryConflict() const;

    // File names git has to quote or that look like pathspec magic or options.
    static QStringList awkwardPaths();

private:
    std::unique_ptr<QTemporaryDir> directory_;
    QString path_;
    QProcessEnvironment environment_;
    mutable int tick_ = 0;
};

} // namespace GitTestSupport
