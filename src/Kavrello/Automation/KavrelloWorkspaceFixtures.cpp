/*
 * Builds small folder trees with fixed contents for interface tests. The keyboard and terminal
 * writers first call startFresh(), which may refuse the folder, and then write plain files. The
 * Git writer skips that step and looks for .git to tell a first run from a later one. Its commands
 * go through runFixtureGit(), which waits for one to end before the next starts, because the
 * commit needs the repository, the identity and the added files in place.
 */
#include "Kavrello/Automation/KavrelloWorkspaceFixtures.h"

#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace Kavrello::KavrelloWorkspaceFixtures {

namespace {

void writeText(const QString& path, const QString& text)
{
    Platform::AtomicFile::write(path, text.toUtf8());
}

// Without QIODevice::Text no line ending is translated, so the bytes land unchanged. QFile creates
// no parent folder; the caller has to make it first.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Empties the folder for a fresh tree: only a missing, empty or marked folder is removed.
bool startFresh(const QString& folder)
{
    QDir dir(folder);
    if (dir.exists()) {
        // Hidden and System entries count too: without them a folder holding only dot files would
        // look empty and be removed.
        const bool isEmpty = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
        const bool isOurs = QFile::exists(dir.filePath(QString::fromLatin1(markerFileName)));
        if (!isEmpty && !isOurs)
            return false;
        dir.removeRecursively();
    }
    if (!QDir().mkpath(folder))
        return false;
    // The marker goes in before the fixture's own files, so a run cut short still leaves a folder
    // that the next run may replace.
    writeText(QDir(folder).filePath(QString::fromLatin1(markerFileName)), QStringLiteral("Written by tolva for interface tests.\n"));
    return true;
}

// arg() fills both places of %1, so i = 60 gives "let line60 = 60". join() puts newlines only
// between lines, hence the one added at the end.
QString baseText()
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(QStringLiteral("let line%1 = %1").arg(i));
    return lines.join(u'\n') + u'\n';
}

} // namespace

// startFresh() runs once, for the parent folder, so the marker lies beside the three workspaces
// and not inside them.
bool writeKeyboardNavigationFixture(const QString& folder)
{
    if (!startFresh(folder))
        return false;
    for (const QString& workspace : { QStringLiteral("Workspace-A"), QStringLiteral("Workspace-B"), QStringLiteral("Workspace-C") }) {
        const QDir root(QDir(folder).filePath(workspace));
        QDir().mkpath(root.filePath(QStringLiteral("Sources/Nested")));
        writeText(root.filePath(QStringLiteral("Sources/App.swift")), QStringLiteral("Alpha fixture for ") + workspace + u'\n');
        writeText(root.filePath(QStringLiteral("Sources/Feature.swift")), QStringLiteral("Beta fixture for ") + workspace + u'\n');
        writeText(root.filePath(QStringLiteral("Sources/Nested/NestedFeature.swift")), QStringLiteral("Nested fixture for ") + workspace + u'\n');
        writeText(root.filePath(QStringLiteral("README.md")), QStringLiteral("# ") + workspace + QStringLiteral("\nAlpha searchable content\n"));
        writeText(root.filePath(QStringLiteral("DeleteMe.txt")), QStringLiteral("Delete me\n"));
        writeText(root.filePath(QStringLiteral("Untracked.txt")), QStringLiteral("Untracked content\n"));
        writeText(root.filePath(QStringLiteral(".env")), QStringLiteral("API_KEY=placeholder\nPORT=8080\n"));
        // Matches the .env above and the node_modules below, so the tree holds ignored files
        // beside ordinary ones.
        writeText(root.filePath(QStringLiteral(".gitignore")), QStringLiteral(".env\nnode_modules/\n*.log\n"));
        writeText(root.filePath(QStringLiteral("Dockerfile")), QStringLiteral("FROM swift:5.10\nWORKDIR /app\nRUN swift build\n"));
        writeText(root.filePath(QStringLiteral("Makefile")), QStringLiteral(".PHONY: build\nbuild:\n\tswift build\n"));
        writeText(root.filePath(QStringLiteral("config.yaml")), QStringLiteral("name: CI\non: [push]\n"));
        writeText(root.filePath(QStringLiteral(".DS_Store")), QStringLiteral("noise"));
        QDir().mkpath(root.filePath(QStringLiteral("node_modules")));
        writeText(root.filePath(QStringLiteral("node_modules/pkg.js")), QStringLiteral("module.exports = 0\n"));
    }
    return true;
}

// Works in two stages: the baseline, made only while .git is missing, and the working-tree
// changes, made on each call. startFresh() has no place here, as it would not keep the history
// that later runs reuse.
void writeGitDiffFixture(const QString& folder)
{
    const QDir root(QDir::cleanPath(folder));
    QDir().mkpath(root.filePath(QStringLiteral("Sources")));
    QDir().mkpath(root.filePath(QStringLiteral("assets")));
    const QString base = baseText();
    if (!QFileInfo::exists(root.filePath(QStringLiteral(".git")))) {
        writeText(root.filePath(QStringLiteral("Sources/Modified.swift")), base);
        writeText(root.filePath(QStringLiteral("Sources/Deleted.swift")), QStringLiteral("alpha\nbeta\ngamma\n"));
        writeBytes(root.filePath(QStringLiteral("assets/logo.png")), QByteArray::fromHex("89504E47000102FF"));
        const QString path = root.path();
        runFixtureGit({ QStringLiteral("init") }, path);
        // The identity goes into the repository's own configuration, because runFixtureGit() hides
        // the global one and the commit below needs a name and an address.
        runFixtureGit({ QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("fixture@example.com") }, path);
        runFixtureGit({ QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Zirko Test") }, path);
        runFixtureGit({ QStringLiteral("add"), QStringLiteral(".") }, path);
        runFixtureGit({ QStringLiteral("commit"), QStringLiteral("-m"), QStringLiteral("baseline") }, path);
        // Comes after the commit, since the branch needs one to point at. It is created but not
        // checked out.
        runFixtureGit({ QStringLiteral("branch"), QStringLiteral("fixture/feature") }, path);
    }
    // Starts from the baseline text and not from the file on disk, so repeated runs end with the
    // same single changed line, 60.
    QString modified = base;
    modified.replace(QStringLiteral("let line60 = 60\n"), QStringLiteral("let line60 = 600\n"));
    writeText(root.filePath(QStringLiteral("Sources/Modified.swift")), modified);
    // On a later run the file is normally gone already; remove() then just returns false.
    QFile::remove(root.filePath(QStringLiteral("Sources/Deleted.swift")));
    // The eight committed bytes with two more at the end, so both size and content differ from the
    // baseline.
    writeBytes(root.filePath(QStringLiteral("assets/logo.png")), QByteArray::fromHex("89504E47000102FFAABB"));
    writeText(root.filePath(QStringLiteral("Notes.txt")), QStringLiteral("Notes for the diff fixture\n"));
    writeBytes(root.filePath(QStringLiteral("assets/clip.mov")), QByteArray::fromHex("0000001866747970"));
}

bool writeTerminalBlocksFixture(const QString& folder)
{
    if (!startFresh(folder))
        return false;
    const QDir root(folder);
    QDir().mkpath(root.filePath(QStringLiteral("Sources")));
    writeText(root.filePath(QStringLiteral("Sources/App.swift")),
        QStringLiteral("// Terminal blocks fixture\nstruct App {\n    let marker = \"link-target\"\n}\n"));
    writeText(root.filePath(QStringLiteral("Sources/Feature.swift")), QStringLiteral("struct Feature {}\n"));
    QString lines;
    // Room for 24 characters a line. The longest, "line-3000 filler-text" with its newline, takes
    // 22, so the string need not grow in the loop.
    lines.reserve(3000 * 24);
    for (int i = 1; i <= 3000; ++i)
        lines += QStringLiteral("line-%1 filler-text\n").arg(i);
    writeText(root.filePath(QStringLiteral("long.txt")), lines);
    const QString script = root.filePath(QStringLiteral("emit-link.sh"));
    writeText(script, QStringLiteral("#!/bin/sh\necho \"Sources/App.swift:3:5\"\necho \"https://example.com/uitest\"\n"));
    // Amounts to mode 0755. The file has to exist by now, so this follows the write.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    return true;
}

void runFixtureGit(const QStringList& arguments, const QString& folder)
{
    QProcess git;
    git.setProgram(QStringLiteral("/usr/bin/git"));
    git.setArguments(arguments);
    git.setWorkingDirectory(folder);
    git.setStandardOutputFile(QProcess::nullDevice());
    git.setStandardErrorFile(QProcess::nullDevice());
    // setProcessEnvironment() replaces the whole environment, so the two settings are added to a
    // copy of the current one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    git.setProcessEnvironment(environment);
    git.start();
    // If git can't be started there is nothing to wait for. Otherwise -1 waits without a time
    // limit; returning earlier would destroy the QProcess, which kills a git still running.
    if (git.waitForStarted())
        git.waitForFinished(-1);
}

} // namespace Kavrello::KavrelloWorkspaceFixtures
