// The review of a repository's changes in tolva's window on an X display, clicks and keys through
// the X server: a file too long for the one buffer says so where the user can read it and opens
// its own diff on a click, which follows the disk; the open review follows files a program
// rewrites (`sed -i`), in either form, and an edit the disk refused is kept for the user while the
// review or the diff shows the disk, until the user writes it or lets it go, asked at a quit and
// kept in a copy at a SIGTERM; Reload shows what git shows, and linked worktrees are left out.
#include "../MainWindowFixture.h"
#include "ReviewWindowSupport.h"

#include "EditorUI/Diff/DiffKeptEdits.h"
#include "EditorUI/Diff/UnifiedDiffEditorModel.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "EditorWorkbench/EditorKeptAsideCopies.h"
#include "EditorWorkbench/EditorWorkbenchFileSaver.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/UnsavedEditsQuestion.h"
#include "GitTestSupport/QtPrinting.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QToolButton>

#include <csignal>
#include <unistd.h>

namespace Kavrello {
namespace {

using Kavrello::Testing::processEventsUntil;
using Layer = EditorUI::EditorDisplayItem::Layer;

class ReviewWindow : public Kavrello::Testing::MainWindowFixture {
protected:
    bool key(const QString& chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text }); }
    // A program rewrites the file as `sed -i` does: a new file renamed over the old one.
    static bool sed(const GitTestSupport::GitTestRepository& repository, const QString& script, const QString& file)
    {
        QProcess process;
        process.setWorkingDirectory(repository.path());
        process.start(QStringLiteral("sed"), { QStringLiteral("-i"), script, file });
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }
    static QToolButton* button(const EditorUI::MultibufferAllChangesView& review, const char* name)
    {
        return review.findChild<QToolButton*>(QStringLiteral("editor.allChanges.") + QLatin1String(name));
    }
    // The notice under the review, beside its buttons (each diff of the list has one of its own).
    static QString notice(const EditorUI::MultibufferAllChangesView& review)
    {
        const auto* label = button(review, "reload")->parentWidget()->findChild<QLabel*>(QStringLiteral("editor.diff.writeProblem"));
        return label && label->isVisible() ? label->text() : QString();
    }
    template <typename T>
    T* visible(const QString& name = QString()) const
    {
        const auto found = window->findChildren<T*>(name);
        const auto shown = std::find_if(found.cbegin(), found.cend(), [](T* each) { return each->isVisible(); });
        return shown == found.cend() ? nullptr : *shown;
    }
    // The file's own diff, opened by a click on its header in the review (the first row).
    EditorUI::UnifiedDiffEditorView* openOwnDiff(EditorUI::MultibufferAllChangesView& review)
    {
        auto* text = review.editor()->findChild<EditorUI::EditorTextView*>();
        if (!text || !processEventsUntil([&] { return !text->displayList().of(Layer::gapText).isEmpty(); }))
            return nullptr;
        const EditorUI::EditorDisplayItem row = text->displayList().of(Layer::gapText).front();
        const QPoint at = text->viewport()->mapToGlobal(QPoint(int(row.rect.left()) + 20, int(row.rect.center().y() - text->scrollOffset().y())));
        if (!tool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) }) || !tool({ QStringLiteral("click"), QStringLiteral("1") }))
            return nullptr;
        EditorUI::UnifiedDiffEditorView* diff = nullptr;
        processEventsUntil([&] { return (diff = visible<EditorUI::UnifiedDiffEditorView>()) != nullptr; });
        return diff;
    }
    // The text of the diff shown now (made anew when its file changes), or "" when none is shown.
    QString shownDiffText() const
    {
        const auto* diff = visible<EditorUI::UnifiedDiffEditorView>();
        return diff ? diff->model().coordinator().text() : QString();
    }
    // A 10,500-line file changed in one line, too long for the one buffer, and a small one.
    static void commitBigAndSmall(const GitTestSupport::GitTestRepository& repository)
    {
        QByteArray big;
        for (int i = 1; i <= 10'500; ++i)
            big += "line " + QByteArray::number(i) + " of the big file\n";
        repository.write("big.txt", big);
        repository.write("small.txt", "alpha\nbeta\n");
        repository.commitAll("base");
        repository.write("big.txt", big.replace("\nline 100 ", "\nLINE 100 "));
        repository.write("small.txt", "alpha\nBETA\n");
    }
    // Types `typed` at the start of the diff shown, held in its quiet period until something
    // writes it, and has another program rewrite the file with `script` (so that it `shows` the
    // text): the diff's workbench reads it again, the view keeping the edit. Its write-back.
    EditorUI::DiffFileWriteBack* holdAnEditWhileTheFileChanges(
        const GitTestSupport::GitTestRepository& repository, const QString& typed, const QString& script, const QString& shows)
    {
        EditorUI::UnifiedDiffEditorView* diff = visible<EditorUI::UnifiedDiffEditorView>();
        EditorUI::DiffFileWriteBack* writeBack = diff ? diff->model().writeBack() : nullptr;
        if (!writeBack)
            return nullptr;
        writeBack->setQuietPeriod(3'600'000);
        auto* text = diff->findChild<EditorUI::EditorTextView*>();
        EditorWorkbench::EditorWorkbenchStore& workbench = activeWorkbench();
        const bool held = click(text->viewport()) && processEventsUntil([&] { return text->hasFocus(); }) && key(QStringLiteral("ctrl+Home"))
            && type(typed) && processEventsUntil([&] { return writeBack->hasPendingText(); }) && sed(repository, script, QStringLiteral("big.txt"))
            && processEventsUntil([&] {
                   const auto tab = workbench.activeTab();
                   const auto document = tab ? workbench.comparisonDocument(*tab) : std::nullopt;
                   return document && document->right.text.contains(shows);
               }, 10000);
        EXPECT_EQ(visible<EditorUI::UnifiedDiffEditorView>(), diff);
        EXPECT_TRUE(shownDiffText().startsWith(typed));
        return held ? writeBack : nullptr;
    }
    // big.txt's own diff opened from the review, "#" typed into it while a program rewrites it.
    void typeIntoTheDiffOfAFileRewrittenMeanwhile(const GitTestSupport::GitTestRepository& repository)
    {
        EditorUI::MultibufferAllChangesView* review = Kavrello::Testing::openReview(*window, repository, 2);
        ASSERT_TRUE(review);
        ASSERT_TRUE(openOwnDiff(*review));
        ASSERT_TRUE(holdAnEditWhileTheFileChanges(repository, QStringLiteral("#"), QStringLiteral("s/^line 8000 /LINE 8000 /"), QStringLiteral("LINE 8000 ")));
    }
    EditorWorkbench::UnsavedEditsQuestion* waitForQuestion() const
    {
        EditorWorkbench::UnsavedEditsQuestion* question = nullptr;
        EXPECT_TRUE(processEventsUntil([&] {
            question = visible<EditorWorkbench::UnsavedEditsQuestion>();
            return question && question->windowHandle() && question->windowHandle()->isExposed();
        }));
        return question;
    }
    void answer(EditorWorkbench::UnsavedEditsQuestion* question, const char* button) const
    {
        ASSERT_NE(question, nullptr);
        auto* clicked = question->findChild<QAbstractButton*>(QStringLiteral("editor.unsavedEdits.") + QString::fromLatin1(button));
        ASSERT_NE(clicked, nullptr);
        ASSERT_TRUE(click(clicked));
        ASSERT_TRUE(processEventsUntil([&] { return visible<EditorWorkbench::UnsavedEditsQuestion>() == nullptr; }));
    }
    // The texts drawn in a layer on the text view's first visible row, in drawing order.
    static QStringList firstRowTexts(const EditorUI::EditorTextView& text, Layer layer)
    {
        QStringList labels;
        const double top = text.scrollOffset().y();
        for (const EditorUI::EditorDisplayItem& item : text.displayList().of(layer)) {
            if (item.rect.top() < top + text.linesLayout().lineHeight && item.rect.bottom() > top)
                labels << item.label;
        }
        return labels;
    }
};

// A 50,000-line file changed in three places is longer than the one buffer holds: its header, the
// first row of the review, shows its counts and why it is collapsed (the band pinned over it says
// the same), and a click on it opens the file's own diff with its three changes.
TEST_F(ReviewWindow, AFileTooLongForTheOneBufferSaysSoAndOpensItsOwnDiff)
{
    GitTestSupport::GitTestRepository repository;
    QByteArray big;
    for (int i = 1; i <= 50'000; ++i)
        big += "line " + QByteArray::number(i) + " of the big file\n";
    repository.write("big.txt", big);
    repository.write("small.txt", "alpha\nbeta\n");
    repository.commitAll("base");
    for (const QByteArray line : { "line 100 ", "line 25000 ", "line 49000 " })
        big.replace("\n" + line, "\n" + line.toUpper());
    repository.write("big.txt", big);
    repository.write("small.txt", "alpha\nBETA\n");

    EditorUI::MultibufferAllChangesView* review = Kavrello::Testing::openReview(*window, repository, 2);
    ASSERT_TRUE(review);
    auto* text = review->editor()->findChild<EditorUI::EditorTextView*>();
    ASSERT_TRUE(text);
    ASSERT_TRUE(processEventsUntil([&] { return !firstRowTexts(*text, Layer::stickyHeaderText).isEmpty(); }));
    const QString expected = QStringLiteral("+3 \u22123 \u00B7 Open diff   very large file (50,000 lines) \u2014 collapsed");
    const QStringList header = firstRowTexts(*text, Layer::gapText);
    ASSERT_FALSE(header.isEmpty());
    EXPECT_EQ(header.front(), QStringLiteral("big.txt  ") + expected);
    EXPECT_EQ(firstRowTexts(*text, Layer::stickyHeaderText), QStringList { QStringLiteral("big.txt  ") + expected });

    // A click on the header opens big.txt's own diff: its three changes, its lines folded between.
    EditorUI::UnifiedDiffEditorView* diff = openOwnDiff(*review);
    ASSERT_TRUE(diff);
    EXPECT_TRUE(diff->model().filePath().endsWith(QStringLiteral("big.txt"))) << diff->model().filePath().toStdString();
    QList<qint64> inserted;
    for (const auto& decoration : diff->model().coordinator().lineDecorations())
        inserted << decoration.line;
    EXPECT_EQ(inserted, (QList<qint64> { 100, 25000, 49000 }));
    EXPECT_GT(diff->model().collapsedCount(), 0);
}

// A program rewrites a file under the open review: the review says so and offers Reload, in the
// one buffer and in the list of diffs alike; the file's changes opened again show the new text,
// even of the same length. An edit typed into a file rewritten meanwhile is not written: the
// review shows the file as the disk has it and keeps the edit until Write Mine writes it over.
// An edit typed just before the review turns into a list is in the list.
TEST_F(ReviewWindow, TheOpenReviewFollowsTheDiskAndKeepsAnEditTheDiskRefused)
{
    GitTestSupport::GitTestRepository repository;
    Kavrello::Testing::commitThenChange(repository,
        { { "notes.txt", "one\ntwo\nthree\n", "one\ntwo\nthree\nfour\n" }, { "other.txt", "other\n", "other, changed\n" } });
    EditorUI::MultibufferAllChangesView* review = Kavrello::Testing::openReview(*window, repository, 2);
    ASSERT_TRUE(review);
    EditorUI::MultibufferEditorModel& model = review->model();
    ASSERT_EQ(model.files().front().display, QStringLiteral("notes.txt"));
    const auto notesText = [&] { return model.coordinator().text().section(u'\n', 0, 3); };

    // Rewritten to a text of the same length: named, and opened again, shown as it is now.
    ASSERT_TRUE(sed(repository, QStringLiteral("s/two/TWO/"), QStringLiteral("notes.txt")));
    ASSERT_TRUE(processEventsUntil([&] { return notice(*review).contains(QStringLiteral("notes.txt changed on disk")); }, 10000)) << notice(*review).toStdString();
    EXPECT_FALSE(notice(*review).contains(QStringLiteral("other.txt")));
    EXPECT_TRUE(button(*review, "reload")->isVisible());
    ASSERT_EQ(Kavrello::Testing::openReview(*window, repository, 2), review);
    ASSERT_TRUE(processEventsUntil([&] { return notesText() == QStringLiteral("one\nTWO\nthree\nfour"); }, 10000)) << notesText().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return notice(*review).isEmpty(); }));

    // Rewritten again, then typed into: the disk's text is shown, the typed one kept aside.
    ASSERT_TRUE(sed(repository, QStringLiteral("s/three/3/"), QStringLiteral("notes.txt")));
    auto* text = review->editor()->findChild<EditorUI::EditorTextView*>();
    ASSERT_TRUE(text);
    ASSERT_TRUE(click(text->viewport()));
    ASSERT_TRUE(processEventsUntil([&] { return text->hasFocus(); }));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(type(QStringLiteral("#")));
    ASSERT_TRUE(processEventsUntil([&] { return notesText() == QStringLiteral("one\nTWO\n3\nfour"); }, 10000))
        << notesText().toStdString() << notice(*review).toStdString();
    EXPECT_EQ(repository.read("notes.txt"), "one\nTWO\n3\nfour\n");
    EXPECT_TRUE(notice(*review).contains(QStringLiteral("Your edits to notes.txt were not written"))) << notice(*review).toStdString();
    auto* writeMine = button(*review, "writeMine");
    ASSERT_TRUE(writeMine && writeMine->isVisible());
    EXPECT_TRUE(button(*review, "discardMine")->isVisible());
    // The user's word: their text over the disk's.
    ASSERT_TRUE(click(writeMine));
    ASSERT_TRUE(processEventsUntil([&] { return repository.read("notes.txt") == "#one\nTWO\nthree\nfour\n"; }, 10000))
        << repository.read("notes.txt").toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return notesText() == QStringLiteral("#one\nTWO\nthree\nfour") && notice(*review).isEmpty(); })) << notesText().toStdString();

    // Typed, then shown as a list of each file's diff at once: the list shows what was typed.
    ASSERT_TRUE(click(text->viewport()));
    ASSERT_TRUE(processEventsUntil([&] { return text->hasFocus(); }));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(type(QStringLiteral("!")));
    ASSERT_TRUE(processEventsUntil([&] { return notesText().startsWith(u'!'); }));
    ASSERT_TRUE(click(review->findChild<QToolButton*>(QStringLiteral("editor.allChanges.showList"))));
    ASSERT_TRUE(processEventsUntil([&] {
        if (!review->showsList())
            return false;
        for (const auto* each : review->listView()->findChildren<EditorUI::EditorTextView*>()) {
            if (each->isEditable() && each->isVisible() && each->document()->text().startsWith(QStringLiteral("!#one\n")))
                return true;
        }
        return false;
    }, 10000));
    EXPECT_EQ(repository.read("notes.txt"), "!#one\nTWO\nthree\nfour\n");

    // As a list, the review still says what changed on disk and reloads it.
    ASSERT_TRUE(sed(repository, QStringLiteral("s/other, changed/other, by sed/"), QStringLiteral("other.txt")));
    ASSERT_TRUE(processEventsUntil([&] { return notice(*review).contains(QStringLiteral("other.txt changed on disk")); }, 10000)) << notice(*review).toStdString();
    ASSERT_TRUE(button(*review, "reload")->isVisible());
    ASSERT_TRUE(click(button(*review, "reload")));
    EXPECT_TRUE(processEventsUntil([&] { return notice(*review).isEmpty() && model.coordinator().text().endsWith(QStringLiteral("other, by sed")); }, 10000))
        << model.coordinator().text().toStdString();
}

// The file's own diff, opened from the review's "Open diff", follows a program rewriting the file.
// An edit that meets a change it had not seen is not written over it: the diff shows the disk and
// keeps the edit, naming it with Write Mine, which writes it over the file, and Discard Mine.
TEST_F(ReviewWindow, AFilesOwnDiffFollowsTheDiskAndKeepsAnEditTheDiskRefusedUntilTheUserChooses)
{
    GitTestSupport::GitTestRepository repository;
    commitBigAndSmall(repository);
    EditorUI::MultibufferAllChangesView* review = Kavrello::Testing::openReview(*window, repository, 2);
    ASSERT_TRUE(review);
    ASSERT_TRUE(openOwnDiff(*review));
    ASSERT_TRUE(sed(repository, QStringLiteral("s/^line 7000 /LINE 7000 /"), QStringLiteral("big.txt")));
    ASSERT_TRUE(processEventsUntil([&] {
        const auto* diff = visible<EditorUI::UnifiedDiffEditorView>();
        if (!diff || !shownDiffText().contains(QStringLiteral("\nLINE 7000 of the big file\n")))
            return false;
        QList<qint64> inserted;
        for (const auto& decoration : diff->model().coordinator().lineDecorations())
            inserted << decoration.line;
        return inserted == QList<qint64> { 100, 7000 };
    }, 10000)) << "the diff shows the file as it is now";

    EditorUI::DiffFileWriteBack* writeBack
        = holdAnEditWhileTheFileChanges(repository, QStringLiteral("#"), QStringLiteral("s/^line 8000 /LINE 8000 /"), QStringLiteral("LINE 8000 "));
    ASSERT_TRUE(writeBack);
    // The quiet period ends: the edit meets the change.
    writeBack->flush();
    QToolButton* writeMine = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (writeMine = visible<QToolButton>(QStringLiteral("editor.diff.writeMine"))) != nullptr; }, 10000));
    EXPECT_TRUE(visible<QToolButton>(QStringLiteral("editor.diff.discardMine")));
    EXPECT_EQ(visible<QLabel>(QStringLiteral("editor.diff.keptEditNotice"))->text(),
        QStringLiteral("Your edit to big.txt was not written: the file changed on disk. The diff shows it as it is now."));
    EXPECT_TRUE(processEventsUntil([&] { return shownDiffText().startsWith(QStringLiteral("line 1 ")) && shownDiffText().contains(QStringLiteral("LINE 8000 ")); }))
        << "the diff shows the disk";
    EXPECT_FALSE(repository.read("big.txt").startsWith("#"));

    // The user's word: their text over the disk's.
    ASSERT_TRUE(click(writeMine));
    ASSERT_TRUE(processEventsUntil([&] { return repository.read("big.txt").startsWith("#line 1 "); }, 10000));
    EXPECT_TRUE(repository.read("big.txt").contains("\nLINE 7000 ") && repository.read("big.txt").contains("\nline 8000 "));
    EXPECT_TRUE(processEventsUntil([&] { return shownDiffText().startsWith(u'#') && !visible<QToolButton>(QStringLiteral("editor.diff.writeMine")); }, 10000));

    // Refused again, and let go: the disk keeps the other program's text.
    writeBack = holdAnEditWhileTheFileChanges(repository, QStringLiteral("!"), QStringLiteral("s/^line 9000 /LINE 9000 /"), QStringLiteral("LINE 9000 "));
    ASSERT_TRUE(writeBack);
    writeBack->flush();
    QToolButton* discardMine = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (discardMine = visible<QToolButton>(QStringLiteral("editor.diff.discardMine"))) != nullptr; }, 10000));
    ASSERT_TRUE(click(discardMine));
    EXPECT_TRUE(processEventsUntil([&] { return !visible<QToolButton>(QStringLiteral("editor.diff.discardMine")); }));
    EXPECT_TRUE(activeWorkbench().diffKeptEdits()->edits().empty());
    EXPECT_TRUE(repository.read("big.txt").startsWith("#line 1 ") && repository.read("big.txt").contains("\nLINE 9000 "));
}

// Quitting over an edit a diff could not write asks, as for a file's tab: Cancel keeps the
// application and the edit, Keep Mine quits with the user's text in the file.
TEST_F(ReviewWindow, QuittingAsksAboutAnEditADiffCouldNotWrite)
{
    GitTestSupport::GitTestRepository repository;
    commitBigAndSmall(repository);
    typeIntoTheDiffOfAFileRewrittenMeanwhile(repository);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(key(QStringLiteral("ctrl+q")));
    EditorWorkbench::UnsavedEditsQuestion* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("\u201Cbig.txt\u201D changed on disk."));
    answer(question, "cancel");
    EXPECT_FALSE(application->isQuitting());
    EXPECT_TRUE(processEventsUntil([&] { return visible<QToolButton>(QStringLiteral("editor.diff.writeMine")) != nullptr; }));
    EXPECT_FALSE(repository.read("big.txt").startsWith("#"));

    ASSERT_TRUE(key(QStringLiteral("ctrl+q")));
    answer(waitForQuestion(), "keepMine");
    ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting(); }));
    EXPECT_TRUE(repository.read("big.txt").startsWith("#line 1 "));
    EXPECT_FALSE(repository.read("big.txt").contains("LINE 8000"));
}

// Ended by SIGTERM, with no one to ask: the edit a diff could not write is kept in a copy, which
// the next start offers with the file.
TEST_F(ReviewWindow, AnEditADiffCouldNotWriteIsKeptInACopyAtASigterm)
{
    GitTestSupport::GitTestRepository repository;
    commitBigAndSmall(repository);
    typeIntoTheDiffOfAFileRewrittenMeanwhile(repository);
    if (HasFatalFailure())
        return;

    const QString copy = EditorWorkbench::EditorWorkbenchFileSaver::unsavedEditsFolder() + QStringLiteral("/big.txt.unsaved");
    application->installSignalHandlers();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting() && QFileInfo::exists(copy); }, 20000));
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_TRUE(readFile(copy).startsWith("#line 1 "));
    EXPECT_TRUE(repository.read("big.txt").contains("\nLINE 8000 "));
    const auto copies = EditorWorkbench::EditorKeptAsideCopies::all();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.front().file, repository.absolute(QStringLiteral("big.txt")));
}

// A checkout linked as a worktree inside the repository is not one of its changes. After a commit
// made from a terminal, Reload shows what git shows: the committed files are gone from the review.
TEST_F(ReviewWindow, ReloadShowsWhatGitShowsAndLinkedWorktreesAreLeftOut)
{
    GitTestSupport::GitTestRepository repository;
    Kavrello::Testing::commitThenChange(repository,
        { { "one.txt", "one\n", "one, changed\n" }, { "two.txt", "two\n", "two, changed\n" }, { "three.txt", "three\n", "three, changed\n" } });
    repository.git({ QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral(".worktrees/wt-b"), QStringLiteral("-b"),
        QStringLiteral("wt-b") });
    EditorUI::MultibufferAllChangesView* review = Kavrello::Testing::openReview(*window, repository, 3);
    ASSERT_TRUE(review) << "three files, without the worktree";
    const auto names = [&] {
        QStringList shown;
        for (const auto& file : review->model().files())
            shown << file.display;
        return shown;
    };
    EXPECT_EQ(names(), (QStringList { QStringLiteral("one.txt"), QStringLiteral("three.txt"), QStringLiteral("two.txt") }));

    ASSERT_TRUE(sed(repository, QStringLiteral("s/one, changed/one, by sed/"), QStringLiteral("one.txt")));
    ASSERT_TRUE(processEventsUntil([&] { return button(*review, "reload")->isVisible(); }, 10000)) << notice(*review).toStdString();
    repository.git({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("from a terminal"), QStringLiteral("one.txt"),
        QStringLiteral("two.txt") });
    ASSERT_TRUE(click(button(*review, "reload")));
    EXPECT_TRUE(processEventsUntil([&] { return !review->model().isBuilding() && names() == QStringList { QStringLiteral("three.txt") }; }, 10000))
        << names().join(u',').toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return notice(*review).isEmpty(); }));
}

} // namespace
} // namespace Kavrello
