// The hook installers on real files in a temporary home, read back by python3's tomllib and json.
#include "AgentTestSupport.h"

#include "Kavrello/Agents/AgentHookFiles.h"
#include "Kavrello/Agents/CodexHooksInstaller.h"
#include "Kavrello/Agents/JsonHooksInstaller.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include <map>


namespace Kavrello {
namespace {

using AgentTesting::pythonRead;
using AgentTesting::mode;
using AgentTesting::TemporaryHome;
using InstallErrorKind = AgentHooksInstallError::Kind;

// The path is relative to the home: TemporaryHome's read, write and exists take it as it stands,
// and home.file() makes it absolute for code that opens files itself. Adding ".tolva-bak" to it
// gives the name of the backup.
const QString codexFile = QStringLiteral(".codex/config.toml");
// These are the scripts Codex needs: eight run by hook events, and codex-notify.sh run by the
// notify setting. The list is not the whole folder, which also holds tolva-hook.awk and the
// scripts used for Gemini, such as on-post-tool-use.sh.
const QStringList scripts { "on-session-start.sh", "on-prompt-submit.sh", "on-pre-tool-use.sh", "on-stop.sh", "on-permission-request.sh",
    "codex-notify.sh", "on-pre-model-request.sh", "on-post-model-request.sh", "on-interrupt.sh" };

// The Codex and JSON installers share this one folder, so expected commands in both groups of
// tests are built from it. The path is absolute because the commands in the agents' files are.
QString scriptsFolder(const TemporaryHome& home)
{
    return home.file(".tolva/agent-hooks-tolva");
}

// Runs a hook command as an agent would, through a shell, outside any Tolva pane: the script
// exits 0 when the command names it correctly, 126 or 127 when not.
int runHookCommand(const QString& command)
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is kept, so that sh finds env and the tools on PATH. Only this
    // variable goes: a test run started from within a Tolva pane would otherwise pass it on to the
    // script.
    environment.remove("TOLVA_CLI_AGENT_PROTOCOL_VERSION");
    shell.setProcessEnvironment(environment);
    shell.start("/bin/sh", { "-c", command });
    shell.waitForFinished(20000);
    return shell.exitCode();
}

TEST(CodexHooksInstaller, FromNothingToTheTwoManagedBlocks)
{
    TemporaryHome home;
    const CodexHooksInstaller installer(home.path());
    // Asked first on an empty home, so that the true answer after the install can only come from
    // what the install wrote.
    EXPECT_FALSE(installer.isInstalled());
    ASSERT_TRUE(installer.install());
    EXPECT_FALSE(home.exists(codexFile + ".tolva-bak")) << "no backup of a file that did not exist";
    for (const QString& script : scripts)
        EXPECT_EQ(mode(scriptsFolder(home) + u'/' + script), 0755) << script.toStdString();

    const QStringList lines = QString::fromUtf8(home.read(codexFile)).split(u'\n');
    // Two notify lines, two blank ones, the hooks marker, eight events of five lines each, and the
    // empty string that split() gives after the last line feed: 46 in all. A new event adds five
    // lines, and the indexes checked below for the last lines move with it.
    ASSERT_EQ(lines.size(), 2 + 2 + 1 + 40 + 1);
    EXPECT_EQ(lines[0], "# tolva-notify (managed by Tolva: delete these 2 lines to uninstall)");
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], "# tolva-hooks (managed by Tolva: to uninstall, delete this line and the hook entries below it that run its scripts)");
    // Entries start at index 5 and take five lines each, so the eighth, Interrupt's, covers 40 to
    // 44 and its timeout is the last line with text.
    EXPECT_EQ(lines[5], "[[hooks.SessionStart]]");
    EXPECT_EQ(lines[44], "timeout = 3") << "Interrupt's, the last";
    EXPECT_EQ(lines[45], QString()) << "the file ends with a line feed";

    const auto toml = pythonRead(home.file(codexFile), "toml");
    ASSERT_TRUE(toml) << "tomllib refuses the file";
    const QJsonObject config = toml->object();
    // Codex takes notify as a list of arguments and no shell reads it, so the path stands here
    // without the single quotes that the hook commands have. The inner parentheses keep the commas
    // of the braces from splitting the macro's arguments.
    EXPECT_EQ(config["notify"].toArray(), (QJsonArray { "env", "TOLVA_AGENT_KIND=codex", scriptsFolder(home) + "/codex-notify.sh" }));
    const QJsonObject hooks = config["hooks"].toObject();
    // QJsonObject gives its keys sorted, so this list is alphabetical and says nothing of the
    // order in the file, where SessionStart comes first and Interrupt last.
    EXPECT_EQ(hooks.keys(),
        (QStringList { "Interrupt", "PermissionRequest", "PostModelRequest", "PreModelRequest", "PreToolUse", "SessionStart", "Stop",
            "UserPromptSubmit" }));
    // "[[hooks.SessionStart]]" and the "[[...hooks]]" below it are both arrays of tables in TOML,
    // hence the two steps through element 0: first the group, then the handler in it.
    const QJsonObject start = hooks["SessionStart"].toArray()[0].toObject()["hooks"].toArray()[0].toObject();
    EXPECT_EQ(start["command"].toString(), "env TOLVA_AGENT_KIND=codex '" + scriptsFolder(home) + "/on-session-start.sh'");
    EXPECT_EQ(start["timeout"].toInt(), 10);
    // Running the command checks together what comparing text cannot: that the shell's quoting is
    // right, that the script is where the command says, and that it may be executed.
    EXPECT_EQ(runHookCommand(start["command"].toString()), 0);
    EXPECT_TRUE(installer.isInstalled());

    const QByteArray first = home.read(codexFile);
    // This is the first install that finds a file to keep. Its backup therefore already has
    // Tolva's blocks in it: the backup goes one install back, not to the state before Tolva.
    ASSERT_TRUE(installer.install());
    EXPECT_EQ(home.read(codexFile), first) << "a reinstall is byte-identical";
    EXPECT_EQ(home.read(codexFile + ".tolva-bak"), first) << "the backup is the file before the latest install";
}

TEST(CodexHooksInstaller, FollowsCodexHomeAsCodexDoes)
{
    // Codex reads $CODEX_HOME/config.toml when the environment it runs with sets it (the shell's
    // start-up file, say, so only the pane's codex has it): the hooks go there, and the check
    // looks there, so the banner does not ask for a restart for ever.
    TemporaryHome home;
    const QString codexHome = home.file("elsewhere/codex");
    QProcessEnvironment codexEnvironment;
    codexEnvironment.insert("CODEX_HOME", codexHome);
    const CodexHooksInstaller installer(home.path(), codexEnvironment);
    EXPECT_EQ(installer.configPath(), codexHome + "/config.toml");
    // A relative one is where codex started from.
    codexEnvironment.insert("CODEX_HOME", "../codex");
    // "../codex" taken from elsewhere/work is elsewhere/codex. The paths are compared as text, so
    // the installer has to resolve the ".." and not just join the two parts.
    codexEnvironment.insert("PWD", home.file("elsewhere/work"));
    EXPECT_EQ(CodexHooksInstaller(home.path(), codexEnvironment).configPath(), codexHome + "/config.toml");
    // Without a second argument the constructor looks at the environment of this process, so the
    // variable has to be really set for this one check.
    qputenv("CODEX_HOME", QFile::encodeName(codexHome));
    EXPECT_EQ(CodexHooksInstaller(home.path()).configPath(), codexHome + "/config.toml") << "by default, this process's environment";
    // It has to be unset before going on: the last isInstalled() below expects ~/.codex, and later
    // tests in this process use the one-argument constructor too.
    qunsetenv("CODEX_HOME");
    EXPECT_FALSE(installer.isInstalled());
    ASSERT_TRUE(installer.install());
    EXPECT_TRUE(installer.isInstalled());
    EXPECT_TRUE(home.read("elsewhere/codex/config.toml").contains("# tolva-hooks"));
    EXPECT_FALSE(home.exists(codexFile)) << "~/.codex is not Codex's folder then";
    EXPECT_FALSE(CodexHooksInstaller(home.path()).isInstalled()) << "without CODEX_HOME Codex reads ~/.codex";

    // The byte e9 is an accented letter in Latin-1, but in UTF-8 it opens a sequence that the
    // quote after it cannot continue. The message must name the file really used, shortened with
    // ~, and not the usual ~/.codex.
    home.write("elsewhere/codex/config.toml", "model = \"caf\xe9\"\n");
    EXPECT_EQ(installer.install().error().description(), "~/elsewhere/codex/config.toml is not UTF-8 text: it was left untouched.");
}

TEST(CodexHooksInstaller, KeepsTheUsersTextAroundTolvasBlocks)
{
    struct Case {
        const char* name;
        QByteArray before;
        // Present in the result (each line as written), and absent from it.
        QStringList kept;
        // Compared as whole lines. So "# tolva-hooks" can be listed as gone although the new
        // marker begins with the same words: the new line is longer and is not equal to it.
        QStringList gone;
        // False when the user's text has a notify setting, be it indented or inside a table: Tolva
        // then leaves its own out. When it is written it opens the file, because in TOML a key
        // after a table header belongs to that table.
        bool tolvaNotify;
    };
    // Each row is installed over twice. For "lines below the marker", "a = 1" and "b = 2" must
    // survive while the old marker between them goes: the marker does not make what follows it
    // Tolva's. "own notify" also lacks a final line feed, so the added text must not run into its
    // last line.
    const Case cases[] = {
        { "empty", "", {}, {}, true },
        { "a setting", "model = \"o3\"\n", { "model = \"o3\"" }, {}, true },
        { "own notify", "  notify = [\"my-notifier\"]\nmodel = \"o3\"", { "  notify = [\"my-notifier\"]", "model = \"o3\"" }, {}, false },
        { "notify in a table", "[profiles.x]\nnotify=[\"n\"]\n", { "notify=[\"n\"]" }, {}, false },
        { "notifications is no notify", "notifications = true\n", { "notifications = true" }, {}, true },
        // What is not one of Tolva's entries is the user's, below the marker too.
        { "begins with the hooks marker", "# tolva-hooks\n[[hooks.Old]]\nuser = 1\n", { "[[hooks.Old]]", "user = 1" }, { "# tolva-hooks" }, true },
        { "lines below the marker", "a = 1\n# tolva-hooks old\nb = 2\n", { "a = 1", "b = 2" }, { "# tolva-hooks old" }, true },
        { "marker before a non-notify line", "# tolva-notify stale\nkeep = 1\n", { "keep = 1" }, { "# tolva-notify stale" }, true },
        { "crlf lines", "a = 1\r\nb = 2\r\n", { "a = 1\r", "b = 2\r" }, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        home.write(codexFile, c.before);
        const CodexHooksInstaller installer(home.path());
        ASSERT_TRUE(installer.install());
        const QString after = QString::fromUtf8(home.read(codexFile));
        // Splitting at the line feed alone leaves the carriage return on the lines, which is how
        // the "crlf lines" row can tell that the user's line endings were not converted.
        const QStringList lines = after.split(u'\n');
        for (const QString& line : c.kept)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        for (const QString& line : c.gone)
            EXPECT_FALSE(lines.contains(line)) << line.toStdString();
        EXPECT_EQ(after.startsWith("# tolva-notify"), c.tolvaNotify);
        // Exactly one marker, whether the text had none or an old one: an old marker is replaced
        // and not joined by a second.
        EXPECT_EQ(after.count("# tolva-hooks"), 1);
        EXPECT_EQ(home.read(codexFile + ".tolva-bak"), c.before);
        // Keeping the lines is not enough: the user's text and Tolva's blocks must also make one
        // valid TOML file together, or Codex could not read its configuration at all.
        EXPECT_TRUE(pythonRead(home.file(codexFile), "toml")) << after.toStdString();
        // The second install starts from text in which Tolva's blocks and the user's lines are
        // mixed. It must find its own blocks again and give the same bytes, or the file would
        // change or grow with each install.
        ASSERT_TRUE(installer.install());
        EXPECT_EQ(QString::fromUtf8(home.read(codexFile)), after);
    }
}

// What codex 0.177.3 accepts, from its package (@openai/codex-linux-x64, the native binary
// vendor/x86_64-unknown-linux-musl/bin/codex, read with strings): the hook events of its config
// (HookEventsToml) and the fields of a command hook (HookHandlerConfig::Command). Its "/hooks"
// review shows a `timeout = 10` hook as "Timeout 10s": seconds.
const QStringList codexEvents { "Interrupt", "PermissionRequest", "PostCompact", "PostModelRequest", "PostToolUse", "PreCompact",
    "PreModelRequest", "PreToolUse", "SessionEnd", "SessionStart", "Stop", "SubagentStart", "SubagentStop", "UserPromptSubmit" };
// This is what Codex accepts, not what Tolva writes: the test only asks that the fields found in
// the file are among these, so a misspelt or invented one fails.
const QStringList codexHandlerFields { "additionalContextLimit", "async", "command", "commandWindows", "command_windows", "input", "onFailure",
    "server", "statusMessage", "timeout", "tool", "type" };

TEST(CodexHooksInstaller, WritesHooksInCodexsOwnFormat)
{
    TemporaryHome home;
    const CodexHooksInstaller installer(home.path());
    ASSERT_TRUE(installer.install());
    const auto toml = pythonRead(home.file(codexFile), "toml");
    ASSERT_TRUE(toml);
    const QJsonObject hooks = toml->object()["hooks"].toObject();
    // The expected script for each event. An event written but not listed here makes at() throw
    // below, which fails the test; one listed but not written shows in the comparison of the
    // sizes. A new hook therefore needs a row here.
    const std::map<QString, QString> scriptOf { { "SessionStart", "on-session-start.sh" }, { "UserPromptSubmit", "on-prompt-submit.sh" },
        { "PreToolUse", "on-pre-tool-use.sh" }, { "PermissionRequest", "on-permission-request.sh" }, { "Stop", "on-stop.sh" },
        { "PreModelRequest", "on-pre-model-request.sh" }, { "PostModelRequest", "on-post-model-request.sh" }, { "Interrupt", "on-interrupt.sh" } };
    EXPECT_EQ(hooks.size(), qsizetype(scriptOf.size()));
    for (auto event = hooks.begin(); event != hooks.end(); ++event) {
        SCOPED_TRACE(event.key().toStdString());
        EXPECT_TRUE(codexEvents.contains(event.key()));
        const QJsonArray groups = event->toArray();
        ASSERT_EQ(groups.size(), 1);
        const QJsonArray handlers = groups[0].toObject()["hooks"].toArray();
        ASSERT_EQ(handlers.size(), 1);
        const QJsonObject handler = handlers[0].toObject();
        for (const QString& field : handler.keys())
            EXPECT_TRUE(codexHandlerFields.contains(field)) << field.toStdString();
        EXPECT_EQ(handler["type"].toString(), "command");
        // Seconds; an Interrupt hook longer than 3 s is clamped, with a warning on Codex's hooks screen.
        EXPECT_EQ(handler["timeout"].toInt(), event.key() == "Interrupt" ? 3 : 10) << "seconds";
        // The slash before the name keeps a longer name with the same ending from matching, and
        // the quote after it is the one that closes the shell-quoted path.
        EXPECT_TRUE(handler["command"].toString().endsWith("/" + scriptOf.at(event.key()) + "'"));
    }
}

TEST(CodexHooksInstaller, KeepsWhatCodexWritesAfterTheBlockAndReplacesAnOlderInstall)
{
    // Codex appends its own tables to config.toml once the user trusts the hooks. An older
    // install's block had a comment in another language and no end line.
    TemporaryHome home;
    const QString folder = scriptsFolder(home);
    // Only the beginning of this marker, "# tolva-hooks", is the same as today's. Recognising an
    // install must therefore not depend on the rest of the line, which changes with the version.
    // The escapes are the UTF-8 bytes of the dash and the accented letter.
    QByteArray older = "model = \"o3\"\n\n# tolva-hooks (gestionado por Tolva \xe2\x80\x94 borra desde esta l\xc3\xadnea al final para desinstalar)\n";
    // Both old entries run on-stop.sh from Tolva's folder, SessionStart's too, so the old block
    // differs from the new one in its commands as well as in its marker.
    for (const char* event : { "SessionStart", "Stop" }) {
        older += QStringLiteral("[[hooks.%1]]\n[[hooks.%1.hooks]]\ntype = \"command\"\ncommand = \"env TOLVA_AGENT_KIND=codex '%2/on-stop.sh'\"\n"
                                "timeout = 10\n")
                     .arg(QLatin1String(event), folder)
                     .toUtf8();
    }
    // The hard part is [hooks.state]: it lies under the same "hooks" table as Tolva's entries and
    // comes right after them, yet it is Codex's. Its key even contains the path of the
    // configuration file. The leading line feed is part of the text that must be kept.
    const QByteArray codexTables = "\n[hooks.state]\n\n[hooks.state.\"" + home.file(codexFile).toUtf8()
        + ":session_start:0:0\"]\ntrusted_hash = \"sha256:41\"\n\n[tui]\nscreen_reader_detection_done = true\n\n[projects.\"/w\"]\ntrust_level = \"trusted\"\n";
    home.write(codexFile, older + codexTables);
    const CodexHooksInstaller installer(home.path());
    EXPECT_TRUE(installer.isInstalled()) << "an older install is recognised";
    ASSERT_TRUE(installer.install());
    const QString after = QString::fromUtf8(home.read(codexFile));
    EXPECT_FALSE(after.contains("gestionado"));
    // The old entry has to go before the new one comes. With both in the file, the Stop hook would
    // be there twice and Codex would have two hooks for one event.
    EXPECT_EQ(after.count("[[hooks.Stop]]"), 1) << after.toStdString();
    // The new block takes the place of the old one and is not added at the end, so Codex's tables
    // are still the last thing in the file, byte for byte, with their leading blank line.
    EXPECT_TRUE(after.endsWith(QString::fromUtf8(codexTables))) << after.toStdString();
    const auto toml = pythonRead(home.file(codexFile), "toml");
    ASSERT_TRUE(toml) << after.toStdString();
    EXPECT_EQ(toml->object()["model"].toString(), "o3");
    EXPECT_EQ(toml->object()["tui"].toObject()["screen_reader_detection_done"].toBool(), true);
    EXPECT_EQ(toml->object()["projects"].toObject()["/w"].toObject()["trust_level"].toString(), "trusted");
    // "state" is a table beside the arrays of the events, so in a file Codex has written to, not
    // every key under "hooks" is an event.
    EXPECT_TRUE(toml->object()["hooks"].toObject()["state"].isObject());
    EXPECT_EQ(toml->object()["hooks"].toObject()["PermissionRequest"].toArray().size(), 1);

    // Codex adds more later; a reinstall changes nothing of it and nothing else.
    home.write(codexFile, home.read(codexFile) + "\n[notice]\nhide = true\n");
    // Taken after the new table was added: from here on the install has nothing of its own to
    // change, so the whole file must come out the same.
    const QByteArray before = home.read(codexFile);
    ASSERT_TRUE(installer.install());
    EXPECT_EQ(home.read(codexFile), before);
}

TEST(CodexHooksInstaller, RefusesAFileThatIsNotUtf8AndWritesThroughALink)
{
    TemporaryHome home;
    const QByteArray latin1 = "model = \"caf\xe9\"\n";
    home.write(codexFile, latin1);
    const CodexHooksInstaller installer(home.path());
    const auto refused = installer.install();
    ASSERT_FALSE(refused);
    // A refusal because of the content has the same kind as a failed write; it is the description
    // that tells the user the reason.
    EXPECT_EQ(refused.error().kind, InstallErrorKind::writeFailed);
    EXPECT_EQ(refused.error().description(), "~/.codex/config.toml is not UTF-8 text: it was left untouched.");
    EXPECT_EQ(home.read(codexFile), latin1);
    // The text is checked before anything is written, so a refused install leaves no backup
    // either.
    EXPECT_FALSE(home.exists(codexFile + ".tolva-bak"));

    // Dotfiles kept elsewhere: the link stays a link, the file keeps its mode.
    TemporaryHome linked;
    linked.write("dotfiles/codex.toml", "a = 1\n");
    // Mode 0600 is narrower than what a newly created file usually gets, so a file made anew
    // without copying the mode would show in the last check.
    QFile::setPermissions(linked.file("dotfiles/codex.toml"), QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(linked.file(".codex"));
    QFile::link(linked.file("dotfiles/codex.toml"), linked.file(codexFile));
    ASSERT_TRUE(CodexHooksInstaller(linked.path()).install());
    // Putting a new file in the place of the path itself would turn the link into a plain file and
    // leave the dotfile without the hooks. The installer has to find the link's target and write
    // there.
    EXPECT_TRUE(QFileInfo(linked.file(codexFile)).isSymLink());
    EXPECT_TRUE(linked.read("dotfiles/codex.toml").contains("# tolva-hooks"));
    EXPECT_EQ(mode(linked.file("dotfiles/codex.toml")), 0600);
}

TEST(CodexHooksInstaller, HomePathsThatNeedQuoting)
{
    // A blank and a single quote for the shell; a double quote and a backslash for TOML.
    TemporaryHome home(QStringLiteral("ana o'neil \"q\" back\\slash"));
    const CodexHooksInstaller installer(home.path());
    ASSERT_TRUE(installer.install());
    const auto toml = pythonRead(home.file(codexFile), "toml");
    ASSERT_TRUE(toml);
    // Element 2 is the script, after "env" and the variable. Once TOML's escapes are undone it
    // must be the bare path, with no shell quoting left in it.
    EXPECT_EQ(toml->object()["notify"].toArray()[2].toString(), scriptsFolder(home) + "/codex-notify.sh");
    for (const QJsonValue& event : toml->object()["hooks"].toObject()) {
        const QString command = event.toArray()[0].toObject()["hooks"].toArray()[0].toObject()["command"].toString();
        // The path goes through two layers here: TOML's escapes, undone by tomllib, and then the
        // shell's quotes, undone by sh. Exit code 0 means that both were written in the right
        // order and the real file was reached.
        EXPECT_EQ(runHookCommand(command), 0) << command.toStdString();
    }
    EXPECT_TRUE(installer.isInstalled());
    EXPECT_EQ(CodexHooksInstaller::tomlEscaped("a\tb\x7f"), "a\\u0009b\\u007f");
}

TEST(CodexHooksInstaller, InstalledMeansTheMarkerAndThisHomesFolder)
{
    TemporaryHome home;
    const CodexHooksInstaller installer(home.path());
    // One condition at a time. This text has the marker, but its scripts are in another home, as
    // in a configuration copied from elsewhere; the next has this home's folder without the
    // marker. Neither alone counts as installed.
    home.write(codexFile, "# tolva-hooks\ncommand = \"/elsewhere/.tolva/agent-hooks-tolva/on-stop.sh\"\n");
    EXPECT_FALSE(installer.isInstalled());
    home.write(codexFile, "command = \"" + scriptsFolder(home).toUtf8() + "/on-stop.sh\"\n");
    EXPECT_FALSE(installer.isInstalled());
    // A longer key that starts with "notify" does not count, nor does one that is commented out.
    // The next line shows what does: the key on a later line, with a tab before it and several
    // blanks before the equals sign.
    EXPECT_FALSE(CodexHooksInstaller::hasNotifySetting("notifications = 1\n# notify = 2"));
    EXPECT_TRUE(CodexHooksInstaller::hasNotifySetting("x\n\tnotify   = []"));
    // The marker takes the notify line after it along, and the blank lines on both sides go too.
    // Otherwise each reinstall, which writes its own blank lines, would leave more of them behind.
    EXPECT_EQ(CodexHooksInstaller::stripManagedNotify("\n\n# tolva-notify x\nnotify = []\n\nrest"), "rest");
}

TEST(AgentHookFiles, AFailedCopyLeavesTheInstalledFolderWhole)
{
    TemporaryHome home;
    ASSERT_TRUE(AgentHookFiles::installScripts(home.path()));
    // This file is in no set of scripts, so it tells a folder left alone from one that was
    // replaced: it must survive the failed copy and be gone after the good one.
    home.write(".tolva/agent-hooks-tolva/by-hand.txt", "mine");
    // A source whose copy fails half-way (a dangling link cannot be read).
    home.write("source/a.sh", "echo a\n");
    QFile::link(home.file("source/missing"), home.file("source/z-broken"));
    // a.sh can be copied and z-broken cannot. The new folder therefore has to be completed apart
    // and put in place only then; copying straight into the installed one could leave it with half
    // of the scripts.
    const auto failed = AgentHookFiles::replaceFolder(home.file("source"), scriptsFolder(home));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(home.exists(".tolva/agent-hooks-tolva/by-hand.txt"));
    EXPECT_TRUE(home.exists(".tolva/agent-hooks-tolva/on-stop.sh"));
    // Hidden entries are listed too, so a leftover folder whose name starts with a dot would be
    // seen as well.
    EXPECT_EQ(QDir(home.file(".tolva")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "agent-hooks-tolva" })
        << "no staging folder is left behind";

    // A good copy replaces the folder as a whole.
    ASSERT_TRUE(AgentHookFiles::installScripts(home.path()));
    EXPECT_FALSE(home.exists(".tolva/agent-hooks-tolva/by-hand.txt"));
    EXPECT_TRUE(home.exists(".tolva/agent-hooks-tolva/tolva-hook.awk"));

    // A folder the user linked elsewhere: the link is replaced, what it points to is left alone.
    home.write("elsewhere/keep.txt", "mine");
    // QFile::link does not replace what exists, so the real folder has to go before a link can
    // have its name.
    QDir(scriptsFolder(home)).removeRecursively();
    QFile::link(home.file("elsewhere"), scriptsFolder(home));
    ASSERT_TRUE(AgentHookFiles::installScripts(home.path()));
    EXPECT_FALSE(QFileInfo(scriptsFolder(home)).isSymLink());
    // Emptying or filling the folder through the link would have changed the user's files. That
    // this one is still here shows that only the link was taken away.
    EXPECT_EQ(home.read("elsewhere/keep.txt"), "mine");
}

// The text without Tolva's entries for these events (five lines each), as an older version's
// block had it.
QByteArray withoutCodexEvents(QByteArray text, const QStringList& events)
{
    for (const QString& event : events) {
        // The closing brackets and the line feed belong to the search text, so "[[hooks.Stop]]" is
        // found and its inner table "[[hooks.Stop.hooks]]" is not.
        const QByteArray table = "[[hooks." + event.toUtf8() + "]]\n";
        const qsizetype at = text.indexOf(table);
        qsizetype end = at;
        // Each step moves end to just after the next line feed, so after five steps it stands at
        // the start of whatever follows the entry. For an event that is not there, at is -1, the
        // loop does not run and the text stays as it was.
        for (int line = 0; at >= 0 && line < 5; ++line)
            end = text.indexOf('\n', end) + 1;
        if (at >= 0)
            text.remove(at, end - at);
    }
    return text;
}

// Whether an installed configuration lacks what this version installs: read, never written.
TEST(HookInstallers, AnOlderInstallNamesTheEventsItLacks)
{
    struct Case {
        const char* name;
        bool codex;
        // Writes the agent's file.
        std::function<void(const TemporaryHome&)> write;
        // In the order the installer gives them, which is not alphabetical: PreModelRequest,
        // PostModelRequest, Interrupt. The lists are compared with their order.
        QStringList missing;
    };
    // A failed ASSERT returns only from this lambda and not from the test, and it needs a function
    // that returns nothing, as the type of Case::write does.
    const auto installCodex = [](const TemporaryHome& home) { ASSERT_TRUE(CodexHooksInstaller(home.path()).install()); };
    const auto installGemini = [](const TemporaryHome& home) { ASSERT_TRUE(JsonHooksInstaller::gemini(home.path(), QProcessEnvironment()).install()); };
    const std::vector<Case> cases {
        { "Codex as this version installs it", true, installCodex, {} },
        { "Codex before Interrupt", true,
            [&](const TemporaryHome& home) {
                installCodex(home);
                home.write(codexFile, withoutCodexEvents(home.read(codexFile), { "Interrupt" }));
            },
            { "Interrupt" } },
        { "Codex with the first five events", true,
            [&](const TemporaryHome& home) {
                installCodex(home);
                home.write(codexFile, withoutCodexEvents(home.read(codexFile), { "PreModelRequest", "PostModelRequest", "Interrupt" }));
            },
            { "PreModelRequest", "PostModelRequest", "Interrupt" } },
        { "Codex whose Stop ran another script", true,
            [&](const TemporaryHome& home) {
                installCodex(home);
                // The entry still runs something from Tolva's folder, but not the script this
                // version has for Stop, so the event counts as missing. Having an entry for the
                // event is not enough.
                home.write(codexFile, home.read(codexFile).replace("/on-stop.sh'", "/on-stop-old.sh'"));
            },
            { "Stop" } },
        { "Codex with hooks of the user's only", true,
            [](const TemporaryHome& home) {
                // An empty answer does not mean that the hooks are complete. Here Tolva has no
                // entry at all, so there is no older install to bring up to date and nothing to
                // name.
                home.write(codexFile, "[[hooks.Stop]]\n[[hooks.Stop.hooks]]\ntype = \"command\"\ncommand = \"notify-send done\"\ntimeout = 10\n");
            },
            {} },
        { "Gemini as this version installs it", false, installGemini, {} },
        { "Gemini before AfterTool", false,
            [&](const TemporaryHome& home) {
                installGemini(home);
                QJsonObject settings = QJsonDocument::fromJson(home.read(".gemini/settings.json")).object();
                QJsonObject hooks = settings["hooks"].toObject();
                hooks.remove("AfterTool");
                // toObject() gave a copy, so the shortened object has to be put back into
                // settings, or the file would be written with AfterTool still in it.
                settings["hooks"] = hooks;
                home.write(".gemini/settings.json", QJsonDocument(settings).toJson());
            },
            { "AfterTool" } },
        { "Gemini with hooks of the user's only", false,
            [](const TemporaryHome& home) { home.write(".gemini/settings.json", R"({"hooks":{"AfterTool":[{"hooks":[{"type":"command","command":"lint"}]}]}})"); },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        c.write(home);
        const QString file = c.codex ? codexFile : QStringLiteral(".gemini/settings.json");
        const QByteArray before = home.read(file);
        // The empty environment has no CODEX_HOME or GEMINI_CLI_HOME, so the question goes to the
        // files in the temporary home whatever the shell that runs the tests has set.
        const QStringList missing = c.codex ? CodexHooksInstaller(home.path(), QProcessEnvironment()).missingEvents()
                                            : JsonHooksInstaller::gemini(home.path(), QProcessEnvironment()).missingEvents();
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(home.read(file), before) << "asking writes nothing";
        if (c.missing.isEmpty())
            continue;
        // The update: Tolva's entries as this version writes them, the file as it was kept beside it.
        if (c.codex)
            ASSERT_TRUE(CodexHooksInstaller(home.path(), QProcessEnvironment()).install());
        else
            ASSERT_TRUE(JsonHooksInstaller::gemini(home.path(), QProcessEnvironment()).install());
        EXPECT_EQ(home.read(file + ".tolva-bak"), before);
        // Installing is the whole remedy for missing events: asked again right after it, the
        // installer has none left to name.
        EXPECT_TRUE((c.codex ? CodexHooksInstaller(home.path(), QProcessEnvironment()).missingEvents()
                             : JsonHooksInstaller::gemini(home.path(), QProcessEnvironment()).missingEvents())
                        .isEmpty());
    }
}

// At launch, the scripts an earlier version installed become this version's; nothing else is
// touched, and nothing is installed where it was not.
TEST(AgentHookFiles, TheLaunchBringsAnInstalledScriptsFolderUpToTheApplications)
{
    TemporaryHome fresh;
    // False means that there is no installed folder to refresh. For an installed one the answer is
    // true, whether or not anything had to be replaced, as the two calls below show.
    EXPECT_FALSE(AgentHookFiles::refreshInstalledScripts(fresh.path()));
    EXPECT_FALSE(fresh.exists(".tolva")) << "never installed: nothing is made";

    TemporaryHome home;
    ASSERT_TRUE(CodexHooksInstaller(home.path()).install());
    const QByteArray config = home.read(codexFile);
    const QString folder = scriptsFolder(home);
    // The folder's inode number tells a folder left alone from one swapped for a new one: two
    // folders that exist at the same time cannot share a number. Comparing the contents would not
    // show a needless swap.
    const auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(folder).constData(), &info) == 0 ? info.st_ino : 0;
    };
    const auto installed = inode();
    ASSERT_TRUE(AgentHookFiles::refreshInstalledScripts(home.path()));
    EXPECT_EQ(inode(), installed) << "up to date: left as it is";

    // An earlier version's folder: a script of other words, one not executable, one it lacked.
    home.write(".tolva/agent-hooks-tolva/tolva-hook.awk", "BEGIN { print \"older\" }\n");
    // The content of on-stop.sh stays right and only its mode is wrong, so comparing the files'
    // bytes alone would miss this difference. A hook that cannot be executed fails as surely as
    // one that is not there.
    QFile::setPermissions(folder + "/on-stop.sh", QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(folder + "/on-interrupt.sh");
    ASSERT_TRUE(AgentHookFiles::refreshInstalledScripts(home.path()));
    EXPECT_TRUE(AgentHookFiles::holdsFiles(AgentHookFiles::scriptsResource.toString(), folder));
    for (const QString& script : scripts)
        EXPECT_EQ(mode(folder + u'/' + script), 0755) << script.toStdString();
    EXPECT_EQ(home.read(codexFile), config) << "the agent's configuration is the user's: never rewritten at launch";
    // The first install found no file and so made no backup. One here would mean that the refresh
    // had gone through the installer of the configuration.
    EXPECT_FALSE(home.exists(codexFile + ".tolva-bak"));
}

// What the four JSON installers leave, read back by python3.
QJsonObject readJson(const JsonHooksInstaller& installer)
{
    const auto json = pythonRead(installer.configPath(), "json");
    EXPECT_TRUE(json) << "python3's json refuses " << installer.configPath().toStdString();
    // The failure is recorded by the EXPECT above, since an ASSERT cannot be used in a function
    // that returns a value. The empty object lets the caller go on without reading a result that
    // is not there.
    return json ? json->object() : QJsonObject();
}

QString commandOf(const QJsonValue& entry)
{
    const QJsonObject object = entry.toObject();
    // Entries come in two shapes: Gemini's wraps its command in an inner "hooks" list, while those
    // of Cursor, Grok and Kiro have the command directly. Of an inner list only the first hook is
    // looked at.
    if (object.contains("hooks"))
        return object["hooks"].toArray()[0].toObject()["command"].toString();
    return object["command"].toString();
}

TEST(JsonHooksInstallers, WriteEachAgentsFileFromNothing)
{
    TemporaryHome home;
    const QString folder = scriptsFolder(home);
    struct Case {
        JsonHooksInstaller installer;
        QStringList topKeys;
        QStringList events;
        const char* kind;
        // The names of the fields of the first event's entry, sorted and joined with commas. They
        // differ by agent: Grok's has "timeout", Kiro's "timeout_ms", Cursor's neither.
        QString firstEntryKeys;
    };
    const Case cases[] = {
        { JsonHooksInstaller::cursor(home.path()), { "hooks", "version" }, { "afterAgentResponse", "beforeSubmitPrompt", "stop" }, "cursor",
            "command" },
        { JsonHooksInstaller::gemini(home.path()), { "hooks" },
            { "AfterAgent", "AfterTool", "BeforeAgent", "BeforeTool", "Notification", "SessionStart" },
            "gemini", "hooks" },
        { JsonHooksInstaller::grok(home.path()), { "hooks" }, { "PermissionRequest", "PreToolUse", "SessionStart", "Stop", "UserPromptSubmit" },
            "grok", "command,timeout,type" },
        { JsonHooksInstaller::kiro(home.path()), { "description", "hooks", "name", "tools" }, { "agentSpawn", "preToolUse", "stop", "userPromptSubmit" },
            "kiro", "command,timeout_ms" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_FALSE(c.installer.isInstalled());
        ASSERT_TRUE(c.installer.install());
        EXPECT_FALSE(QFileInfo::exists(c.installer.configPath() + ".tolva-bak")) << "nothing to keep";
        const QJsonObject file = readJson(c.installer);
        EXPECT_EQ(file.keys(), c.topKeys);
        const QJsonObject hooks = file["hooks"].toObject();
        EXPECT_EQ(hooks.keys(), c.events);
        for (const QString& event : c.events) {
            ASSERT_EQ(hooks[event].toArray().size(), 1);
            const QString command = commandOf(hooks[event].toArray()[0]);
            EXPECT_TRUE(command.startsWith(QStringLiteral("env TOLVA_AGENT_KIND=%1 '%2/").arg(c.kind, folder))) << command.toStdString();
            EXPECT_EQ(runHookCommand(command), 0);
        }
        // events[0] is the first in alphabetical order, as QJsonObject sorts its keys, and not the
        // first in the file.
        EXPECT_EQ(hooks[c.events[0]].toArray()[0].toObject().keys().join(','), c.firstEntryKeys);
        EXPECT_TRUE(c.installer.isInstalled());
        // configPath() is absolute and home.read() wants a path within the home, hence the
        // conversion.
        const QString relative = QDir(home.path()).relativeFilePath(c.installer.configPath());
        const QByteArray first = home.read(relative);
        ASSERT_TRUE(c.installer.install());
        EXPECT_EQ(home.read(relative), first) << "a reinstall is byte-identical";
    }
    // Integers stay integers, the afterAgentResponse hook runs the pre-tool-use script.
    const QByteArray grok = home.read(".grok/hooks/tolva.json");
    EXPECT_TRUE(grok.contains("\"timeout\": 5000")) << grok.constData();
    EXPECT_TRUE(home.read(".cursor/hooks.json").contains("\"version\": 1"));
    EXPECT_TRUE(home.read(".cursor/hooks.json").contains("on-pre-tool-use.sh"));
    EXPECT_EQ(readJson(JsonHooksInstaller::kiro(home.path()))["name"].toString(), "tolva");
    EXPECT_EQ(readJson(JsonHooksInstaller::kiro(home.path()))["tools"].toArray(), QJsonArray { "*" });
}

// What gemini-cli 0.72.0 accepts, from its package (@google/gemini-cli): the events of the
// HookEventName enum in bundle/chunk-CP2ZRJOD.js (anything else is skipped with "Invalid hook event
// name"), and a hook's "timeout", "Timeout in milliseconds for hook execution." in the settings
// schema (bundle/chunk-43ORM4XC.js) and docs/hooks/reference.md.
const QStringList geminiEvents { "BeforeTool", "AfterTool", "BeforeAgent", "Notification", "AfterAgent", "SessionStart", "SessionEnd",
    "PreCompress", "BeforeModel", "AfterModel", "BeforeToolSelection" };

TEST(JsonHooksInstallers, GeminisSettingsInGeminisOwnFormat)
{
    TemporaryHome home;
    const JsonHooksInstaller gemini = JsonHooksInstaller::gemini(home.path(), QProcessEnvironment());
    ASSERT_TRUE(gemini.install());
    const QJsonObject hooks = readJson(gemini)["hooks"].toObject();
    // Reported as Claude Code's are: the start, the prompt (working, its goal), each tool and its
    // end, a wait for a permission (Gemini's Notification "ToolPermission"), the end of the turn.
    const std::map<QString, QString> scriptOf { { "SessionStart", "on-session-start.sh" }, { "BeforeAgent", "on-prompt-submit.sh" },
        { "BeforeTool", "on-pre-tool-use.sh" }, { "AfterTool", "on-post-tool-use.sh" }, { "Notification", "on-notification.sh" },
        { "AfterAgent", "on-stop.sh" } };
    EXPECT_EQ(hooks.size(), qsizetype(scriptOf.size()));
    for (auto event = hooks.begin(); event != hooks.end(); ++event) {
        SCOPED_TRACE(event.key().toStdString());
        EXPECT_TRUE(geminiEvents.contains(event.key())) << "gemini skips it";
        const QJsonArray definitions = event->toArray();
        // Gemini has one level more than the flat formats: an event has definitions, and each of
        // them a list of hooks. From nothing, Tolva writes one definition with one hook in it.
        ASSERT_EQ(definitions.size(), 1);
        const QJsonArray entries = definitions[0].toObject()["hooks"].toArray();
        ASSERT_EQ(entries.size(), 1);
        const QJsonObject entry = entries[0].toObject();
        EXPECT_EQ(entry["type"].toString(), "command");
        EXPECT_EQ(entry["timeout"].toInt(), 10'000) << "milliseconds: a hook has ten seconds";
        EXPECT_TRUE(entry["command"].toString().endsWith("/" + scriptOf.at(event.key()) + "'"));
        EXPECT_EQ(runHookCommand(entry["command"].toString()), 0);
    }
}

TEST(JsonHooksInstallers, GeminisOlderInstallIsReplacedWhereverItsEntriesWere)
{
    // An earlier install wrote events Gemini does not know and one it reports too late; the
    // user's own hooks stay wherever they are.
    TemporaryHome home;
    // The same command stands under three events below, and under BeforeAgent it names a script
    // that this version does not use there. Old entries must therefore be known by what they run
    // and not by the event they are under.
    const QString tolva = "env TOLVA_AGENT_KIND=gemini '" + scriptsFolder(home) + "/on-pre-tool-use.sh'";
    const auto entry = [](const QString& command) {
        return QJsonObject { { "hooks", QJsonArray { QJsonObject { { "type", "command" }, { "command", command }, { "timeout", 10 } } } } };
    };
    // Four situations in one file: PreToolUse has only Tolva's entry and goes entirely, SessionEnd
    // loses Tolva's and keeps the user's, AfterTool has only the user's and gains Tolva's, and
    // BeforeAgent has an old one of Tolva's that is replaced.
    const QJsonObject older { { "theme", "dark" },
        { "hooks",
            QJsonObject { { "PreToolUse", QJsonArray { entry(tolva) } }, { "SessionEnd", QJsonArray { entry(tolva), entry("save-notes") } },
                { "AfterTool", QJsonArray { entry("lint") } }, { "BeforeAgent", QJsonArray { entry(tolva) } } } } };
    home.write(".gemini/settings.json", QJsonDocument(older).toJson());
    const JsonHooksInstaller gemini = JsonHooksInstaller::gemini(home.path(), QProcessEnvironment());
    EXPECT_TRUE(gemini.isInstalled());
    ASSERT_TRUE(gemini.install());
    const QJsonObject file = readJson(gemini);
    const QJsonObject hooks = file["hooks"].toObject();
    EXPECT_EQ(file["theme"].toString(), "dark");
    EXPECT_FALSE(hooks.contains("PreToolUse")) << "an event left empty goes: gemini warns about its name at every start";
    // Gemini knows SessionEnd, but this version installs nothing there. Removing old entries
    // therefore has to go through all the events in the file and not just those about to be
    // written.
    EXPECT_EQ(hooks["SessionEnd"].toArray(), QJsonArray { entry("save-notes") });
    ASSERT_EQ(hooks["AfterTool"].toArray().size(), 2);
    EXPECT_EQ(hooks["AfterTool"].toArray()[0], entry("lint")) << "the user's own entry stays, first";
    EXPECT_TRUE(commandOf(hooks["AfterTool"].toArray()[1]).endsWith("/on-post-tool-use.sh'"));
    // One and not two: the old entry was taken out before the new one was added, or Gemini would
    // run two of Tolva's scripts for each prompt.
    ASSERT_EQ(hooks["BeforeAgent"].toArray().size(), 1);
    EXPECT_TRUE(commandOf(hooks["BeforeAgent"].toArray()[0]).endsWith("/on-prompt-submit.sh'"));
    for (const QString& event : hooks.keys())
        EXPECT_TRUE(geminiEvents.contains(event)) << event.toStdString();
}

TEST(JsonHooksInstallers, GeminisFolderFollowsGeminiCliHome)
{
    // GEMINI_CLI_HOME holds the ".gemini" folder Gemini reads instead of the home folder.
    TemporaryHome home;
    QProcessEnvironment environment;
    environment.insert("GEMINI_CLI_HOME", home.file("gemini-home"));
    const JsonHooksInstaller gemini = JsonHooksInstaller::gemini(home.path(), environment);
    EXPECT_EQ(gemini.configPath(), home.file("gemini-home/.gemini/settings.json"));
    EXPECT_EQ(gemini.fileLabel(), "~/gemini-home/.gemini/settings.json");
    ASSERT_TRUE(gemini.install());
    EXPECT_TRUE(home.read("gemini-home/.gemini/settings.json").contains("TOLVA_AGENT_KIND=gemini"));
    EXPECT_FALSE(home.exists(".gemini/settings.json"));
    EXPECT_TRUE(gemini.isInstalled());
    // The same home without the variable: the check looks at ~/.gemini, where nothing was written,
    // and must not find the install in the other folder.
    EXPECT_FALSE(JsonHooksInstaller::gemini(home.path(), QProcessEnvironment()).isInstalled());
    // "gemini-home" joined to PWD, here the home itself, gives the folder that the absolute value
    // named above, so both ways must lead to the same settings file.
    environment.insert("GEMINI_CLI_HOME", "gemini-home");
    environment.insert("PWD", home.path());
    EXPECT_EQ(JsonHooksInstaller::gemini(home.path(), environment).configPath(), gemini.configPath()) << "relative: from where it started";
}

TEST(JsonHooksInstallers, KeepTheUsersHooksAndSettings)
{
    TemporaryHome home;
    // The parts test different things: "version" is Tolva's to set, afterFileEdit is an event
    // Tolva has no hook for, stop is one they share, and x and y are numbers that rewriting could
    // spoil, x being too large for 32 bits.
    const QByteArray cursorBefore = R"({"version": 2, "hooks": {"afterFileEdit": [{"command": "fmt"}], "stop": [{"command": "say done"}]}, "x": 12345678901234, "y": 1.5})";
    home.write(".cursor/hooks.json", cursorBefore);
    const JsonHooksInstaller cursor = JsonHooksInstaller::cursor(home.path());
    ASSERT_TRUE(cursor.install());
    QJsonObject file = readJson(cursor);
    // The user's 2 becomes 1: the version belongs to the format in which Tolva writes its entries,
    // so it is set and not kept.
    EXPECT_EQ(file["version"].toInt(), 1);
    EXPECT_EQ(file["hooks"].toObject()["afterFileEdit"].toArray(), (QJsonArray { QJsonObject { { "command", "fmt" } } }));
    const QJsonArray stop = file["hooks"].toObject()["stop"].toArray();
    ASSERT_EQ(stop.size(), 2) << "the user's stop hook stays beside Tolva's";
    EXPECT_EQ(commandOf(stop[0]), "say done");
    EXPECT_TRUE(commandOf(stop[1]).endsWith("on-stop.sh'"));
    const QByteArray text = home.read(".cursor/hooks.json");
    EXPECT_TRUE(text.contains("12345678901234") && text.contains("1.5")) << "numbers as they were";
    EXPECT_EQ(home.read(".cursor/hooks.json.tolva-bak"), cursorBefore);
    ASSERT_TRUE(cursor.install());
    EXPECT_EQ(home.read(".cursor/hooks.json"), text) << "Tolva's earlier entry gives way, the user's stay";

    // A list where an object is expected has no place for events, so it is replaced by an object
    // with Tolva's three and the install does not fail.
    home.write(".cursor/hooks.json", R"({"hooks": []})");
    ASSERT_TRUE(cursor.install());
    EXPECT_EQ(readJson(cursor)["hooks"].toObject().keys(), (QStringList { "afterAgentResponse", "beforeSubmitPrompt", "stop" }));

    home.write(".gemini/settings.json", R"({"theme": "dark", "hooks": {"Notification": [{"hooks": [{"type": "command", "command": "beep"}]}],
        "BeforeAgent": [{"matcher": "x", "hooks": [{"type": "command", "command": "log"}]}]}})");
    const JsonHooksInstaller gemini = JsonHooksInstaller::gemini(home.path());
    ASSERT_TRUE(gemini.install());
    file = readJson(gemini);
    EXPECT_EQ(file["theme"].toString(), "dark");
    EXPECT_EQ(commandOf(file["hooks"].toObject()["Notification"].toArray()[0]), "beep");
    // Tolva's hook gets a definition of its own and does not join the user's, whose matcher "x"
    // would then apply to it too.
    ASSERT_EQ(file["hooks"].toObject()["BeforeAgent"].toArray().size(), 2);
    EXPECT_EQ(commandOf(file["hooks"].toObject()["BeforeAgent"].toArray()[0]), "log");

    // Tolva's own files are Tolva's alone.
    home.write(".grok/hooks/tolva.json", R"({"hooks": {"Extra": []}, "mine": true})");
    ASSERT_TRUE(JsonHooksInstaller::grok(home.path()).install());
    // Unlike the files shared with the user, this one is written whole: the "mine" setting and the
    // "Extra" event are not carried over.
    EXPECT_EQ(readJson(JsonHooksInstaller::grok(home.path())).keys(), QStringList { "hooks" });
    EXPECT_FALSE(readJson(JsonHooksInstaller::grok(home.path()))["hooks"].toObject().contains("Extra"));
}

TEST(JsonHooksInstallers, RefuseWhatIsNotAJsonObjectAndFollowLinks)
{
    // The first and the last are valid JSON but not objects, so there is no place to put hooks.
    // The other two, with a trailing comma and with a comment, are not strict JSON; rewriting them
    // would lose what the user had written.
    for (const QByteArray& content : { QByteArray("[1, 2]"), QByteArray("{\"a\": 1,}"), QByteArray("// settings\n{}"), QByteArray("\"text\"") }) {
        TemporaryHome home;
        home.write(".gemini/settings.json", content);
        const auto refused = JsonHooksInstaller::gemini(home.path()).install();
        ASSERT_FALSE(refused) << content.constData();
        EXPECT_EQ(refused.error().kind, InstallErrorKind::writeFailed);
        EXPECT_EQ(refused.error().description(), "~/.gemini/settings.json is not a JSON object: it was left untouched.");
        EXPECT_EQ(home.read(".gemini/settings.json"), content);
        // As with Codex, the refusal comes before the backup, so nothing new appears beside the
        // file.
        EXPECT_FALSE(home.exists(".gemini/settings.json.tolva-bak"));
    }
    TemporaryHome home;
    home.write("dotfiles/cursor.json", "{}");
    QFile::setPermissions(home.file("dotfiles/cursor.json"), QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(home.file(".cursor"));
    QFile::link(home.file("dotfiles/cursor.json"), home.file(".cursor/hooks.json"));
    const JsonHooksInstaller cursor = JsonHooksInstaller::cursor(home.path());
    ASSERT_TRUE(cursor.install());
    EXPECT_TRUE(QFileInfo(home.file(".cursor/hooks.json")).isSymLink());
    EXPECT_EQ(mode(home.file("dotfiles/cursor.json")), 0600);
    EXPECT_TRUE(cursor.isInstalled());

    // Installed means the file names this home's scripts folder, wherever that is.
    home.write(".cursor/hooks.json", "{\"note\": \"" + scriptsFolder(home).toUtf8() + "\"}");
    EXPECT_TRUE(cursor.isInstalled());
    home.write(".cursor/hooks.json", "{}");
    EXPECT_FALSE(cursor.isInstalled());
}

} // namespace
} // namespace Kavrello
