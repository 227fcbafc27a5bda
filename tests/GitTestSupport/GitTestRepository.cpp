/*
 * Builds throwaway repositories by running the real git as a child process under a controlled
 * environment. The constructor prepares the folders and the environment and then runs init; from
 * there nearly all work goes through tryGit, which starts the process and stamps the dates, and
 * git, which adds the throw on a non-zero exit. The higher-level helpers combine file writes with
 * such runs and leave the working tree on whichever branch they checked out last. A counter shared
 * by all runs supplies the dates, so the sequence of runs decides the timestamps in the history.
 */
#include "GitTestSupport/GitTestRepository.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include "GitInfrastructure/GitEnvironment.h"

namespace GitTestSupport {

namespace {

// 2024-01-01 00:00:00 UTC.
constexpr qint64 startOfDates = 1704067200;

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

} // namespace

GitTestRepository::GitTestRepository() : directory_(std::make_unique<QTemporaryDir>())
{
    if (!directory_->isValid())
        fail(QStringLiteral("cannot make a temporary folder"));
    // git reports paths with symbolic links resolved. Resolving the temporary folder first lets
    // tests compare those paths with path_ as plain text.
    const QString root = QFileInfo(directory_->path()).canonicalFilePath();
    path_ = root + QStringLiteral("/repo");
    const QString home = root + QStringLiteral("/home");
    QDir().mkpath(path_);
    QDir().mkpath(home);
    // Creates an empty global configuration file; the temporary QFile closes it again at the end
    // of the statement.
    QFile(home + QStringLiteral("/.gitconfig")).open(QIODevice::WriteOnly);

    environment_ = QProcessEnvironment::systemEnvironment();
    // Inherited variables such as GIT_DIR or GIT_INDEX_FILE would point the runs at another
    // repository. keys() returns a list of its own, so removing entries inside the loop is fine.
    // The GIT_ variables the tests do want are inserted afterwards, or this loop would delete them
    // too.
    for (const QString& name : environment_.keys())
        if (name.startsWith(u"GIT_"))
            environment_.remove(name);
    environment_.insert(QStringLiteral("HOME"), home);
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment_.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment_.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), home + QStringLiteral("/.gitconfig"));
    environment_.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Tolva Test"));
    environment_.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("test@tolva.invalid"));
    environment_.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Tolva Test"));
    environment_.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("test@tolva.invalid"));
    // Keeps git's messages untranslated on machines set to another language.
    environment_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment_.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // Has to come after path_ and environment_ are filled in, because tryGit reads both.
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    git({QStringLiteral("config"), QStringLiteral("advice.detachedHead"), QStringLiteral("false")});
}

GitTestRepository::~GitTestRepository() = default;

QString GitTestRepository::sandbox() const { return QFileInfo(path_).path(); }

// A non-zero exit is returned as an ordinary result for the caller to judge. It throws when git
// cannot be started, crashes or runs longer than two minutes.
GitRun GitTestRepository::tryGit(const QStringList& arguments, const QString& directory) const
{
    QProcessEnvironment environment = GitInfrastructure::GitEnvironment::forGit(environment_);
    // Each run takes the next second, even one that only reads, so an extra call shifts the dates
    // of later commits. init uses 0 and config 1; a commitAll right after spends 2 on add and 3 on
    // commit, which dates that commit 1704067203.
    const QString date = QStringLiteral("@%1 +0000").arg(startOfDates + tick_++);
    environment.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
    environment.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory.isEmpty() ? path_ : directory);
    // A command that tries to read input sees the end of it at once instead of waiting until the
    // timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("git"), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("git %1 did not finish").arg(arguments.join(u' ')));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString GitTestRepository::git(const QStringList& arguments, const QString& directory) const
{
    const GitRun run = tryGit(arguments, directory);
    if (!run.ok())
        fail(QStringLiteral("git %1 failed (%2): %3").arg(arguments.join(u' ')).arg(run.exitCode).arg(QString::fromUtf8(run.err)));
    return QString::fromUtf8(run.out);
}

void GitTestRepository::write(const QString& relative, const QByteArray& content) const
{
    const QString target = absolute(relative);
    // Missing parent folders are created first, so nested paths can be written directly.
    QDir().mkpath(QFileInfo(target).path());
    QFile file(target);
    // A short write counts as a failure too, so a test never goes on with half a file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        fail(QStringLiteral("cannot write ") + target);
}

void GitTestRepository::append(const QString& relative, const QByteArray& content) const
{
    QFile file(absolute(relative));
    if (!file.open(QIODevice::Append) || file.write(content) != content.size())
        fail(QStringLiteral("cannot append to ") + relative);
}

void GitTestRepository::remove(const QString& relative) const
{
    const QString target = absolute(relative);
    // A folder is removed with its contents and anything else as a single file; a path that does
    // not exist takes the file branch and throws.
    if (QFileInfo(target).isDir() ? !QDir(target).removeRecursively() : !QFile::remove(target))
        fail(QStringLiteral("cannot remove ") + target);
}

QByteArray GitTestRepository::read(const QString& relative) const
{
    QFile file(absolute(relative));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + relative);
    return file.readAll();
}

bool GitTestRepository::exists(const QString& relative) const { return QFileInfo::exists(absolute(relative)); }

// Staging with -A includes deletions and new files. --allow-empty lets a call with no changes
// still make a commit, which tests use to lengthen a history.
QString GitTestRepository::commitAll(const QString& message) const
{
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"), message});
    return git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
}

void GitTestRepository::commitOn(const QString& branch, int commits) const
{
    git({QStringLiteral("checkout"), QStringLiteral("-q"), branch});
    // A slash would turn the name into a folder, so feature/login writes feature-login.txt.
    const QString file = QString(branch).replace(u'/', u'-') + QStringLiteral(".txt");
    for (int i = 0; i < commits; ++i) {
        // The content restarts at 0 with each call, so a second call on the same branch may begin
        // with an unchanged file; the commit is made all the same.
        write(file, QByteArray::number(i) + '\n');
        commitAll(branch + u' ' + QString::number(i));
    }
}

// Needs at least one commit on main, since the push fails on an unborn branch. It works once per
// repository, because adding origin a second time is an error.
QString GitTestRepository::addBareRemote() const
{
    const QString remote = sandbox() + QStringLiteral("/remote.git");
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("-b"), QStringLiteral("main"), remote});
    git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote});
    git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("main")});
    return remote;
}

QString GitTestRepository::cloneRemote(const QString& name) const
{
    const QString clone = sandbox() + u'/' + name;
    // Expects addBareRemote to have run, as it clones from the fixed path that method creates.
    git({QStringLiteral("clone"), QStringLiteral("-q"), sandbox() + QStringLiteral("/remote.git"), clone});
    return clone;
}

// Must start on main, and ends there with the merge unfinished and its conflicts in the index. In
// each code the first letter is our side and the second theirs: deleted-by-them.txt is changed on
// main and removed on the other branch, hence UD.
QHash<QString, QString> GitTestRepository::makeEveryConflict() const
{
    QByteArray paragraph;
    // Forty distinct lines give git's rename detection enough matching content to pair the old
    // name with the new one on each side.
    for (int i = 0; i < 40; ++i)
        paragraph += "line " + QByteArray::number(i) + " of a file long enough to be found again after a rename\n";
    write(QStringLiteral("both-modified.txt"), "base\n");
    write(QStringLiteral("deleted-by-them.txt"), "base\n");
    write(QStringLiteral("deleted-by-us.txt"), "base\n");
    write(QStringLiteral("renamed.txt"), paragraph);
    commitAll(QStringLiteral("base"));

    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("theirs")});
    write(QStringLiteral("both-modified.txt"), "theirs\n");
    write(QStringLiteral("both-added.txt"), "theirs\n");
    remove(QStringLiteral("deleted-by-them.txt"));
    write(QStringLiteral("deleted-by-us.txt"), "theirs\n");
    git({QStringLiteral("mv"), QStringLiteral("renamed.txt"), QStringLiteral("renamed-by-them.txt")});
    commitAll(QStringLiteral("theirs"));

    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    write(QStringLiteral("both-modified.txt"), "ours\n");
    write(QStringLiteral("both-added.txt"), "ours\n");
    write(QStringLiteral("deleted-by-them.txt"), "ours\n");
    remove(QStringLiteral("deleted-by-us.txt"));
    git({QStringLiteral("mv"), QStringLiteral("renamed.txt"), QStringLiteral("renamed-by-us.txt")});
    commitAll(QStringLiteral("ours"));

    // Uses tryGit because a conflicting merge exits non-zero, which git would turn into an
    // exception.
    if (tryGit({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("theirs")}).ok())
        fail(QStringLiteral("the merge was meant to conflict"));
    return {
        {QStringLiteral("UU"), QStringLiteral("both-modified.txt")},   {QStringLiteral("AA"), QStringLiteral("both-added.txt")},
        {QStringLiteral("UD"), QStringLiteral("deleted-by-them.txt")}, {QStringLiteral("DU"), QStringLiteral("deleted-by-us.txt")},
        {QStringLiteral("DD"), QStringLiteral("renamed.txt")},         {QStringLiteral("AU"), QStringLiteral("renamed-by-us.txt")},
        {QStringLiteral("UA"), QStringLiteral("renamed-by-them.txt")},
    };
}

// Taken as a pathspec, *.txt would match its neighbours and [id] would match a single letter;
// -n.txt reads as an option. The tab, quotes, line break and non-ASCII letters are what git
// escapes in output that is not NUL-separated.
QStringList GitTestRepository::awkwardPaths()
{
    return {
        QStringLiteral("a b/c d.txt"),     QStringLiteral("tab\there.txt"),  QStringLiteral("caf\u00e9 \u65e5\u672c.txt"),
        QStringLiteral("*.txt"),           QStringLiteral("app/[id]/page.tsx"), QStringLiteral("-n.txt"),
        QStringLiteral("quote\"back\\slash.txt"), QStringLiteral("line\nbreak.txt"),
    };
}

} // namespace GitTestSupport
