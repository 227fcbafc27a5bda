// The review of a repository's changes in tolva's window on an X display, clicks and keys through
// the X server: a file too long for the one buffer says so where the user can read it and opens
// its own diff on a click; the open review follows files a program rewrites (`sed -i`), in either
// form, and an edit the disk refused is kept for the user while the review shows the disk.
#include "MainWindowFixture.h"
#include "ReviewWindowSupport.h"

#include "EditorUI/Diff/UnifiedDiffEditorModel.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "GitTestSupport/QtPrinting.h"

#include <QLabel>
#include <QProcess>
#include <QToolButton>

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
    const EditorUI::EditorDisplayItem row = text->displayList().of(Layer::gapText).front();
    const QPoint at = text->viewport()->mapToGlobal(QPoint(int(row.rect.left()) + 20, int(row.rect.center().y() - text->scrollOffset().y())));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("1") }));
    EditorUI::UnifiedDiffEditorView* diff = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (auto* each : window->findChildren<EditorUI::UnifiedDiffEditorView*>())
            diff = each->isVisible() ? each : diff;
        return diff != nullptr;
    }));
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

} // namespace
} // namespace Kavrello
