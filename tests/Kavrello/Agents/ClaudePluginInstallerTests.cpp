// The Claude Code plug-in's installer and launch refresh, with the fake `claude` in a temporary
// home.
#include "AgentTestSupport.h"

#include "Kavrello/Agents/AgentHookFiles.h"
#include "Kavrello/Agents/ClaudePluginInstaller.h"
#include "Kavrello/Agents/ClaudePluginSync.h"

#include <QJsonObject>

#include <gtest/gtest.h>


namespace Kavrello {
namespace {

using AgentTesting::pythonRead;
using AgentTesting::mode;
using AgentTesting::TemporaryHome;
using Error = ClaudePluginInstaller::InstallError;

// The installer on the home and no other place, with a login shell that runs its command line
// (with PATH set again, as the system's start-up files do) and answers `probeAnswer` to the
// interactive probe (a real `claude` on this machine stays out).
ClaudePluginInstaller installerFor(const TemporaryHome& home, const QByteArray& probeAnswer = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(120), std::chrono::milliseconds probeTimeout = std::chrono::seconds(10))
{
    // Starts from the real environment and then replaces HOME, SHELL and PATH, the values that
    // would otherwise lead the installer to this machine's own files.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    // The answer lives in a file that the shell reads when it runs. A later call for the same home
    // overwrites it, so installers made earlier for that home get the new answer too.
    home.write("bin/probe-answer", probeAnswer + "\n");
    // A first argument of -lc means a command line to run, with PATH reduced to the system
    // folders. Anything else counts as the probe and prints the stored answer. For "hang", exec
    // replaces the script with sleep, so ending that one process ends the wait.
    home.write("bin/probe-shell", "#!/bin/sh\nif [ \"$1\" = -lc ]; then PATH=/usr/bin:/bin; exec /bin/sh -c \"$2\"; fi\n"
                                  "if [ \"$(cat \"$HOME/bin/probe-answer\")\" = hang ]; then exec sleep 600; fi\ncat \"$HOME/bin/probe-answer\"\n");
    QFile::setPermissions(home.file("bin/probe-shell"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("SHELL", home.file("bin/probe-shell"));
    environment.insert("PATH", "/usr/bin:/bin");
    // The options take the probe's limit before the command's limit, the reverse of this
    // function's parameters. Both are milliseconds, so swapping them would still compile.
    ClaudePluginInstaller::Options options { home.path(), environment, probeTimeout, timeout };
    // Clears the fixed system-wide places, so a claude installed on this machine cannot change the
    // results.
    options.systemLocations.clear();
    return ClaudePluginInstaller(options);
}

TEST(ClaudePluginInstaller, VersionsAndManifests)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Parts compare as numbers, so 1.10.0 is above 1.9.3. Missing parts count as zero (1.2 equals
    // 1.2.0), and so does a part that is no number (1.x equals 1.0). Empty parts are skipped: 1..2
    // equals 1.2, not 1.0.2. A pre-release suffix is ignored, so 2.0.0-beta.1 equals 2.0.0.
    for (const Case& c : { Case { "1.2", "1.2.0", 0 }, Case { "1.10.0", "1.9.3", 1 }, Case { "2.0.0-beta.1", "2.0.0", 0 }, Case { "1.x", "1.0", 0 },
             Case { "1..2", "1.2", 0 }, Case { "0.9", "1", -1 }, Case { "3.0+build.7", "2.9", 1 } })
        EXPECT_EQ(ClaudePluginInstaller::compareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(ClaudePluginInstaller::manifestVersion(R"({"version":"1.4.2"})"), "1.4.2");
    // A version counts only as a JSON string inside an object; a number, or an array around the
    // string, gives no version rather than an error.
    EXPECT_EQ(ClaudePluginInstaller::manifestVersion(R"({"version":1})"), std::nullopt);
    EXPECT_EQ(ClaudePluginInstaller::manifestVersion(R"(["1.0"])"), std::nullopt);
    EXPECT_EQ(ClaudePluginInstaller::bundledPluginVersion(), QStringLiteral(TOLVA_VERSION)) << "the manifests carry the project's version";
}

// Claude Code as npm installs it: the package's executable is "claude.exe", and the prefix's bin
// folder holds a link named "claude" to it. Returns that folder.
QString installNpmClaude(const TemporaryHome& home, const QString& prefix)
{
    // Follows npm's global layout, because the lookup must cope with both names: "claude" on PATH
    // and "claude.exe" as the running executable.
    const QString package = home.file(prefix + "/lib/node_modules/@anthropic-ai/claude-code/bin");
    QDir().mkpath(package);
    QFile::copy(QStringLiteral(TOLVA_FAKE_CLAUDE), package + "/claude.exe");
    // The copy needs the execute bit whatever permissions the source file had, since the lookup
    // wants a program it can run.
    QFile::setPermissions(package + "/claude.exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(home.file(prefix + "/bin"));
    // The link's target is relative and is resolved from the link's own folder, so the same text
    // works under any prefix.
    QFile::link("../lib/node_modules/@anthropic-ai/claude-code/bin/claude.exe", home.file(prefix + "/bin/claude"));
    return home.file(prefix + "/bin");
}

// Starts from an empty environment, so the pane has just HOME and PATH and nothing leaks in from
// the test's own process.
QProcessEnvironment paneEnvironment(const TemporaryHome& home, const QString& path)
{
    QProcessEnvironment environment;
    environment.insert("HOME", home.path());
    environment.insert("PATH", path);
    return environment;
}

TEST(ClaudePluginInstaller, FindsClaudeAsThePaneFoundIt)
{
    TemporaryHome home;
    // Its probe answer is empty, so what this installer finds in the next checks comes from the
    // hint.
    const ClaudePluginInstaller plain = installerFor(home);
    home.write("tools/Claude", "#!/bin/sh\n");
    QFile::setPermissions(home.file("tools/Claude"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(plain.findClaude({ .executable = home.file("tools/Claude") }), home.file("tools/Claude")) << "the hint's test ignores case";
    EXPECT_EQ(plain.findClaude({ .executable = "/bin/sh" }), std::nullopt) << "an executable that is not claude";
    const QString npm = installNpmClaude(home, "npm");
    const QString package = home.file("npm/lib/node_modules/@anthropic-ai/claude-code/bin/claude.exe");
    EXPECT_EQ(plain.findClaude({ .executable = package }), package) << "npm's executable is claude.exe";
    EXPECT_EQ(plain.findClaude({ .environment = paneEnvironment(home, "/usr/bin:" + npm) }), npm + "/claude")
        << "on the PATH the pane's shell gave the program";
    EXPECT_EQ(plain.findClaude({ .environment = paneEnvironment(home, "relative") }), std::nullopt) << "a relative folder is no place";

    home.write("opt/claude", "#!/bin/sh\n");
    QFile::setPermissions(home.file("opt/claude"), QFile::ReadOwner | QFile::ExeOwner);
    // The shell answers with an alias definition, and the path is what follows "alias claude=".
    // The hint is empty and no fixed place holds a claude yet, so this is the last source left.
    EXPECT_EQ(installerFor(home, "alias claude=" + home.file("opt/claude").toUtf8()).findClaude({}), home.file("opt/claude"));
    EXPECT_EQ(installerFor(home, "alias claude='" + home.file("opt/claude").toUtf8() + "'").findClaude({}), std::nullopt)
        << "the closing quote stays on the path";
    EXPECT_EQ(installerFor(home, "claude").findClaude({}), std::nullopt) << "a shell function has no path";

    // Puts a claude in one of the fixed places. The probe checks above have to come first, because
    // from here on this one would win over the shell's answer.
    const QString local = home.installFakeClaude();
    EXPECT_EQ(installerFor(home, "alias claude=" + home.file("opt/claude").toUtf8()).findClaude({}), local)
        << "the fixed places come before the shell";
    // Together with the check above this sets the order: the pane's PATH, then the fixed places,
    // then the shell. All three could answer here, since the home's stored probe answer still
    // names opt/claude.
    EXPECT_EQ(plain.findClaude({ .environment = paneEnvironment(home, npm) }), npm + "/claude") << "the pane's PATH comes before them";
}

// Claude Code from an npm prefix that only the pane's start-up files put on PATH: the program the
// pane runs is found and run with the pane's environment, which the login shell would set again.
TEST(ClaudePluginInstaller, InstallsWithTheClaudeThePaneRuns)
{
    TemporaryHome home;
    const QString npm = installNpmClaude(home, ".npm-packages");
    // The npm folder appears on this PATH and not on the login shell's, which is /usr/bin:/bin. If
    // the pane's value were not applied again after the login shell starts, the path recorded by
    // the fake would lack it.
    const QString paneOnly = npm + ":/usr/bin:/bin";
    ClaudePluginInstaller installer = installerFor(home);
    const auto result = installer.installPlugin({ .executable = home.file(".npm-packages/lib/node_modules/@anthropic-ai/claude-code/bin/claude.exe"),
        .environment = paneEnvironment(home, paneOnly) });
    ASSERT_TRUE(result) << result.error().description().toStdString();
    // Four steps: uninstall the plug-in, remove the marketplace, add the marketplace, install the
    // plug-in. The two lists below hold one entry for each step.
    EXPECT_EQ(home.fakeClaude("calls").size(), 4);
    EXPECT_EQ(home.fakeClaude("path"), QStringList(4, paneOnly)) << "claude runs with the pane's PATH";
    EXPECT_EQ(home.fakeClaude("stdin"), QStringList(4, "/dev/null"));
    EXPECT_TRUE(home.exists(".fake-claude/installed"));

    // Without the pane, the same claude on the same PATH is not found where the application looks.
    TemporaryHome other;
    // The same npm layout in a second home, this time with an empty hint: neither the fixed places
    // nor the empty probe answer leads to that prefix.
    installNpmClaude(other, ".npm-packages");
    const auto lost = installerFor(other).installPlugin({});
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().kind, Error::Kind::claudeNotFound);
}

TEST(ClaudePluginInstaller, UnpacksTheMarketplaceAndRegistersItWithClaude)
{
    // The quote and the space would split or break a command line that was not quoted properly,
    // and this path is passed through a shell.
    TemporaryHome home(QStringLiteral("o'neil home"));
    home.installFakeClaude();
    ClaudePluginInstaller installer = installerFor(home);
    ASSERT_TRUE(installer.installPlugin({}));
    const QString marketplace = home.file(".tolva/claude-code-tolva");
    // The order counts: the old plug-in and marketplace are removed before the new ones are added.
    // Both removals run even in a fresh home, where there is nothing to remove.
    EXPECT_EQ(home.fakeClaude("calls"), (QStringList { "plugin uninstall tolva@claude-code-tolva", "plugin marketplace remove claude-code-tolva",
                                            "plugin marketplace add " + marketplace + " --scope user", "plugin install tolva@claude-code-tolva --scope user" }))
        << "the path with its quote reaches claude whole";
    EXPECT_EQ(home.fakeClaude("stdin"), QStringList(4, "/dev/null")) << "claude never waits on input";

    // The whole tree, hidden entries too, scripts executable, manifests readable.
    const auto marketplaceManifest = pythonRead(marketplace + "/.claude-plugin/marketplace.json", "json");
    ASSERT_TRUE(marketplaceManifest);
    EXPECT_EQ(marketplaceManifest->object()["name"].toString(), "claude-code-tolva");
    EXPECT_EQ(ClaudePluginInstaller::manifestVersion(home.read(".tolva/claude-code-tolva/plugins/tolva/.claude-plugin/plugin.json")),
        QStringLiteral(TOLVA_VERSION));
    const auto table = pythonRead(marketplace + "/plugins/tolva/hooks/hooks.json", "json");
    ASSERT_TRUE(table);
    for (const char* event : { "SessionStart", "UserPromptSubmit", "PreToolUse", "PermissionRequest", "Notification", "Stop" })
        EXPECT_TRUE(table->object()["hooks"].toObject().contains(event)) << event;
    // Claude runs these scripts directly, so each one needs its execute bits after unpacking.
    for (const QString& script : QDir(marketplace + "/plugins/tolva/scripts").entryList({ "*.sh" }))
        EXPECT_EQ(mode(marketplace + "/plugins/tolva/scripts/" + script), 0755) << script.toStdString();
}

TEST(ClaudePluginInstaller, ReportsWhatClaudeSaysAndNeverWaitsForever)
{
    // The answers text scripts the fake: the start of a command, a tab, its exit status, and
    // optionally another tab and its output. An absent error means that the installation should
    // succeed.
    struct Case {
        const char* name;
        QByteArray answers;
        std::optional<Error> error;
    };
    // The "already exists" text turns exit status 1 into success, and upper case shows that its
    // case does not matter. Status 127 is what a shell returns for a command it cannot find, so it
    // is reported as claudeNotFound and not as a failed command.
    const Case cases[] = {
        { "an existing marketplace is no failure", "plugin marketplace add\t1\tMarketplace ALREADY exists\n", std::nullopt },
        { "failure with its output", "plugin install\t1\tboom: no network\n", Error { Error::Kind::commandFailed, "boom: no network" } },
        { "failure without output", "plugin install\t3\n", Error { Error::Kind::commandFailed, {} } },
        { "the shell cannot run it", "plugin marketplace add\t127\n", Error { Error::Kind::claudeNotFound, {} } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so scripted answers and recorded calls do not carry over.
        TemporaryHome home;
        home.installFakeClaude();
        home.write(".fake-claude/answers", c.answers);
        const auto result = installerFor(home).installPlugin({});
        EXPECT_EQ(result.has_value(), !c.error);
        // Reading the error of a successful result is undefined, so the loop leaves here both when
        // success was expected and when it came unexpectedly. The latter has already been recorded
        // by the check above.
        if (!c.error || result)
            continue;
        EXPECT_EQ(result.error().kind, c.error->kind);
        if (c.error->kind == Error::Kind::commandFailed) {
            // Claude's own output is shown when there is some, such as "boom: no network". Status
            // 3 without output falls back to the general sentence.
            EXPECT_EQ(result.error().description(), c.error->output.isEmpty() ? "The plugin installation failed." : c.error->output);
        }
    }
    EXPECT_EQ((Error { Error::Kind::claudeNotFound, {} }).description(), "Can’t find the Claude Code CLI (claude) on your PATH.");

    // A `claude` that never answers ends as a failure: the installing capsule has no close button.
    TemporaryHome home;
    home.installFakeClaude();
    home.write(".fake-claude/answers", "plugin install\thang\n");
    // The limit leaves the steps before it time to finish on a loaded machine.
    const auto stuck = installerFor(home, {}, std::chrono::seconds(3)).installPlugin({});
    // The hang is in the last of the four steps, so the earlier ones have to succeed within the
    // same 3-second setting.
    ASSERT_FALSE(stuck);
    EXPECT_EQ(stuck.error().kind, Error::Kind::commandFailed);
    // A command that was stopped has no message of its own, so the description names the step that
    // did not finish.
    EXPECT_TRUE(stuck.error().description().contains("plugin install"));

    // Nor does a start-up file that keeps the user's shell from answering the probe.
    TemporaryHome quiet;
    // The command limit stays at 120 seconds and the probe gets 300 milliseconds, so a quick end
    // must come from the probe's own limit.
    const auto silent = installerFor(quiet, "hang", std::chrono::seconds(120), std::chrono::milliseconds(300)).installPlugin({});
    ASSERT_FALSE(silent);
    // A probe without an answer does not show that claude is missing, so it is not reported as
    // claudeNotFound.
    EXPECT_EQ(silent.error().kind, Error::Kind::commandFailed);
    // The lookup comes before unpacking, so a failed probe leaves no files behind.
    EXPECT_FALSE(quiet.exists(".tolva"));
}

TEST(ClaudePluginInstaller, WithoutClaudeNothingIsWritten)
{
    TemporaryHome home;
    ClaudePluginInstaller installer = installerFor(home);
    // install wraps the same work for the store and gives the error as plain text for the capsule,
    // where installPlugin gives a kind and output.
    const auto result = installer.install({});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Can’t find the Claude Code CLI (claude) on your PATH.");
    EXPECT_FALSE(home.exists(".tolva"));
}

// Claude Code runs its own copy of an installed plug-in (cache/claude-code-tolva/tolva/<version>
// in its plug-ins folder), made when the plug-in was installed: an older application's copy lacks
// the hooks this one ships, whatever the versions say.
TEST(ClaudePluginSync, BringsEveryInstalledCopyUpToTheApplicationsPlugin)
{
    TemporaryHome home;
    const QString marketplace = ".tolva/claude-code-tolva/plugins/tolva/";
    const QString cached = ".claude/plugins/cache/claude-code-tolva/tolva/0.1.0/";
    EXPECT_FALSE(ClaudePluginSync(home.path()).needsSync()) << "never installed from Tolva";
    // In a home without the plug-in the refresh must do nothing. Creating the marketplace here
    // would install something the user never asked for.
    ClaudePluginSync(home.path()).syncIfNeeded();
    EXPECT_FALSE(home.exists(".tolva"));

    // Both copies begin with an old manifest, a hook table that knows just Stop, and a stale
    // script, so the refresh has to replace files as well as add them.
    for (const QString& copy : { marketplace, cached }) {
        home.write(copy + ".claude-plugin/plugin.json", R"({"version":"0.1.0"})");
        home.write(copy + "hooks/hooks.json", R"({"hooks":{"Stop":[]}})");
        home.write(copy + "scripts/on-stop.sh", "old");
    }
    // A file that the application does not ship. The refresh copies over the folder without
    // emptying it, and the check near the end shows that this file survives.
    home.write(marketplace + "scripts/mine.sh", "the user's");
    // A version folder that is a link leads out of the plug-in: it is never written.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(elsewhere.path()).mkpath(".claude-plugin"));
    QFile linkedManifest(elsewhere.filePath(".claude-plugin/plugin.json"));
    ASSERT_TRUE(linkedManifest.open(QIODevice::WriteOnly));
    linkedManifest.write(R"({"version":"9"})");
    linkedManifest.close();
    // The target has a readable manifest, so the folder looks like a real version. Being a link is
    // what must rule it out.
    ASSERT_TRUE(QFile::link(elsewhere.path(), home.file(".claude/plugins/cache/claude-code-tolva/tolva/linked")));
    // A directory where a script goes: that copy fails.
    QDir().mkpath(home.file(cached + "scripts/on-prompt-submit.sh"));
    ClaudePluginSync sync(home.path());
    // The marketplace comes first, then the cached versions; "linked" is absent. The paths end
    // without a slash, which chopped(1) takes off the expected ones.
    EXPECT_EQ(sync.pluginCopies(), (QStringList { home.file(marketplace).chopped(1), home.file(cached).chopped(1) }));
    EXPECT_TRUE(sync.needsSync());
    // One file that cannot be written makes the whole result false, but the remaining files are
    // still copied, as the next check shows.
    EXPECT_FALSE(sync.sync());
    EXPECT_NE(home.read(cached + "scripts/on-stop.sh"), "old") << "what could be copied was";
    EXPECT_TRUE(sync.needsSync()) << "a refresh that failed is tried again next launch";

    // With the directory gone the same object succeeds, because needsSync compares the files on
    // disk again on each call.
    QDir(home.file(cached + "scripts/on-prompt-submit.sh")).removeRecursively();
    sync.syncIfNeeded();
    // The expected bytes are read from the plug-in the application carries, so this test needs no
    // change when the hook table does.
    QFile shippedTable(AgentHookFiles::pluginResource.toString() + "/plugins/tolva/hooks/hooks.json");
    ASSERT_TRUE(shippedTable.open(QIODevice::ReadOnly));
    const QByteArray table = shippedTable.readAll();
    for (const QString& copy : { marketplace, cached }) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_EQ(home.read(copy + "hooks/hooks.json"), table);
        // The old copies had no such script, so this one is newly created, while on-stop.sh below
        // replaces an existing file.
        EXPECT_EQ(mode(home.file(copy + "scripts/on-post-tool-use.sh")), 0755);
        EXPECT_EQ(mode(home.file(copy + "scripts/on-stop.sh")), 0755) << "a replaced script is made executable";
        EXPECT_EQ(ClaudePluginInstaller::manifestVersion(home.read(copy + ".claude-plugin/plugin.json")), QStringLiteral(TOLVA_VERSION));
    }
    EXPECT_EQ(home.read(marketplace + "scripts/mine.sh"), "the user's");
    // Nothing was written through the link: the folder it leads to still has no hook table.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("hooks/hooks.json")));
    EXPECT_FALSE(sync.needsSync()) << "every copy holds the application's files";
    // The content stays the same and only the execute bit is removed, so the comparison must cover
    // permissions as well as bytes.
    QFile::setPermissions(home.file(cached + "scripts/tolva-hook.sh"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(sync.needsSync()) << "a script that cannot run differs too";
}

} // namespace
} // namespace Kavrello
