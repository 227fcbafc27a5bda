// Attaching the workbench's files to language servers over scripted clients: the chain's
// outcomes, its guards against stale or cancelled runs, per-file readiness and its remedies.
#include "LanguageServerTestSupport.h"

using namespace EditorWorkbench;
using namespace EditorWorkbench::Testing;
using Severity = EditorDiagnostic::Severity;

// Follows one file through its whole attachment: open, first diagnostics, pushed ones, an edit, a
// second tab and the last close. The steps build on each other, so their order matters.
TEST_F(LanguageServerFixture, AttachedFileGetsProvidersDiagnosticsAndSendsEditsUntilItsLastTabCloses)
{
    // Line and character are 0-based here and the third value is the server's severity. 1 to 4 are
    // error, warning, info and hint; 0, 5 and a missing value lie outside that range and all come
    // out as info. They have to be in place before the file opens.
    initialDiagnostics.insert("main.cpp",
        { diagnostic(0, 2, 1, "e"), diagnostic(1, 0, 2, "w"), diagnostic(2, 0, 3, "i"), diagnostic(3, 0, 4, "h"), diagnostic(4, 0, 0, "zero"),
            diagnostic(5, 0, 5, "five"), diagnostic(6, 0, std::nullopt, "none") });
    const QString path = write("main.cpp", "int main() {}\n");
    EditorUI::EditorCoordinator* editor = openAttached(path);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->completionSourceStatus(), connected(true));
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients[0]->initializeCount, 1);
    EXPECT_EQ(clients[0]->opened, QStringList { "main.cpp" });
    EXPECT_EQ(servers().attachedWorkspaceRoot(QUrl::fromLocalFile(path)), QUrl::fromLocalFile(folder.path()));

    // The current diagnostics, 1-based, with every server severity mapped.
    const QList<Severity> severities { Severity::error, Severity::warning, Severity::info, Severity::hint, Severity::info, Severity::info, Severity::info };
    ASSERT_EQ(editor->diagnostics().size(), severities.size());
    for (qsizetype i = 0; i < severities.size(); ++i)
        EXPECT_EQ(editor->diagnostics()[i].severity, severities[i]) << i;
    const EditorDiagnostic& first = editor->diagnostics().first();
    EXPECT_EQ(std::tuple(first.line, first.column, first.endLine, first.endColumn), std::tuple(1, 3, 1, 7));
    EXPECT_TRUE(first.id.startsWith("0:2:"));

    // Pushed diagnostics replace them; those of a file without an editor are dropped.
    clients[0]->observer(QUrl::fromLocalFile(path), { diagnostic(9, 0, 1, "later") });
    // Sent after the file's own push, so that a diagnostic wrongly given to this editor would show
    // up in its list. Going from seven entries to one also shows that a push replaces the list and
    // does not add to it.
    clients[0]->observer(QUrl::fromLocalFile(folder.filePath("other.cpp")), { diagnostic(0, 0, 1, "elsewhere") });
    ASSERT_TRUE(processEventsUntil([&] { return editor->diagnostics().size() == 1; }));
    EXPECT_EQ(editor->diagnostics().first().line, 10);

    type(*editor, "// x");
    ASSERT_TRUE(processEventsUntil([&] { return !clients[0]->changedVersions.isEmpty(); }));
    // Only the last version is compared: several edits may reach the server as one change, but the
    // final one must match the editor's document.
    EXPECT_EQ(clients[0]->changedVersions.last(), editor->documentVersion());

    // A second tab of the file in another group keeps it attached until both are closed.
    store->splitRight();
    store->openFile(QUrl::fromLocalFile(path), std::nullopt, true);
    // This closes only one of the two tabs. The queued events are run before the check, so a close
    // notice already on its way would be seen.
    closeFile(path);
    ::Testing::drainPostedEvents();
    EXPECT_TRUE(clients[0]->closed.isEmpty());
    closeFile(path);
    ASSERT_TRUE(processEventsUntil([&] { return !clients[0]->closed.isEmpty(); }));
    EXPECT_EQ(clients[0]->closed, QStringList { "main.cpp" });
    // Once the last tab is gone, neither the root nor the readiness of the file is kept.
    EXPECT_FALSE(servers().attachedWorkspaceRoot(QUrl::fromLocalFile(path)));
    EXPECT_FALSE(servers().readiness(QUrl::fromLocalFile(path)));
}

// A file's byte-order mark is its encoding: the server gets the text without it, and what it
// says about line 1 lands on the characters it means.
TEST_F(LanguageServerFixture, AByteOrderMarkIsNotPartOfTheTextTheServerSees)
{
    // Character 4 of "int main" is the m. Were the mark counted as a character, the range would
    // miss the word by one.
    initialDiagnostics.insert("main.cpp", { diagnostic(0, 4, 1, "e") });
    const QString path = write("main.cpp", "\xEF\xBB\xBFint main() {}\n");
    EditorUI::EditorCoordinator* editor = openAttached(path);
    ASSERT_TRUE(editor);
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients[0]->openedTexts.value("main.cpp"), QStringLiteral("int main() {}\n"));
    ASSERT_EQ(editor->diagnostics().size(), 1);
    const EditorDiagnostic& found = editor->diagnostics().first();
    EXPECT_EQ(editor->buffer().text(EditorDomain::EditorRange(found.line, found.column, found.endLine, found.endColumn)), QStringLiteral("main"));
}

// The size and line limits are tested from both sides: the largest text that still attaches and
// the smallest that does not.
TEST_F(LanguageServerFixture, FilesWithoutServerOrTooLargeAreNotAttached)
{
    const QByteArray line(99, 'a');
    struct Case {
        const char* name;
        QByteArray text;
        bool attaches;
    };
    // 1,048,575 letters and one line break make exactly 1,048,576 bytes, which still attaches; the
    // added "y" in the next case is one byte too many.
    const QByteArray mebibyte = QByteArray(1'048'576 - 1, 'x') + "\n";
    // The text after the last break counts as a line, so 19,999 breaks are 20,000 lines and 20,000
    // breaks are 20,001. The line cases are far below the byte limit, so only their line count can
    // keep them out.
    const QList<Case> cases {
        { "notes.txt", "plain\n", false },
        { "exact.cpp", mebibyte, true },
        { "over.cpp", mebibyte + "y", false },
        { "lines.cpp", QByteArray("\n").repeated(19'999), true }, // 20,000 lines
        { "morelines.cpp", QByteArray("\n").repeated(20'000), false },
    };
    for (const Case& c : cases) {
        const QString path = write(c.name, c.text);
        EditorUI::EditorCoordinator* editor = openAttached(path);
        ASSERT_TRUE(editor) << c.name;
        // A file that is left out reports "disabled", not "connected" without a server: it is not
        // waiting for anything.
        EXPECT_EQ(editor->completionSourceStatus(), c.attaches ? connected(true) : EditorCompletionSourceStatus::disabled()) << c.name;
        EXPECT_EQ(servers().readiness(QUrl::fromLocalFile(path)).has_value(), c.attaches) << c.name;
        // The text file comes first and starts no client, so the list is still empty then and must
        // not be indexed. Later files share the first client.
        EXPECT_EQ(clients.isEmpty() ? false : clients[0]->opened.contains(c.name), c.attaches) << c.name;
    }
    // Leaving a file out is silent, unlike a missing project or a failed attach.
    EXPECT_TRUE(feedback.isEmpty()) << feedback.join("\n").toStdString();
}

TEST_F(LanguageServerFixture, FileOutsideAnyProjectSaysSoAndKeepsNoReadiness)
{
    // Has to be set before the file opens, since opening starts the attach that looks for the
    // project.
    hasProject = false;
    const QString path = write("lonely.cpp", "int x;\n");
    EditorUI::EditorCoordinator* editor = openAttached(path);
    // The language has a server, so the status is "connected" without providers, not "disabled",
    // and the user is told why. No client is made, as there is no root to start one for.
    EXPECT_EQ(editor->completionSourceStatus(), connected(false));
    EXPECT_FALSE(servers().readiness(QUrl::fromLocalFile(path)));
    EXPECT_EQ(feedback, QStringList { "No project found for lonely.cpp — language features disabled" });
    EXPECT_TRUE(clients.isEmpty());
}

// A failed attach stops the client it shares with other files of the same server and root; those
// files are attached again, to a new client, instead of keeping providers of a stopped one.
TEST_F(LanguageServerFixture, FailedAttachReattachesTheFilesThatSharedItsClient)
{
    const QString a = write("a.cpp", "int a;\n");
    const QString b = write("b.cpp", "int b;\n");
    failOpenOf = { "c.cpp" };
    EditorUI::EditorCoordinator* editorA = openAttached(a);
    EditorUI::EditorCoordinator* editorB = openAttached(b);
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients[0]->opened, (QStringList { "a.cpp", "b.cpp" }));

    failOpenOf.clear();
    // Set on the client already running, so the refusal comes from the very client that a.cpp and
    // b.cpp depend on.
    clients[0]->failOpenOf = { "c.cpp" };
    const QString c = write("c.cpp", "int c;\n");
    EditorUI::EditorCoordinator* editorC = openAttached(c);
    // Two files open on a second client mean that both neighbours have moved. The old client must
    // have been shut down exactly once, and the new one initialized once for both, not once per
    // file.
    ASSERT_TRUE(processEventsUntil([&] { return clients.size() == 2 && clients[1]->opened.size() == 2; }));
    EXPECT_EQ(clients[0]->shutdownCount, 1);
    EXPECT_EQ(clients[1]->initializeCount, 1);
    // The order in which the two files come back is not fixed, so the list is sorted before it is
    // compared.
    clients[1]->opened.sort();
    EXPECT_EQ(clients[1]->opened, (QStringList { "a.cpp", "b.cpp" }));
    // An opened document does not yet mean a finished attach; the editors' status is settled only
    // once neither file is attaching any more.
    ASSERT_TRUE(processEventsUntil([&] { return !servers().isAttaching(QUrl::fromLocalFile(a)) && !servers().isAttaching(QUrl::fromLocalFile(b)); }));
    EXPECT_EQ(editorA->completionSourceStatus(), connected(true));
    EXPECT_EQ(editorB->completionSourceStatus(), connected(true));

    // The failed file itself waits for the user's retry.
    EXPECT_EQ(editorC->completionSourceStatus(), connected(false));
    // The only message is about c.cpp: the other two files are attached again without telling the
    // user.
    EXPECT_EQ(feedback, QStringList { "LSP unavailable for c.cpp: no such document" });
    EXPECT_EQ(stateOf(c), LanguageServerReadinessState(ReadinessState::Degraded { "no such document", {} }));
    EXPECT_FALSE(servers().attachedWorkspaceRoot(QUrl::fromLocalFile(c)));
}

// The probe is held open by the test, so a retry and a close can each happen while an attach is
// still waiting for its answer.
TEST_F(LanguageServerFixture, StaleAttachesNeverTouchTheFileOrTheirSuccessor)
{
    holdProbe = true;
    const QString path = write("main.cpp", "int x;\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_TRUE(processEventsUntil([&] { return heldProbe != nullptr; }));
    EXPECT_EQ(stateOf(path), LanguageServerReadinessState(ReadinessState::Probing {}));
    // Keeps hold of the first probe, because the retry replaces the fixture's current one and its
    // late answer is still to be given.
    const auto first = heldProbe;

    // A retry supersedes the waiting attach; the old one's answer changes nothing.
    servers().retryLanguageServer(url);
    ASSERT_TRUE(processEventsUntil([&] { return heldProbe != first; }));
    const auto second = heldProbe;
    // A blocking answer is chosen because it would show: if the superseded run were still heard,
    // the state would turn from Probing to Blocked.
    first->addResult(LanguageServerReadinessReport { { issue("blocker", LanguageServerReadinessSeverity::blocking) }, {} });
    first->finish();
    ::Testing::drainPostedEvents();
    EXPECT_EQ(stateOf(path), LanguageServerReadinessState(ReadinessState::Probing {}));
    // The first run's end must not clear the file's task either, since that entry now belongs to
    // the second run. An attach that cleans up after itself has to check that it is still the
    // current one.
    EXPECT_TRUE(servers().hasAttachTask(url));
    EXPECT_EQ(editor->completionSourceStatus(), connected(false));

    // An edit before the gate passed is not forwarded.
    type(*editor, "x");
    EXPECT_FALSE(servers().languageServerDocumentSession().hasPendingChange(url));

    // Closing the file while its probe runs drops the attach at once; the probe's answer is ignored.
    closeFile(path);
    // Checked without running any events: the task is gone by the time the close returns, not when
    // the probe answers.
    EXPECT_FALSE(servers().hasAttachTask(url));
    // This time the answer finds no problem, so a run that still listened would go on to start a
    // client. The empty client list shows that it does not.
    second->addResult(LanguageServerReadinessReport {});
    second->finish();
    ::Testing::drainPostedEvents();
    EXPECT_TRUE(clients.isEmpty());
    EXPECT_FALSE(servers().readiness(url));
    EXPECT_TRUE(feedback.isEmpty());
}

// What the probe finds decides whether the file is attached, what the user is told and what the
// readiness banner will show.
TEST_F(LanguageServerFixture, ProbeOutcomesTable)
{
    // One issue of each weight: the blocker keeps a file from attaching, while the advisory is
    // only carried along in the state.
    const auto blocker = issue("server", LanguageServerReadinessSeverity::blocking, LanguageServerRemediation::runCommand("Install server", "true", {}));
    const auto advisory = issue("config", LanguageServerReadinessSeverity::advisory, LanguageServerRemediation::createFile("Create config", "a", "b"));
    struct Case {
        const char* name;
        LanguageServerReadinessReport report;
        LanguageServerReadinessState state;
        bool attaches;
        QStringList feedback;
    };
    const QString server = EditorWorkbenchLanguageServers::serverDisplayName(L::cpp);
    // Only the blocked case speaks to the user, naming the server and the blocker's title but not
    // the advisory. Its state still keeps both lists.
    const QList<Case> cases {
        { "clean.cpp", {}, ReadinessState::Ready {}, true, {} },
        { "advised.cpp", { {}, { advisory } }, ReadinessState::Ready { { advisory } }, true, {} },
        { "blocked.cpp", { { blocker }, { advisory } }, ReadinessState::Blocked { { blocker }, { advisory } }, false, { server + ": server title" } },
    };
    for (const Case& c : cases) {
        // The report has to be set before the file opens, because the probe runs as part of that
        // attach. Messages are cleared so that each case is compared with its own only.
        report = c.report;
        feedback.clear();
        const QString path = write(c.name, "int x;\n");
        EditorUI::EditorCoordinator* editor = openAttached(path);
        EXPECT_EQ(stateOf(path), c.state) << c.name;
        EXPECT_EQ(editor->completionSourceStatus(), connected(c.attaches)) << c.name;
        EXPECT_EQ(servers().attachedWorkspaceRoot(QUrl::fromLocalFile(path)).has_value(), c.attaches) << c.name;
        EXPECT_EQ(feedback, c.feedback) << c.name;
    }
    EXPECT_FALSE(clients[0]->opened.contains("blocked.cpp"));

    // An attach failure of a ready file keeps its advisories; the same reason twice changes nothing.
    const QUrl advised = QUrl::fromLocalFile(folder.filePath("advised.cpp"));
    servers().recordLanguageServerAttachFailure("gone", advised);
    servers().recordLanguageServerAttachFailure("gone", advised);
    // Ready with one advisory becomes Degraded with the reason and that same advisory, and a
    // repeated failure neither adds a second entry nor drops the first.
    EXPECT_EQ(stateOf(folder.filePath("advised.cpp")), LanguageServerReadinessState(ReadinessState::Degraded { "gone", { advisory } }));
}

TEST_F(LanguageServerFixture, RemediationRunsOnceThenRechecksAndReportsOnlyTheTailOfItsOutput)
{
    const auto blocker = issue("server", LanguageServerReadinessSeverity::blocking, LanguageServerRemediation::runCommand("Install server", "true", {}));
    const auto manual = issue("manual", LanguageServerReadinessSeverity::blocking);
    // Both issues block, but only the first has a command to run; the second is there to be asked
    // for in vain.
    report = { { blocker, manual }, {} };
    const QString path = write("main.cpp", "int x;\n");
    const QUrl url = QUrl::fromLocalFile(path);
    openAttached(path);

    // Unknown issues and issues without something to run change nothing.
    servers().remediateLanguageServerIssue("unknown", url);
    servers().remediateLanguageServerIssue("manual", url);
    EXPECT_TRUE(remediations.isEmpty());
    EXPECT_TRUE(std::holds_alternative<ReadinessState::Blocked>(*stateOf(path)));

    servers().remediateLanguageServerIssue("server", url);
    // The remedy has started but its result is held by the test, so the state stays Remediating
    // for the checks that follow.
    EXPECT_EQ(remediations, QStringList { "Install server" });
    EXPECT_TRUE(std::holds_alternative<ReadinessState::Remediating>(*stateOf(path)));
    // Neither a second request nor an attach interrupts a running remedy.
    servers().remediateLanguageServerIssue("server", url);
    // An attach let through here would probe again and replace the Remediating state while the
    // command is still running.
    servers().attachLanguageServer(store->existingCoordinator(url), url);
    EXPECT_EQ(remediations.size(), 1);
    EXPECT_TRUE(std::holds_alternative<ReadinessState::Remediating>(*stateOf(path)));

    feedback.clear();
    // Emptied before the remedy ends, because the recheck that follows reads it.
    report = {};
    // 1,000 characters in all. Different letters tell the ends apart: the message below must hold
    // the 300 z's and none of the a's before them.
    const QString detail = QString(700, 'a') + QString(300, 'z');
    // The remedy reports failure, yet the file ends up Ready and attached: the new probe decides
    // the state, and the outcome only decides what the user is told.
    heldRemediation->addResult(LSPInfrastructure::LanguageServerRemediationOutcome { false, detail });
    heldRemediation->finish();
    ASSERT_TRUE(processEventsUntil([&] { return stateOf(path) == LanguageServerReadinessState(ReadinessState::Ready {}); }));
    EXPECT_EQ(feedback.value(0), "Install server failed: " + QString(300, 'z'));
    EXPECT_EQ(clients.value(0) ? clients[0]->opened : QStringList(), QStringList { "main.cpp" });

    // A remedy whose file closed meanwhile says nothing and retries nothing.
    report = { { blocker }, {} };
    // Brings the file back to Blocked, since a remedy can be started only for an issue the current
    // state lists.
    servers().retryLanguageServer(url);
    ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<ReadinessState::Blocked>(stateOf(path).value_or(ReadinessState::Unchecked {})); }));
    servers().remediateLanguageServerIssue("server", url);
    closeFile(path);
    // Cleared after the close, so whatever is in the list at the end could only come from the
    // remedy finishing.
    feedback.clear();
    heldRemediation->addResult(LSPInfrastructure::LanguageServerRemediationOutcome { true, {} });
    heldRemediation->finish();
    ::Testing::drainPostedEvents();
    EXPECT_TRUE(feedback.isEmpty());
    EXPECT_FALSE(servers().readiness(url));
}

TEST_F(LanguageServerFixture, ClosingTheWorkbenchStopsEveryServerAndForgetsReadiness)
{
    const QString path = write("main.cpp", "int x;\n");
    openAttached(path);
    ASSERT_EQ(clients.size(), 1);
    // Keeps its own handle on the manager, to count the clients after the workbench has closed.
    auto manager = languageServers.manager;
    EXPECT_EQ(manager->activeClientCount(), 1);
    store->closeWorkbench();
    // Readiness is gone as soon as the close returns, while the shutdown of the client is waited
    // for below.
    EXPECT_TRUE(servers().languageServerReadinessByFile().isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return clients[0]->shutdownCount == 1 && manager->activeClientCount() == 0; }));
    // The session was reset: no didClose for a workbench that goes away.
    EXPECT_TRUE(clients[0]->closed.isEmpty());
}
