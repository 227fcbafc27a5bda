/*
 * Checks how readiness rules become a report and how the remedies they offer are carried out,
 * using real files in a temporary project folder and real programs. The prober goes through a
 * descriptor's requirements and sorts the unmet ones into blocking and advisory issues. The runner
 * takes a remediation, works in the project folder and returns a success flag with a detail text,
 * often a transcript. The fixture's prober and most runners share one resolver with a fixed search
 * path, so results do not depend on the PATH of whoever runs the tests.
 */
#include "LSPTestSupport.h"

#include "LSPDomain/LanguageServerReadinessCatalog.h"
#include "LSPInfrastructure/LanguageServerReadinessProber.h"
#include "LSPInfrastructure/LanguageServerRemediationRunner.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LSPInfrastructure;
using namespace LSPDomain;
using Condition = LanguageServerReadinessCondition;
using Probe = LanguageServerReadinessProbe;

namespace {

// GoogleTest builds a new fixture for each test, so files made by touch do not leak from one test
// into the next.
class ReadinessTest : public ::testing::Test {
protected:
    // Creates the parent folders first, so touching App.xcodeproj/project.pbxproj also makes the
    // bundle folder itself.
    void touch(const QString& relative, const QByteArray& contents = {})
    {
        QDir().mkpath(QFileInfo(root.filePath(relative)).path());
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QUrl url() const { return QUrl::fromLocalFile(root.path()); }
    LanguageServerReadinessReport probe(std::vector<LanguageServerReadinessRequirement> requirements) const
    {
        LanguageServerDescriptor descriptor;
        descriptor.id = "t";
        // A command that no search path should contain, so rules about the server executable come
        // out unmet.
        descriptor.command = "tolva-absent-server";
        descriptor.readinessRequirements = std::move(requirements);
        return prober.probeSync(descriptor, url());
    }
    // The id doubles as the title and there is no remediation, so an unmet rule "B" is listed as
    // "B:B" by ids().
    static LanguageServerReadinessRequirement rule(const char* id, Condition condition, Probe probe,
        LanguageServerReadinessSeverity severity = LanguageServerReadinessSeverity::advisory)
    {
        return { id, id, "", severity, std::move(condition), std::move(probe), std::nullopt };
    }
    QStringList ids(const std::vector<LanguageServerReadinessIssue>& issues) const
    {
        QStringList list;
        for (const auto& issue : issues)
            list.append(issue.requirementID + ":" + issue.title);
        return list;
    }

    QTemporaryDir root;
    // Must be declared before prober: members are initialised in declaration order, and prober
    // takes this pointer.
    std::shared_ptr<LanguageServerProcessResolver> resolver
        = std::make_shared<LanguageServerProcessResolver>("/usr/bin:/bin", QDir::homePath(), QMap<QString, QString> {});
    LanguageServerReadinessProber prober { resolver };
};

} // namespace

TEST_F(ReadinessTest, FirstApplicableRequirementClaimsItsId)
{
    touch("present");
    // The first A does not apply, so it leaves the id free. The second A applies and claims it;
    // being satisfied, it reports nothing, and the failing third A is ignored. An empty allOf is
    // true while an empty anyFileExists is unmet, so B is reported. An empty anyOf is false, so C
    // never applies.
    const auto report = probe({
        rule("A", Condition::rootContains("missing"), Probe::fileExists("nothing")),
        rule("A", Condition::always(), Probe::fileExists("present")),
        rule("A", Condition::always(), Probe::fileExists("nothing")),
        rule("B", Condition::allOf({}), Probe::anyFileExists({}), LanguageServerReadinessSeverity::blocking),
        rule("C", Condition::anyOf({}), Probe::fileExists("nothing")),
    });
    EXPECT_EQ(ids(report.blocking), QStringList { "B:B" });
    EXPECT_TRUE(report.advisories.empty());
    LanguageServerDescriptor empty;
    // Without requirements there is nothing to look up, so even a folder that does not exist gives
    // the empty report.
    EXPECT_EQ(prober.probeSync(empty, QUrl::fromLocalFile("/nonexistent")), LanguageServerReadinessReport::empty());
}

TEST_F(ReadinessTest, PatternsAndDirectories)
{
    touch("App.xcodeproj/project.pbxproj");
    touch("sub/Other.xcworkspace/x");
    touch("node_modules/.hidden");
    touch("empty-file");
    QDir(root.path()).mkdir("emptydir");
    // The match is a folder: fileExists accepts any entry of that name, not just plain files.
    EXPECT_TRUE(prober.isSatisfied(Probe::fileExists("*.xcodeproj"), url()));
    // A pattern is matched in the project folder itself and does not descend; the workspace lies
    // in sub and is found by its explicit path instead.
    EXPECT_FALSE(prober.isSatisfied(Probe::fileExists("*.xcworkspace"), url()));
    EXPECT_TRUE(prober.isSatisfied(Probe::fileExists("sub/Other.xcworkspace"), url()));
    // The one entry is hidden and still counts. Emptiness has to be judged with hidden files
    // included.
    EXPECT_TRUE(prober.isSatisfied(Probe::directoryNonEmpty("node_modules"), url()));
    EXPECT_FALSE(prober.isSatisfied(Probe::directoryNonEmpty("emptydir"), url()));
    EXPECT_FALSE(prober.isSatisfied(Probe::directoryNonEmpty("empty-file"), url()));
    EXPECT_FALSE(prober.isSatisfied(Probe::directoryNonEmpty("missing"), url()));
    // No descriptor is passed here, so there is no command to resolve and the probe counts as
    // unmet.
    EXPECT_FALSE(prober.isSatisfied(Probe::serverExecutableResolvable(), url()));
    EXPECT_TRUE(prober.isSatisfied(Probe::executableOnPATH("sh"), url()));
}

TEST_F(ReadinessTest, TypeScriptCatalogFollowsTheLockFile)
{
    touch("package.json");
    touch("yarn.lock");
    // Two lock files are present on purpose: pnpm must win over yarn, and just one of the install
    // rules may report.
    touch("pnpm-lock.yaml");
    auto report = probe(LanguageServerReadinessCatalog::typescriptLanguageServer());
    ASSERT_EQ(report.blocking.size(), 1u);
    EXPECT_EQ(report.blocking[0].remediation->title, "Run pnpm install");
    QStringList advisories = ids(report.advisories);
    EXPECT_TRUE(advisories.contains("tsconfig:No tsconfig.json in this project"));
    // A substring filter on "id:title" strings. One match shows that a single rule claimed the
    // server-binary id.
    EXPECT_EQ(advisories.filter("server-binary").size(), 1);

    // Without a package.json the install and tsconfig rules stay silent, and the missing server is
    // the one thing left to report, with the global npm install as its remedy.
    QTemporaryDir bare;
    LanguageServerDescriptor descriptor;
    descriptor.command = "tolva-absent-server";
    descriptor.readinessRequirements = LanguageServerReadinessCatalog::typescriptLanguageServer();
    report = prober.probeSync(descriptor, QUrl::fromLocalFile(bare.path()));
    EXPECT_TRUE(report.blocking.empty());
    ASSERT_EQ(report.advisories.size(), 1u);
    EXPECT_EQ(report.advisories[0].remediation->title, "Install globally (npm)");
}

TEST_F(ReadinessTest, RunnerStepsSkipStopAndTranscribe)
{
    const LanguageServerRemediationRunner runner(std::chrono::seconds(30), 8192, resolver);
    // The first step carries a probe that already holds, so its command is skipped. Had it run,
    // exit 1 would have failed the whole remediation.
    auto outcome = runner.runSync(LanguageServerRemediation::runCommands("t",
                                      { { Probe::executableOnPATH("sh"), "sh", { "-c", "exit 1" } },
                                          { std::nullopt, "sh", { "-c", "echo hi; exit 0" } } }),
        url());
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.detail, "$ sh -c exit 1 — skipped (already satisfied)\n$ sh -c echo hi; exit 0\nhi");

    // The first step fails with 2, so the second must not run. Commands run in the project folder,
    // so its file would appear there as "ran".
    outcome = runner.runSync(LanguageServerRemediation::runCommands("t",
                                 { { std::nullopt, "sh", { "-c", "echo bad; exit 2" } }, { std::nullopt, "sh", { "-c", "touch ran" } } }),
        url());
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.detail, "$ sh -c echo bad; exit 2\nbad");
    EXPECT_FALSE(QFile::exists(root.filePath("ran")));

    outcome = runner.runSync(LanguageServerRemediation::runCommand("t", "tolva-no-such-tool", {}), url());
    EXPECT_EQ(outcome, (LanguageServerRemediationOutcome { false, "'tolva-no-such-tool' is not installed." }));
    // This search path holds nothing, so cmake counts as missing even on machines that have it.
    // Unlike the unknown tool above, it comes with an installation hint.
    const LanguageServerRemediationRunner bare(std::chrono::seconds(30), 8192,
        std::make_shared<LanguageServerProcessResolver>("/nonexistent", "/nonexistent", QMap<QString, QString> {}));
    outcome = bare.runSync(LanguageServerRemediation::runCommand("t", "cmake", {}), url());
    EXPECT_EQ(outcome.detail, "'cmake' is not installed. Install it with `sudo apt install cmake` first (it needs administrator rights, so Tolva cannot run it).");
}

TEST_F(ReadinessTest, RunnerKeepsTheNewestOutputAndStopsAtTheTimeOut)
{
    const LanguageServerRemediationRunner small(std::chrono::seconds(30), 16, resolver);
    // The limit is 16 bytes and the output is longer, so the oldest bytes are dropped and exactly
    // the 16 characters 0 to f remain. Called directly, runCommand returns the output without the
    // "$" line that runSync adds.
    auto outcome = small.runCommand("sh", { "-c", "printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaa0123456789abcdef'" }, url());
    EXPECT_EQ(outcome.detail, "0123456789abcdef");
    const LanguageServerRemediationRunner quick(std::chrono::seconds(1), 8192, resolver);
    // With exec, sleep replaces the shell, so ending that one process also closes the output pipe.
    // A child left behind could hold the pipe open for the full 30 seconds.
    outcome = quick.runCommand("sh", { "-c", "echo started; exec sleep 30" }, url());
    EXPECT_FALSE(outcome.success);
    // The note follows the output's own line break; only the ends are trimmed.
    EXPECT_EQ(outcome.detail, "started\n\n[timed out after 1s]");
}

TEST_F(ReadinessTest, RunnerFilesInstructionsAndPlaceholders)
{
    const LanguageServerRemediationRunner runner(std::chrono::seconds(30), 8192, resolver);
    const auto created = runner.runSync(LanguageServerRemediation::createFile("c", "tsconfig.json", LanguageServerReadinessCatalog::tsconfigContents()), url());
    EXPECT_EQ(created, (LanguageServerRemediationOutcome { true, root.filePath("tsconfig.json") }));
    QFile written(root.filePath("tsconfig.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Pins the size of the catalog's template in bytes; a change to that text has to change this
    // number too.
    EXPECT_EQ(written.readAll().size(), 201);
    touch("keep.json", "mine");
    // An existing file counts as success and keeps its contents, so a remedy cannot overwrite the
    // user's own settings.
    EXPECT_TRUE(runner.runSync(LanguageServerRemediation::createFile("c", "keep.json", "theirs"), url()).success);
    QFile kept(root.filePath("keep.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    EXPECT_EQ(runner.runSync(LanguageServerRemediation::instructions("i", "do this"), url()), (LanguageServerRemediationOutcome { true, "do this" }));

    auto outcome = runner.runSync(LanguageServerRemediation::runCommand("x", "echo", { "{xcodeproj}" }), url());
    // The placeholder is filled in before anything runs; with no bundle to name, the outcome
    // explains that and echo is not started.
    EXPECT_EQ(outcome.detail, "No .xcodeproj found in " + root.path());
    touch("My App.xcodeproj/x");
    // No xcodebuild here: the scheme is the bundle's name.
    outcome = runner.runSync(LanguageServerRemediation::runCommand("x", "echo", { "-project", "{xcodeproj}", "-scheme", "{scheme}" }), url());
    EXPECT_TRUE(outcome.success);
    // The project is named relative to the folder the command runs in, and the scheme is that name
    // without .xcodeproj. The transcript joins the arguments with spaces and adds no quotes, even
    // where a name contains a space.
    EXPECT_EQ(outcome.detail, "$ echo -project My App.xcodeproj -scheme My App\n-project My App.xcodeproj -scheme My App");
}
