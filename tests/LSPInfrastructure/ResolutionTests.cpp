/*
 * Checks how a server's program, arguments, working directory and environment are chosen, and how
 * PATH is read from a login shell. The fixture builds a temporary tree with a search folder, a
 * home folder and a project root; a test drops executables into it, asks a fresh resolver about a
 * descriptor and compares the answer. Where a program lies in the tree and which working directory
 * policy the descriptor carries decide the outcome. The login shell tests leave the fixture aside,
 * and one of them runs small scripts in place of a shell.
 */
#include "LSPInfrastructure/LSPProcessEnvironment.h"
#include "LSPInfrastructure/LanguageServerProcessResolver.h"
#include "LSPInfrastructure/LoginShellEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace LSPInfrastructure;
using namespace LSPDomain;

namespace {

// A temporary tree with a search path of its own: nothing of the machine's programs shows.
class ResolutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(tree.path()).mkpath("bin");
        QDir(tree.path()).mkpath("home");
        // The root sits two folders deep, so a look-up that climbs from it can be offered
        // something in `a/b` or in `a`.
        QDir(tree.path()).mkpath("a/b/root");
    }
    QString path(const QString& relative) const { return tree.filePath(relative); }
    // Writes a small script with mode 0711 plus `extra`; passing WriteOther gives 0713. The mode
    // is set by a separate call after the file exists, so the umask has no say in it. A failed
    // ASSERT_TRUE leaves this helper alone, and the calling test goes on.
    void executable(const QString& relative, QFile::Permissions extra = {})
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | extra);
    }
    LanguageServerProcessResolver resolver(const QString& searchPath = {}) const
    {
        // An empty argument selects the tree's `bin`. The base environment mixes names that reach
        // the server with a token and a PATH that do not, which AbsoluteCommandAndEnvironment
        // compares in full.
        return LanguageServerProcessResolver(searchPath.isEmpty() ? path("bin") : searchPath, path("home"),
            { { "HOME", "/h" }, { "LC_TIME", "x" }, { "SECRET_TOKEN", "s" }, { "PATH", "/ignored" }, { "DISPLAY", ":1" } });
    }
    LanguageServerDescriptor descriptor(LanguageServerCWDPolicy policy, std::optional<QString> package = std::nullopt,
        QString command = "tolva-test-server") const
    {
        LanguageServerDescriptor d;
        d.id = "test";
        d.command = command;
        d.arguments = { "--stdio" };
        d.cwdPolicy = policy;
        d.npmPackage = package;
        return d;
    }
    QUrl root() const { return QUrl::fromLocalFile(path("a/b/root")); }

    QTemporaryDir tree;
};

} // namespace

TEST_F(ResolutionTest, NodeModulesAboveTheRootRunsThereWhenTrusted)
{
    executable("a/b/node_modules/.bin/tolva-test-server");
    ::chmod(QFile::encodeName(path("a/b/node_modules/.bin")).constData(), 0755);
    // The mode of `.bin` was set to 0755 by hand because folders made by mkpath depend on the
    // umask, and write permission for others changes the answer, as the next test shows.
    const auto configuration = resolver().resolveSync(descriptor(LanguageServerCWDPolicy::serverBinDirectory), root());
    EXPECT_EQ(configuration.executableURL.toLocalFile(), path("a/b/node_modules/.bin/tolva-test-server"));
    // The working directory is the folder that holds `node_modules`, here `a/b`, and neither
    // `.bin` nor the root itself.
    EXPECT_EQ(configuration.workingDirectory, QUrl::fromLocalFile(path("a/b")));
    EXPECT_EQ(configuration.arguments, QStringList { "--stdio" });
    // Other policies never look there.
    EXPECT_FALSE(resolver().resolveExecutable(descriptor(LanguageServerCWDPolicy::workspaceRoot), root()));
}

TEST_F(ResolutionTest, NodeModulesAboveTheRootWritableByOthersIsIgnored)
{
    // The one difference from the accepted case is the file's mode, 0713 in place of 0711.
    executable("a/b/node_modules/.bin/tolva-test-server", QFile::WriteOther);
    EXPECT_FALSE(resolver().resolveExecutable(descriptor(LanguageServerCWDPolicy::serverBinDirectory), root()));
    // In the root itself the project's own program is used as it is.
    executable("a/b/root/node_modules/.bin/tolva-test-server", QFile::WriteOther);
    // The writable copy in `a/b` is still there, so the working directory checked below tells
    // which of the two was picked.
    const auto found = resolver().resolveExecutable(descriptor(LanguageServerCWDPolicy::serverBinDirectory), root());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->workingDirectory, path("a/b/root"));
}

TEST_F(ResolutionTest, SearchPathThenUserFoldersThenFallbacks)
{
    // `bin` is still empty here, so the search goes on from the search path to the home folder's
    // `.local/bin`.
    executable("home/.local/bin/tolva-test-server");
    auto found = resolver().resolveSync(descriptor(LanguageServerCWDPolicy::workspaceRoot), root());
    EXPECT_EQ(found.executableURL.toLocalFile(), path("home/.local/bin/tolva-test-server"));
    EXPECT_EQ(found.workingDirectory, root());

    // No program anywhere: npx with the package named and the command after it.
    executable("bin/npx");
    // This command has another name than the program put under `home`, so the look-up fails and
    // the package decides. The descriptor's own `--stdio` comes last, after the command that npx
    // is to run.
    const auto npx = resolver().resolveSync(descriptor(LanguageServerCWDPolicy::workspaceRoot, "vscode-langservers-extracted", "vscode-json-language-server"), root());
    EXPECT_EQ(npx.executableURL.toLocalFile(), path("bin/npx"));
    EXPECT_EQ(npx.arguments, (QStringList { "--yes", "--package", "vscode-langservers-extracted", "vscode-json-language-server", "--stdio" }));
    // Neither folder given here offers npx: `home` has just `.local` in it and `nohome` does not
    // exist. The program then becomes `/usr/bin/env`, which looks names up in PATH itself, so
    // `npx` moves to the front of the arguments.
    const auto noNpx = LanguageServerProcessResolver(path("home"), path("nohome"), {})
                           .resolveSync(descriptor(LanguageServerCWDPolicy::workspaceRoot, "pkg", "cmd"), root());
    EXPECT_EQ(noNpx.executableURL.toLocalFile(), "/usr/bin/env");
    EXPECT_EQ(noNpx.arguments, (QStringList { "npx", "--yes", "--package", "pkg", "cmd", "--stdio" }));
    // Without a package there is nothing for npx to fetch, so env receives the bare command name
    // followed by its arguments.
    const auto plain = LanguageServerProcessResolver(path("home"), path("nohome"), {}).resolveSync(descriptor(LanguageServerCWDPolicy::inherit), root());
    EXPECT_EQ(plain.executableURL.toLocalFile(), "/usr/bin/env");
    EXPECT_EQ(plain.arguments, (QStringList { "tolva-test-server", "--stdio" }));
    EXPECT_EQ(plain.workingDirectory, root());
}

TEST_F(ResolutionTest, AbsoluteCommandAndEnvironment)
{
    executable("tools/server");
    auto d = descriptor(LanguageServerCWDPolicy::workspaceRoot, std::nullopt, path("tools/server"));
    // The descriptor's values are laid over the filtered base: PATH becomes `/custom` instead of
    // the resolver's search path, and EXTRA is added although the base has no such name.
    d.environment = QMap<QString, QString> { { "PATH", "/custom" }, { "EXTRA", "1" } };
    const auto configuration = resolver().resolveSync(d, root());
    EXPECT_EQ(configuration.executableURL.toLocalFile(), path("tools/server"));
    EXPECT_EQ(configuration.environment,
        (QMap<QString, QString> { { "HOME", "/h" }, { "LC_TIME", "x" }, { "DISPLAY", ":1" }, { "PATH", "/custom" }, { "EXTRA", "1" } }));
    // With no overrides the search path argument supplies PATH, and a base variable that is
    // filtered out leaves no empty entry behind.
    EXPECT_EQ(LSPProcessEnvironment::make({ { "SECRET_TOKEN", "s" } }, "/p", std::nullopt), (QMap<QString, QString> { { "PATH", "/p" } }));
}

TEST_F(ResolutionTest, TypeScriptServerOption)
{
    // TypeScript is placed in `a`, two levels above the root, so finding it takes a climb past
    // `a/b`. An empty `tsserver.js` is enough, as the test compares its path alone.
    QDir().mkpath(path("a/node_modules/typescript/lib"));
    QFile file(path("a/node_modules/typescript/lib/tsserver.js"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const char* folder : { "a/node_modules", "a/node_modules/typescript", "a/node_modules/typescript/lib" })
        ::chmod(QFile::encodeName(path(folder)).constData(), 0755);
    ::chmod(QFile::encodeName(path("a/node_modules/typescript/lib/tsserver.js")).constData(), 0644);
    auto d = descriptor(LanguageServerCWDPolicy::serverBinDirectory);
    // The files are already in place at this point, so the missing options come from the
    // descriptor's id; changing it to `typescript` is what turns them on.
    EXPECT_FALSE(resolver().initializationOptions(d, root()));
    d.id = "typescript";
    EXPECT_EQ(resolver().initializationOptions(d, root()),
        (LSPJSONObject { { "tsserver", LSPJSONValue::object({ { "path", LSPJSONValue::string(path("a/node_modules/typescript/lib/tsserver.js")) } }) } }));
}

TEST(LoginShellEnvironment, MergingAndMarkers)
{
    // The empty piece between the two colons is dropped, the absent list is skipped, and
    // `/usr/bin` keeps its first position when the third list repeats it.
    EXPECT_EQ(LoginShellEnvironment::mergePATH({ "/a::/usr/bin", std::nullopt, "/usr/bin:/b" }), "/a:/usr/bin:/b");
    EXPECT_EQ(LoginShellEnvironment::pathBetweenMarkers("banner\n__TOLVA_PATH__/x:/y__TOLVA_PATH__tail"), QString("/x:/y"));
    // Two markers with nothing between them count as no answer, and so does an opening marker
    // without a closing one.
    EXPECT_FALSE(LoginShellEnvironment::pathBetweenMarkers("__TOLVA_PATH____TOLVA_PATH__"));
    EXPECT_FALSE(LoginShellEnvironment::pathBetweenMarkers("__TOLVA_PATH__/x"));
}

TEST(LoginShellEnvironment, ProbesAShellAndGivesUpOnOneThatHangs)
{
    // A "login shell" whose start-up prints a banner, then runs the probe's command with sh.
    QTemporaryDir folder;
    const QString shell = folder.filePath("shell");
    QFile banner(shell);
    ASSERT_TRUE(banner.open(QIODevice::WriteOnly));
    // The banner holds the beginning of a marker, which must not be mistaken for a whole one. The
    // script hands its second argument to sh, so the probe has to pass its command in that
    // position.
    banner.write("#!/bin/sh\necho 'Welcome __TOLVA'\nPATH=/opt/x:/usr/bin\nexport PATH\nexec /bin/sh -c \"$2\"\n");
    // Closing flushes the buffered text and ends the write access; Linux refuses to execute a file
    // that is still open for writing.
    banner.close();
    banner.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(LoginShellEnvironment::probeLoginShellPATH(shell), QString("/opt/x:/usr/bin"));

    const QString hanging = folder.filePath("hang");
    QFile script(hanging);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // `exec` replaces the shell with sleep, so the hanging program is a single process. Its 30
    // seconds are far beyond the 300 ms limit given below.
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(LoginShellEnvironment::probeLoginShellPATH(hanging, std::chrono::milliseconds(300)));
    EXPECT_FALSE(LoginShellEnvironment::probeLoginShellPATH("/nonexistent/shell"));
}
