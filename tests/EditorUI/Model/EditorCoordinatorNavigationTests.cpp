// Definitions and references: what the coordinator asks, opens and reports, the requests kept
// while a language server connects, late answers, and the excerpts the references panel shows.
#include "CoordinatorTestSupport.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;
using CoordinatorTesting::Answers;
using CoordinatorTesting::Fixture;

namespace {

// Stands in for a definition source that the test answers by hand. A call stores the request and
// hands back the next future of `answers`, so request n in `requests` belongs to
// `answers.answer(n, ...)`. The test can therefore answer out of order, which is how stale answers
// are produced below.
class ControlledDefinitions final : public DefinitionProvider {
public:
    QFuture<QList<EditorDefinitionLocation>> definitions(const EditorDefinitionRequest& request, const TextBuffer&) override
    {
        requests.push_back(request);
        return answers.next();
    }
    std::vector<EditorDefinitionRequest> requests;
    Answers<QList<EditorDefinitionLocation>> answers;
};

// The same arrangement for references: the index of a stored request is the index used to answer
// it.
class ControlledReferences final : public ReferenceProvider {
public:
    QFuture<QList<EditorReferenceLocation>> references(const EditorReferenceRequest& request, const TextBuffer&) override
    {
        requests.push_back(request);
        return answers.next();
    }
    std::vector<EditorReferenceRequest> requests;
    Answers<QList<EditorReferenceLocation>> answers;
};

EditorRange lines(qint64 start, qint64 end) { return EditorRange(EditorPosition(start, 1), EditorPosition(end, 3)); }

// Works for definition and reference locations alike because both have `document`, `range` and
// `uri`. The descriptor and the URI are built from the same path, so they name the same file.
template <typename Location>
Location at(const QString& path, EditorRange range)
{
    Location location;
    location.document = EditorDocumentDescriptor::file(path);
    location.range = range;
    location.uri = QUrl::fromLocalFile(path).toString();
    return location;
}

// The number in the text equals the line number counted from 1, so an excerpt's text shows which
// line it was taken from.
QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line%1\n").arg(i);
    return text;
}

} // namespace

TEST(EditorCoordinatorNavigationTests, aDefinitionElsewhereIsOpenedByTheHostAndOneHereIsSelected)
{
    QList<EditorHostCommand> commands;
    // Offsets count from 0: the first `value` starts at 4, `other` at 12 and the second `value` at
    // 18.
    Fixture f(QStringLiteral("let value = other(value)\n"));
    f.coordinator.hostCommandHandler = [&](const EditorHostCommand& command) { commands.append(command); };
    QStringList feedback;
    f.coordinator.navigationFeedbackHandler = [&](const QString& text) { feedback.append(text); };
    auto provider = std::make_shared<ControlledDefinitions>();
    f.coordinator.setDefinitionProvider(provider);

    f.coordinator.requestDefinition(14);
    ASSERT_EQ(provider->requests.size(), 1u);
    EXPECT_EQ(provider->requests[0].position, EditorPosition(1, 15));
    provider->answers.answer(0, { at<EditorDefinitionLocation>(QStringLiteral("/src/other.ts"), lines(4, 4)) });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !feedback.isEmpty(); }));
    EXPECT_EQ(feedback.last(), QStringLiteral("Opened definition for other"));
    ASSERT_EQ(commands.size(), 1);
    const auto& open = std::get<EditorOpenDocumentRequest>(commands[0].value);
    EXPECT_EQ(open.document.id.rawValue, QStringLiteral("file:///src/other.ts"));
    EXPECT_EQ(open.source, EditorDocumentSource::file(QStringLiteral("/src/other.ts")));
    EXPECT_EQ(open.initialSelection, lines(4, 4));

    // In this document: only the selection moves. An older answer arriving last is dropped.
    f.coordinator.requestDefinition(22);
    // This is the third request to this provider, so its answer has index 2, while the request at
    // offset 22 has index 1.
    f.coordinator.requestDefinition(5);
    provider->answers.answer(2, { at<EditorDefinitionLocation>(QStringLiteral("/tmp/a.ts"), EditorRange(EditorPosition(1, 5), EditorPosition(1, 10))) });
    provider->answers.answer(1, { at<EditorDefinitionLocation>(QStringLiteral("/src/stale.ts"), lines(1, 1)) });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return feedback.size() == 2; }));
    // The wait above ends with the newer answer's message. Running the remaining posted events
    // gives the stale answer its chance to do harm before the checks that no second open command
    // or further message came.
    Testing::drainPostedEvents();
    EXPECT_EQ(feedback.last(), QStringLiteral("Opened definition for value"));
    EXPECT_EQ(commands.size(), 1);
    EXPECT_EQ(f.coordinator.requestedSelection(), EditorSelection(4, 5));

    // Nothing found, between two spaces.
    Fixture g(QStringLiteral("a  b"));
    // The copied handler still appends to the same `feedback` list, so the message from this
    // second coordinator is the third entry.
    g.coordinator.navigationFeedbackHandler = f.coordinator.navigationFeedbackHandler;
    auto empty = std::make_shared<ControlledDefinitions>();
    g.coordinator.setDefinitionProvider(empty);
    // Offset 2 has a space on both sides, so there is no word to name and the message falls back
    // to "symbol".
    g.coordinator.requestDefinition(2);
    empty->answers.answer(0, {});
    ASSERT_TRUE(Testing::processEventsUntil([&] { return feedback.size() == 3; }));
    EXPECT_EQ(feedback.last(), QStringLiteral("No definition found for symbol"));
    // Removing the provider keeps the last answer; without one nothing can be asked.
    g.coordinator.setDefinitionProvider(nullptr);
    g.coordinator.requestDefinition(0);
    EXPECT_EQ(feedback.last(), QStringLiteral("Go to Definition unavailable"));
}

TEST(EditorCoordinatorNavigationTests, requestsMadeWhileALanguageServerConnectsRunOnceItArrives)
{
    Fixture f(QStringLiteral("foo bar"));
    QStringList feedback;
    f.coordinator.navigationFeedbackHandler = [&](const QString& text) { feedback.append(text); };
    // The `false` marks the server as not yet connected. With this status a request made without a
    // provider is held silently instead of being reported as unavailable.
    f.coordinator.setCompletionSourceStatus(EditorCompletionSourceStatus::languageServer(QStringLiteral("tsserver"), false));
    f.coordinator.requestDefinition(5);
    f.coordinator.requestReferences(1, true);
    EXPECT_TRUE(feedback.isEmpty());
    // The panel opens in its loading state straight away, before there is a provider to ask, and
    // its title already comes from the word at offset 1.
    EXPECT_TRUE(f.coordinator.referencesState().isOpen);
    EXPECT_TRUE(f.coordinator.referencesState().isLoading);
    EXPECT_EQ(f.coordinator.referencesState().title, QStringLiteral("References to foo"));

    auto definitions = std::make_shared<ControlledDefinitions>();
    auto references = std::make_shared<ControlledReferences>();
    f.coordinator.setDefinitionProvider(definitions);
    f.coordinator.setReferenceProvider(references);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return definitions->requests.size() == 1 && references->requests.size() == 1; }));
    // The wait stops at the first request to reach both providers. Draining afterwards would let a
    // second replay show up in the counts.
    Testing::drainPostedEvents();
    EXPECT_EQ(definitions->requests.size(), 1u);
    EXPECT_EQ(definitions->requests[0].position, EditorPosition(1, 6));
    ASSERT_EQ(references->requests.size(), 1u);
    EXPECT_TRUE(references->requests[0].includeDeclaration);

    // Removing the reference provider closes the panel.
    f.coordinator.setReferenceProvider(nullptr);
    EXPECT_EQ(f.coordinator.referencesState(), EditorReferencesState::closed());
}

TEST(EditorCoordinatorNavigationTests, referencesFillThePanelWithExcerptsOnlyForTheNewestRequest)
{
    QTemporaryDir workspace;
    const QString here = workspace.filePath(QStringLiteral("a.ts"));
    const QString other = workspace.filePath(QStringLiteral("b.ts"));
    const QString big = workspace.filePath(QStringLiteral("big.ts"));
    const QString fifo = workspace.filePath(QStringLiteral("fifo.ts"));
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("secret.ts"));
    // No file is written for `here`, so its excerpt can come from nothing but the open document.
    // The big file holds 4 * 1024 * 1024 + 1 bytes. The pipe stays out of this loop because
    // opening it for writing would block until something reads it.
    for (const auto& [path, bytes] : { std::pair { other, numberedLines(20).toUtf8() }, std::pair { elsewhere, QByteArray("secret\n") },
             std::pair { big, QByteArray(4'194'305, 'x') } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // With no writer at the other end, an ordinary blocking open of this pipe for reading would
    // hang, so an attempt to load it as a normal file would stall the preview work.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The unsaved text of this document is what its excerpts show.
    Fixture f(numberedLines(20), here);
    f.type(0, QStringLiteral("new "));
    f.coordinator.setReferencePreviewRoots({ workspace.path() });
    auto provider = std::make_shared<ControlledReferences>();
    f.coordinator.setReferenceProvider(provider);
    f.coordinator.requestReferences(0, true);
    // Offsets 0 and 2 both lie in `new`, so the title cannot tell the two requests apart; the list
    // of locations does.
    f.coordinator.requestReferences(2, false);
    EXPECT_TRUE(f.coordinator.referencesState().isLoading);
    const QList<EditorReferenceLocation> found { at<EditorReferenceLocation>(here, lines(2, 2)), at<EditorReferenceLocation>(other, lines(10, 12)),
        at<EditorReferenceLocation>(big, lines(1, 1)), at<EditorReferenceLocation>(elsewhere, lines(1, 1)),
        at<EditorReferenceLocation>(fifo, lines(1, 1)) };
    // The newer request is answered first and the older one after it. If the late answer were
    // accepted, its single location would replace the five in `found`.
    provider->answers.answer(1, found);
    provider->answers.answer(0, { at<EditorReferenceLocation>(other, lines(1, 1)) });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !f.coordinator.referencesState().isLoading; }));
    Testing::drainPostedEvents();

    const EditorReferencesState& state = f.coordinator.referencesState();
    EXPECT_EQ(state.title, QStringLiteral("References to new"));
    EXPECT_EQ(state.locations, found);
    // Returns the line numbers of an excerpt and, separately, those marked as part of the
    // reference. A location without a preview gives two empty lists, so a missing excerpt fails
    // the comparison.
    const auto lineNumbers = [&](const EditorReferenceLocation& location) {
        QList<qint64> numbers;
        QList<qint64> marked;
        for (const auto& line : state.previews.value(location.id()).lines) {
            numbers.append(line.lineNumber);
            if (line.isReferenceLine)
                marked.append(line.lineNumber);
        }
        return std::pair { numbers, marked };
    };
    EXPECT_EQ(lineNumbers(found[0]), (std::pair { QList<qint64> { 1, 2, 3, 4, 5 }, QList<qint64> { 2 } }));
    EXPECT_EQ(state.previews.value(found[0].id()).lines.first().text, QStringLiteral("new line1"));
    EXPECT_EQ(lineNumbers(found[1]), (std::pair { QList<qint64> { 7, 8, 9, 10, 11, 12, 13, 14, 15 }, QList<qint64> { 10, 11, 12 } }));
    EXPECT_EQ(state.previews.value(found[1].id()).lines[3].text, QStringLiteral("line10"));
    // Too large, outside the workspace, or a pipe that would never end: one empty line, unread.
    for (const qsizetype i : { 2, 3, 4 }) {
        const auto& preview = state.previews.value(found[i].id());
        // The size is asserted first because the next check indexes the list. It also tells a
        // preview with one blank line from no preview at all.
        ASSERT_EQ(preview.lines.size(), 1) << i;
        EXPECT_EQ(preview.lines[0].text, QString()) << i;
    }

    f.coordinator.closeReferences();
    EXPECT_FALSE(f.coordinator.referencesState().isOpen);
}
