#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/MultibufferEditorModel.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "DiffTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

#include <set>

using namespace EditorUI;
using DiffTesting::ThreeFiles;
using Model = MultibufferEditorModel;

namespace {

std::unique_ptr<Model> built(const std::vector<EditorDomain::EditorComparisonDocument>& documents, bool editable = true, bool reversed = false)
{
    auto model = std::make_unique<Model>(documents, EditorEngine::EditorThemeMode::light, std::nullopt, editable, reversed, !reversed, nullptr,
        std::nullopt);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return model->buildCount() == 1; }, 30000));
    return model;
}

qsizetype fileIndex(const Model& model, const QString& name)
{
    for (size_t i = 0; i < model.files().size(); ++i) {
        if (model.files()[i].display.endsWith(name))
            return qsizetype(i);
    }
    ADD_FAILURE() << "no file " << name.toStdString();
    return 0;
}

// Types text at the start of a file's first shown line.
void typeInto(Model& model, qsizetype file, const QString& text)
{
    const qint64 at = model.coordinator().multibufferTextStore()->charStart(file);
    model.coordinator().applyEdit({ at, 0 }, text, EditorDomain::EditorSelection(at + text.size(), 0));
}

// The working tree's comparisons once `name` went from `before` (committed) to `after`.
std::vector<EditorDomain::EditorComparisonDocument> changedFile(
    const GitTestSupport::GitTestRepository& repository, const QString& name, const QByteArray& before, const QByteArray& after)
{
    GitInfrastructure::LocalGitService service { repository.url(), { std::nullopt, repository.environment() } };
    repository.write(name, before);
    repository.commitAll("base");
    repository.write(name, after);
    const auto scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
    const auto snapshot = service.diff(scope).result();
    if (!snapshot)
        return {};
    return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(*snapshot, scope, std::nullopt, std::nullopt, repository.url());
}

// Types at the start of the first file and writes it at once; false when the edit is refused.
bool typeAtStartAndWrite(Model& model, const QString& text)
{
    typeInto(model, 0, text);
    if (!model.writeProblems().isEmpty() || !model.writeBack(0))
        return false;
    model.writeBack(0)->flush();
    FileSystemInfrastructure::OrderedFileWriter::shared().waitForIdle();
    return true;
}

} // namespace

TEST(MultibufferEditorModelTests, filesLineUpInTheCombinedTextWithTheirOwnGutterNumbers)
{
    ThreeFiles repo;
    auto model = built(repo.documents());
    ASSERT_EQ(model->fileCount(), 3);
    const auto& files = model->files();
    const QString text = model->coordinator().text();
    for (size_t i = 1; i < files.size(); ++i) {
        EXPECT_EQ(files[i].charStart, files[i - 1].charStart + files[i - 1].charLength + 1);
        EXPECT_EQ(files[i].lineOffset, files[i - 1].lineOffset + files[i - 1].lineCount);
        // The first line of each file shows as line 1 and holds that file's first line.
        EXPECT_EQ(model->coordinator().inlineGutterLineNumber(files[i].lineOffset + 1), 1);
        EXPECT_EQ(model->coordinator().inlineGutterLineNumber(files[i].lineOffset), files[i - 1].lineCount);
        EXPECT_EQ(text.mid(files[i].charStart, files[i].charLength), files[i].document->right.text);
    }
    EXPECT_EQ(model->textLength(), text.size());
    EXPECT_EQ(model->activeFile(), files.front().display);

    // The same documents again build nothing; new ones replace the buffer.
    model->load(repo.documents());
    Testing::drainPostedEvents();
    EXPECT_EQ(model->buildCount(), 1);
}

TEST(MultibufferEditorModelTests, steppingWrapsAndStartsFromTheEndGoingBack)
{
    ThreeFiles repo;
    auto model = built(repo.documents());
    const qint64 changes = model->changeCount();
    ASSERT_GE(changes, 3);
    const struct {
        int step;
        qint64 cursor;
    } walk[] = { { -1, changes - 1 }, { 1, 0 }, { 1, 1 }, { -1, 0 }, { -1, changes - 1 }, { 1, 0 } };
    for (const auto& move : walk) {
        model->moveChange(move.step);
        EXPECT_EQ(model->changeCursor(), move.cursor) << move.step;
    }
    ASSERT_TRUE(model->coordinator().requestedChangeJump());

    model->setSearchText(QStringLiteral("  foo \n"));
    ASSERT_EQ(model->matchCount(), 3);
    model->moveMatch(-1);
    EXPECT_EQ(model->matchCursor(), 2);
    model->setSearchText(QStringLiteral("aa"));
    std::vector<Model::Match> inC;
    for (const auto& match : model->matches()) {
        if (match.line == model->files()[size_t(fileIndex(*model, QStringLiteral("c.txt")))].lineOffset + 1)
            inC.push_back(match);
    }
    const Model::Match line = { inC.empty() ? 0 : inC.front().line, 1, 3 };
    ASSERT_EQ(inC.size(), 2u);
    EXPECT_EQ(inC[0], line);
    EXPECT_EQ(inC[1], (Model::Match { line.line, 3, 5 }));
}

TEST(MultibufferEditorModelTests, aMatchInsideAFoldedStretchExpandsItAndFoldsMirrorByIndex)
{
    ThreeFiles repo;
    MultibufferAllChangesView view(EditorDomain::EditorComparisonBundle { QStringLiteral("all"), QStringLiteral("All Changes (3)"), repo.documents() },
        EditorEngine::EditorThemeMode::light, std::nullopt, EditorDomain::EditorDiffViewMode::sideBySide, nullptr, std::nullopt, nullptr);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view.model().buildCount() == 1 && view.baseModel().buildCount() == 1; }, 30000));
    Model& model = view.model();
    const qint64 folded = model.collapsedCount();
    ASSERT_GE(folded, 2);
    EXPECT_EQ(view.baseModel().collapsedCount(), folded);
    for (const auto& decoration : view.baseModel().coordinator().lineDecorations())
        EXPECT_EQ(decoration.kind, EditorDomain::EditorDiffDecorationKind::deletion);

    // "beta 20" sits in b.txt's folded middle.
    view.searchField()->setText(QStringLiteral("beta 20"));
    ASSERT_EQ(model.matchCount(), 1);
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    EXPECT_EQ(model.collapsedCount(), folded - 1);
    EXPECT_EQ(model.coordinator().selectionRange().start.line, model.matches().front().line);

    // A gap expanded in the main editor expands the stretch of the same index in the base one.
    const auto& file = model.files().front();
    ASSERT_FALSE(file.collapsedFolds.empty());
    model.coordinator().onExpandGap({ file.collapsedFolds.front().lower + file.lineOffset, file.collapsedFolds.front().upper + file.lineOffset });
    EXPECT_EQ(model.collapsedCount(), folded - 2);
    EXPECT_EQ(view.baseModel().collapsedCount(), folded - 1);
}

TEST(MultibufferEditorModelTests, anEditReachesItsOwnFileWithItsFinalLineBreakEvenWhenTheBufferIsReplaced)
{
    ThreeFiles repo;
    const QByteArray aBefore = repo.repository.read(QStringLiteral("a.txt"));
    auto model = built(repo.documents());
    const qsizetype b = fileIndex(*model, QStringLiteral("b.txt"));
    typeInto(*model, b, QStringLiteral("// "));
    ASSERT_TRUE(model->writeBack(b));
    EXPECT_TRUE(model->writeBack(b)->hasPendingText());

    // A new build (a git refresh) arrives before the quiet period ends: the edit is written.
    auto documents = repo.documents();
    documents.pop_back();
    model->load(documents);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return model->buildCount() == 2; }));
    FileSystemInfrastructure::OrderedFileWriter::shared().waitForIdle();
    const QByteArray bAfter = repo.repository.read(QStringLiteral("b.txt"));
    EXPECT_TRUE(bAfter.startsWith("// beta 1\n")) << bAfter.left(40).toStdString();
    EXPECT_TRUE(bAfter.endsWith("beta 40\n"));
    EXPECT_EQ(repo.repository.read(QStringLiteral("a.txt")), aBefore);
}

// An edit to a file rewritten since the build is not written: the review shows the file as the
// disk has it and keeps the edit, which Discard Mine lets go (Write Mine is driven in the window).
TEST(MultibufferEditorModelTests, anEditToAFileChangedOnDiskIsKeptAsideWhileTheReviewShowsTheDisk)
{
    ThreeFiles repo;
    MultibufferAllChangesView view(EditorDomain::EditorComparisonBundle { QStringLiteral("all"), QStringLiteral("All Changes (3)"), repo.documents() },
        EditorEngine::EditorThemeMode::light, std::nullopt, EditorDomain::EditorDiffViewMode::unified, nullptr, std::nullopt, nullptr);
    view.show();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view.model().buildCount() == 1; }, 30000));
    repo.repository.write(QStringLiteral("a.txt"), "an agent rewrote this\n");
    typeInto(view.model(), fileIndex(view.model(), QStringLiteral("a.txt")), QStringLiteral("x"));
    ASSERT_EQ(view.model().keptEdits().size(), 1u);
    EXPECT_TRUE(view.model().keptEdits().front().bytes.startsWith("xalpha 1\n"));
    // Read again: a.txt is the agent's, the edit stays kept and is named.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view.model().buildCount() == 2; }, 30000));
    const auto& a = view.model().files()[size_t(fileIndex(view.model(), QStringLiteral("a.txt")))];
    EXPECT_EQ(view.model().coordinator().text().split(u'\n').value(a.lineOffset), QStringLiteral("an agent rewrote this"));
    const auto* discard = view.findChild<QToolButton*>(QStringLiteral("editor.allChanges.discardMine"));
    ASSERT_TRUE(discard);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return discard->isVisible(); }));
    EXPECT_EQ(repo.repository.read(QStringLiteral("a.txt")), "an agent rewrote this\n");
    QTest::mouseClick(const_cast<QToolButton*>(discard), Qt::LeftButton);
    EXPECT_TRUE(view.model().keptEdits().empty());
    EXPECT_FALSE(discard->isVisible());
    EXPECT_EQ(repo.repository.read(QStringLiteral("a.txt")), "an agent rewrote this\n");
}

// Three Python files of `lines` lines, each changed in one line: their comparisons hold every
// line, so the buffer is about three times as long.
TEST(MultibufferEditorModelTests, eachFileIsColouredInItsOwnPlaceAndAboveTheLimitOnlyTheFilesInView)
{
    for (const int lines : { 1000, 2000 }) {
        GitTestSupport::GitTestRepository repository;
        GitInfrastructure::LocalGitService service { repository.url(), { std::nullopt, repository.environment() } };
        for (const char* name : { "a.py", "b.py", "c.py" })
            repository.write(name, DiffTesting::numbered(1, lines, "def f"));
        repository.commitAll("base");
        for (const char* name : { "a.py", "b.py", "c.py" })
            repository.write(name, DiffTesting::numbered(1, lines, "def f").replace("def f7\n", "return 7\n"));
        const auto scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
        const auto documents = GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(
            service.diff(scope).result().value_or(GitDomain::GitDiffSnapshot {}), scope, std::nullopt, std::nullopt, repository.url());
        ASSERT_EQ(documents.size(), 3u);

        auto model = built(documents);
        EditorCoordinator& coordinator = model->coordinator();
        const bool windowed = coordinator.buffer().lineCount() > Model::wholeBufferColouringLimit;
        ASSERT_EQ(windowed, lines == 2000) << coordinator.buffer().lineCount();
        // The files whose lines hold tokens; every token names the combined text under it.
        const auto coloured = [&] {
            std::set<size_t> files;
            const QStringList text = coordinator.text().split(u'\n');
            for (const auto& token : *coordinator.externalTokens()) {
                EXPECT_EQ(token.range.start.line, token.range.end.line);
                EXPECT_EQ(text.value(token.range.start.line - 1).mid(token.range.start.column - 1, token.text.size()), token.text);
                for (size_t i = 0; i < model->files().size(); ++i) {
                    const auto& file = model->files()[i];
                    if (file.lineOffset < token.range.start.line && token.range.start.line <= file.lineOffset + file.lineCount)
                        files.insert(i);
                }
            }
            return files;
        };
        ASSERT_TRUE(Testing::processEventsUntil([&] { return coordinator.externalTokens() && !coordinator.externalTokens()->isEmpty(); }, 30000));
        EXPECT_EQ(coloured(), (std::set<size_t> { 0, 1, 2 })) << lines;

        // The editor reports b.py's lines in view.
        const auto& b = model->files()[1];
        const qint64 revision = coordinator.externalTokensRevision();
        coordinator.updateVisibleLineRange(std::pair { b.lineOffset + 10, b.lineOffset + 60 });
        ASSERT_TRUE(Testing::processEventsUntil([&] { return coordinator.externalTokensRevision() > revision; }, 30000));
        const std::set<size_t> inView = windowed ? std::set<size_t> { 1 } : std::set<size_t> { 0, 1, 2 };
        EXPECT_EQ(coloured(), inView) << lines;
    }
}

TEST(MultibufferEditorModelTests, theOldSideNamesEachFileAndCountsItsChangesAsTheNewSideDoes)
{
    ThreeFiles repo;
    MultibufferAllChangesView view(EditorDomain::EditorComparisonBundle { QStringLiteral("all"), QStringLiteral("All Changes (3)"), repo.documents() },
        EditorEngine::EditorThemeMode::light, std::nullopt, EditorDomain::EditorDiffViewMode::sideBySide, nullptr, std::nullopt, nullptr);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view.model().buildCount() == 1 && view.baseModel().buildCount() == 1; }, 30000));
    const auto headers = [](const EditorCoordinator& coordinator) {
        std::vector<EditorDomain::EditorWidgetRow::FileHeader> found;
        for (const auto& row : coordinator.widgetRows()) {
            if (const auto* header = std::get_if<EditorDomain::EditorWidgetRow::FileHeader>(&row.kind)) {
                found.push_back(*header);
                // Where the removed lines' band goes is each side's own.
                found.back().removedBefore = 0;
            }
        }
        return found;
    };
    const auto shown = headers(view.model().coordinator());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(headers(view.baseModel().coordinator()), shown);
    // c.txt is new: one added line, on both sides.
    EXPECT_TRUE(shown[2].path.endsWith(QStringLiteral("c.txt")));
    EXPECT_EQ(shown[2].added, 1);
    EXPECT_EQ(shown[2].removed, 0);
}

// Every file of a review starts at the same height on both sides: a new file's rows on the old
// side, a deleted file's on the new side, and the rows of lines added or removed after a file's
// last line, are bands of that file, above the next file's header. Unified, a deleted file's lines
// are read under its own header too.
TEST(MultibufferEditorModelTests, eachFileStartsAtTheSameHeightOnBothSidesWithNewAndDeletedFilesBetween)
{
    using DiffTesting::numbered;
    GitTestSupport::GitTestRepository repository;
    for (const char* name : { "a.txt", "c.txt", "d.txt", "e.txt", "f.txt" })
        repository.write(QString::fromLatin1(name), numbered(1, 5, QByteArray(name) + " "));
    repository.commitAll(QStringLiteral("base"));
    // a.txt gains a last line, c.txt and f.txt change a line, e.txt loses its last one.
    repository.write(QStringLiteral("a.txt"), numbered(1, 5, "a.txt ") + "a.txt added\n");
    for (const char* name : { "c.txt", "f.txt" })
        repository.write(QString::fromLatin1(name), numbered(1, 5, QByteArray(name) + " ").replace(" 3\n", " three\n"));
    repository.write(QStringLiteral("e.txt"), numbered(1, 4, "e.txt "));
    repository.write(QStringLiteral("b.txt"), numbered(1, 6, "new "));
    repository.git({ QStringLiteral("add"), QStringLiteral("b.txt") });
    repository.remove(QStringLiteral("d.txt"));
    GitInfrastructure::LocalGitService service { repository.url(), { std::nullopt, repository.environment() } };
    const auto scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
    const auto snapshot = service.diff(scope).result();
    ASSERT_TRUE(snapshot.has_value());
    const EditorDomain::EditorComparisonBundle bundle { QStringLiteral("all"), QStringLiteral("All Changes (5)"),
        GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(*snapshot, scope, std::nullopt, std::nullopt, repository.url()) };
    ASSERT_EQ(bundle.documents.size(), 6u);

    // Where each file's header is drawn ("a.txt  +1 \u22121"), by the file's name.
    const auto drawn = [](const ZirkoTextEditor* editor) {
        QMap<QString, double> tops;
        for (const auto& item : editor->findChild<EditorTextView*>()->displayList().of(EditorDisplayItem::Layer::gapText)) {
            if (item.label.contains(QStringLiteral("  ")))
                tops.insert(item.label.section(u' ', 0, 0), item.rect.top());
        }
        return tops;
    };
    const QStringList names { QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt"), QStringLiteral("e.txt"),
        QStringLiteral("f.txt") };
    for (const auto mode : { EditorDomain::EditorDiffViewMode::sideBySide, EditorDomain::EditorDiffViewMode::unified }) {
        SCOPED_TRACE(mode == EditorDomain::EditorDiffViewMode::sideBySide ? "side by side" : "unified");
        MultibufferAllChangesView view(bundle, EditorEngine::EditorThemeMode::light, std::nullopt, mode, nullptr, std::nullopt, nullptr);
        view.resize(1400, 1500);
        view.show();
        ASSERT_TRUE(Testing::processEventsUntil([&] { return view.model().buildCount() == 1 && view.baseModel().buildCount() == 1; }, 30000));
        Testing::drainPostedEvents();
        const QMap<QString, double> right = drawn(view.editor());
        for (const QString& name : names)
            ASSERT_TRUE(right.contains(name)) << name.toStdString();
        if (mode == EditorDomain::EditorDiffViewMode::sideBySide) {
            const QMap<QString, double> left = drawn(view.baseEditor());
            for (const QString& name : names)
                EXPECT_EQ(left.value(name, -1), right.value(name)) << name.toStdString();
        } else {
            // d.txt's five lines, between its header and e.txt's.
            ASSERT_TRUE(right.contains(QStringLiteral("d.txt")));
            const auto lines = view.editor()->findChild<EditorTextView*>()->displayList().of(EditorDisplayItem::Layer::gapText);
            const auto removed = std::find_if(lines.begin(), lines.end(), [](const auto& item) { return item.label == QStringLiteral("d.txt 1"); });
            ASSERT_NE(removed, lines.end());
            EXPECT_GT(removed->rect.top(), right.value(QStringLiteral("d.txt")));
            EXPECT_LT(removed->rect.top(), right.value(QStringLiteral("e.txt")));
        }
    }
}

TEST(MultibufferEditorModelTests, typedLinesTakeTheirChangeColoursAndCounts)
{
    ThreeFiles repo;
    auto model = built(repo.documents());
    const qsizetype b = fileIndex(*model, QStringLiteral("b.txt"));
    const auto headerOf = [&](qsizetype index) {
        for (const auto& row : model->coordinator().widgetRows()) {
            const auto* header = std::get_if<EditorDomain::EditorWidgetRow::FileHeader>(&row.kind);
            if (header && header->path == model->files()[size_t(index)].display)
                return *header;
        }
        return EditorDomain::EditorWidgetRow::FileHeader {};
    };
    const auto insertedLines = [&] {
        std::set<qint64> lines;
        for (const auto& decoration : model->coordinator().lineDecorations()) {
            if (decoration.kind == EditorDomain::EditorDiffDecorationKind::insertion)
                lines.insert(decoration.line);
        }
        return lines;
    };
    const auto before = headerOf(b);
    const qint64 first = model->files()[size_t(b)].lineOffset + 1;
    ASSERT_FALSE(insertedLines().contains(first));

    // A new first line in b.txt: added, counted, and the lines below keep their colours.
    typeInto(*model, b, QStringLiteral("typed line\n"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return insertedLines().contains(first); }));
    EXPECT_EQ(headerOf(b).added, before.added + 1);
    EXPECT_EQ(headerOf(b).removed, before.removed);
    EXPECT_TRUE(insertedLines().contains(first + 5)) << "beta foo Foo, one line further down";

    // Typing it away again leaves the file as it was.
    const qint64 at = model->coordinator().multibufferTextStore()->charStart(b);
    model->coordinator().applyEdit({ at, 11 }, QString(), EditorDomain::EditorSelection(at, 0));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !insertedLines().contains(first + 5) && headerOf(b).added == before.added; }));
    EXPECT_TRUE(insertedLines().contains(first + 4));
}

TEST(MultibufferEditorModelTests, aFileChangedOnDiskIsNamedAndReloadShowsItAsItIsNow)
{
    ThreeFiles repo;
    MultibufferAllChangesView view(EditorDomain::EditorComparisonBundle { QStringLiteral("all"), QStringLiteral("All Changes (3)"), repo.documents() },
        EditorEngine::EditorThemeMode::light, std::nullopt, EditorDomain::EditorDiffViewMode::unified, nullptr, std::nullopt, nullptr);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view.model().buildCount() == 1; }, 30000));
    const auto* notice = view.findChild<QLabel*>(QStringLiteral("editor.diff.writeProblem"));
    auto* reload = view.findChild<QToolButton*>(QStringLiteral("editor.allChanges.reload"));
    ASSERT_TRUE(notice && reload);
    EXPECT_FALSE(reload->isVisible());

    // An agent rewrites a.txt: the review says so and offers to reload.
    QByteArray a = DiffTesting::numbered(1, 30, "alpha ");
    a.replace("alpha 3\n", "alpha three\n");
    repo.repository.write(QStringLiteral("a.txt"), a);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return reload->isVisible(); }, 10000));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("a.txt"))) << notice->text().toStdString();
    EXPECT_FALSE(notice->text().contains(QStringLiteral("b.txt")));

    QTest::mouseClick(reload, Qt::LeftButton);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view.model().buildCount() == 2; }, 30000));
    const auto& file = view.model().files()[size_t(fileIndex(view.model(), QStringLiteral("a.txt")))];
    const QStringList lines = view.model().coordinator().text().split(u'\n');
    EXPECT_EQ(lines.value(file.lineOffset + 2), QStringLiteral("alpha three"));
    EXPECT_EQ(file.added, 1) << "alpha three; alpha 15 is back as it was";
    EXPECT_EQ(file.removed, 1);
    EXPECT_FALSE(reload->isVisible());

    // An edit now lands: the review holds what the disk holds.
    typeInto(view.model(), fileIndex(view.model(), QStringLiteral("a.txt")), QStringLiteral("x"));
    view.model().writeBack(fileIndex(view.model(), QStringLiteral("a.txt")))->flush();
    FileSystemInfrastructure::OrderedFileWriter::shared().waitForIdle();
    EXPECT_TRUE(repo.repository.read(QStringLiteral("a.txt")).startsWith("xalpha 1\n"));
    Testing::drainPostedEvents();
    EXPECT_FALSE(reload->isVisible()) << "the review's own write is not a change by someone else";
}

// A file with a byte-order mark and CR LF breaks, edited in the all-changes buffer, keeps both and
// is never taken for a file changed on disk.
TEST(MultibufferEditorModelTests, anEditKeepsTheFilesByteOrderMarkAndLineBreaks)
{
    GitTestSupport::GitTestRepository repository;
    const auto documents = changedFile(repository, "bom.txt", "\xEF\xBB\xBFone\r\ntwo\r\nthree\r\n", "\xEF\xBB\xBFone\r\nTWO\r\nthree\r\n");
    // The mark is the file's encoding: neither side shows it as a character of line 1.
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_TRUE(documents.front().left.text.startsWith(QStringLiteral("one\n"))) << documents.front().left.text.toStdString();
    EXPECT_TRUE(documents.front().right.text.startsWith(QStringLiteral("one\n"))) << documents.front().right.text.toStdString();
    auto model = built(documents);
    ASSERT_EQ(model->fileCount(), 1);
    // Neither the mark nor the CRs that git's lines leave out make the untouched file look changed.
    EXPECT_TRUE(model->filesChangedOnDisk().isEmpty()) << model->filesChangedOnDisk().join(u',').toStdString();
    ASSERT_TRUE(typeAtStartAndWrite(*model, QStringLiteral("# "))) << model->writeProblems().join(u'\n').toStdString();
    EXPECT_EQ(repository.read("bom.txt"), "\xEF\xBB\xBF# one\r\nTWO\r\nthree\r\n");
    EXPECT_TRUE(model->filesChangedOnDisk().isEmpty()) << "the review's own write is not a change by someone else";
    // Read again, the file comes in the lines' own form: no stray CRs, the text the buffer holds.
    const auto reread = Model::rereadFromDisk(documents);
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_FALSE(reread.front().right.text.contains(u'\r'));
    EXPECT_EQ(reread.front().right.text + QStringLiteral("\n"), model->fileText(0)->remove(u'\r'));
}

// A U+FEFF after the mark is a character of the text: shown, edited around and written as such.
TEST(MultibufferEditorModelTests, AZeroWidthNoBreakSpaceAfterTheMarkStaysText)
{
    GitTestSupport::GitTestRepository repository;
    auto model = built(changedFile(repository, "mark.txt", "\xEF\xBB\xBF\xEF\xBB\xBFone\ntwo\n", "\xEF\xBB\xBF\xEF\xBB\xBFone\nTWO\n"));
    ASSERT_EQ(model->fileCount(), 1);
    EXPECT_TRUE(model->filesChangedOnDisk().isEmpty()) << model->filesChangedOnDisk().join(u',').toStdString();
    ASSERT_TRUE(typeAtStartAndWrite(*model, QStringLiteral("# "))) << model->writeProblems().join(u'\n').toStdString();
    EXPECT_EQ(repository.read("mark.txt"), "\xEF\xBB\xBF# \xEF\xBB\xBFone\nTWO\n");
}
