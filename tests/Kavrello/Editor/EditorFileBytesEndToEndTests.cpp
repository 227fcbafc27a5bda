// A file's bytes through the editor in the real window on an X display, keys and clicks through
// the X server: a UTF-8 byte-order mark stays the file's encoding (not a character to step over,
// delete or type in front of), a CR LF break moves and deletes as one, a file in another encoding
// shows its text read-only, a binary file says it is binary, a completion list closes once the
// word it completes is behind the caret, a review shows a file with a mark and CR LF breaks as
// text and is not fooled by them, and a diff edit refused as its view closes is asked about.
#include "../MainWindowFixture.h"
#include "../Window/ReviewWindowSupport.h"
#include "EditorWindowTestSupport.h"

#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "EditorUI/Diff/DiffFileWriteBack.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/MultibufferEditorModel.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorCompletionPopup.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorWorkbench/Views/UnsavedEditsQuestion.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Notifications/KavrelloToastCenter.h"

#include "GitTestSupport/GitTestRepository.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QStandardPaths>
#include <QToolButton>

namespace Kavrello {
namespace {

using Kavrello::Testing::processEventsUntil;

class EditorFileBytes : public Kavrello::Testing::MainWindowFixture {
protected:
    bool key(const QString& chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text }); }
    EditorWorkbench::EditorWorkbenchStore& workbench() const
    {
        auto& editors = static_cast<KavrelloEditorStore&>(store().editorStore());
        return editors.workbench(*editors.activeAreaID());
    }
    EditorWorkbench::EditorWorkbenchGroupView* groupView() const { return WindowTesting::focusedEditorGroup(*window); }
    EditorUI::EditorTextView* textView() const { return WindowTesting::focusedEditorText(*window); }
    // Opens the file in the editor beside the terminals and clicks into its text.
    EditorUI::EditorTextView* open(const QString& path, bool editable = true)
    {
        EXPECT_TRUE(processEventsUntil([&] { return store().editorStore().activeAreaID().has_value(); }));
        store().editorStore().openFileInActiveArea(QUrl::fromLocalFile(path), std::nullopt, true);
        const QUrl url = QUrl::fromLocalFile(path);
        if (!processEventsUntil([&] {
                return textView() && textView()->isVisible() && (editable ? textView()->isEditable() : !workbench().isLoading(url));
            }, 20000))
            return nullptr;
        EditorUI::EditorTextView* view = textView();
        return click(view->viewport()) && processEventsUntil([&] { return view->hasFocus(); }) ? view : nullptr;
    }
    bool saved(const QString& path, const QByteArray& bytes)
    {
        return key(QStringLiteral("ctrl+s")) && processEventsUntil([&] { return readFile(path) == bytes; });
    }
    EditorUI::MultibufferAllChangesView* openReview(const GitTestSupport::GitTestRepository& repository, qsizetype files)
    {
        return Kavrello::Testing::openReview(*window, repository, files);
    }
};

// The mark is not in the text: Home is before the first letter, Right steps over a letter, and
// what is typed at the start lands after the mark on disk.
TEST_F(EditorFileBytes, AByteOrderMarkIsTheFilesEncodingNotACharacter)
{
    const QString path = writeFile(QStringLiteral("bom.txt"), "\xEF\xBB\xBFint main;\n");
    EditorUI::EditorTextView* view = open(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->document()->text(), QStringLiteral("int main;\n"));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(key(QStringLiteral("Right")));
    EXPECT_TRUE(processEventsUntil([&] { return view->selectionModel().head == 1; }));
    EXPECT_EQ(view->document()->position(view->selectionModel().head), EditorDomain::EditorPosition(1, 2));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    // Delete at the start takes the first letter, not an invisible mark.
    ASSERT_TRUE(key(QStringLiteral("Delete")));
    ASSERT_TRUE(type(QStringLiteral("hello ")));
    ASSERT_TRUE(processEventsUntil([&] { return view->document()->text() == QStringLiteral("hello nt main;\n"); }));
    EXPECT_TRUE(saved(path, "\xEF\xBB\xBFhello nt main;\n")) << readFile(path).toStdString();
}

// Right from the end of a CR LF line goes to the next line's start; Backspace there joins the
// two lines, CR and LF at once, and the file keeps its other CR LF breaks.
TEST_F(EditorFileBytes, ACrLfBreakMovesAndDeletesAsOne)
{
    const QString path = writeFile(QStringLiteral("crlf.txt"), "one\r\ntwo\r\nthree\r\n");
    EditorUI::EditorTextView* view = open(path);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(key(QStringLiteral("End")));
    ASSERT_TRUE(processEventsUntil([&] { return view->selectionModel().head == 3; }));
    ASSERT_TRUE(key(QStringLiteral("Right")));
    EXPECT_TRUE(processEventsUntil([&] { return view->selectionModel().head == 5; }));
    EXPECT_EQ(view->document()->position(view->selectionModel().head), EditorDomain::EditorPosition(2, 1));
    ASSERT_TRUE(key(QStringLiteral("Left")));
    EXPECT_TRUE(processEventsUntil([&] { return view->selectionModel().head == 3; }));
    ASSERT_TRUE(key(QStringLiteral("Right")));
    ASSERT_TRUE(key(QStringLiteral("BackSpace")));
    ASSERT_TRUE(processEventsUntil([&] { return view->document()->text() == QStringLiteral("onetwo\r\nthree\r\n"); }))
        << view->document()->text().toStdString();
    EXPECT_EQ(view->selectionModel().head, 3);
    EXPECT_TRUE(saved(path, "onetwo\r\nthree\r\n")) << readFile(path).toStdString();
}

// A Latin-1 file shows its text, read-only, with the reason; a save leaves its bytes. A binary
// file shows a sentence saying so in place of its page.
TEST_F(EditorFileBytes, AFileInAnotherEncodingShowsItsTextAndABinaryFileSaysWhatItIs)
{
    const QByteArray latin = "caf\xe9 latin1\r\n";
    const QString path = writeFile(QStringLiteral("latin.txt"), latin);
    EditorUI::EditorTextView* view = open(path, false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->document()->text(), QStringLiteral("caf\u00e9 latin1\r\n"));
    EXPECT_FALSE(view->isEditable());
    ASSERT_TRUE(processEventsUntil([&] { return groupView()->statusLabel()->isVisible(); }));
    EXPECT_EQ(groupView()->statusLabel()->text(), QStringLiteral("latin.txt is read-only: The file is not UTF-8 text; it is shown as Windows-1252."));
    ASSERT_TRUE(type(QStringLiteral("x")));
    ASSERT_TRUE(key(QStringLiteral("ctrl+s")));
    EXPECT_EQ(view->document()->text(), QStringLiteral("caf\u00e9 latin1\r\n"));
    EXPECT_EQ(readFile(path), latin);

    QByteArray noise;
    for (int i = 0; i < 558; ++i)
        noise.append(char((i * 37 + 11) % 256));
    const QString binary = writeFile(QStringLiteral("noise.bin"), noise);
    store().editorStore().openFileInActiveArea(QUrl::fromLocalFile(binary), std::nullopt, true);
    ASSERT_TRUE(processEventsUntil([&] { return groupView() && groupView()->emptyState()->isVisible(); }));
    EXPECT_EQ(groupView()->emptyState()->text(), QStringLiteral("noise.bin is a binary file and is not shown."));
    EXPECT_FALSE(groupView()->editor() && groupView()->editor()->isVisible());
    // (The refused save of latin.txt is still told below it for a moment.)
    EXPECT_TRUE(groupView()->statusLabel()->text().startsWith(QStringLiteral("noise.bin is read-only: The file is binary, not text.")))
        << groupView()->statusLabel()->text().toStdString();
    EXPECT_EQ(readFile(binary), noise);
}

// A UTF-16 file with its mark, either byte order, says it is UTF-16 (not binary) and shows its
// text read-only; typing and saving leave its bytes.
TEST_F(EditorFileBytes, AUtf16FileSaysItIsUtf16AndShowsItsTextReadOnly)
{
    const QString text = QStringLiteral("caf\u00e9 \u00fcber\r\nzwei\n");
    const struct {
        const char* name;
        QStringConverter::Encoding encoding;
        QByteArray mark;
    } cases[] = { { "little.txt", QStringConverter::Utf16LE, "\xFF\xFE" }, { "big.txt", QStringConverter::Utf16BE, "\xFE\xFF" } };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const QByteArray bytes = each.mark + QStringEncoder(each.encoding).encode(text);
        const QString path = writeFile(QString::fromLatin1(each.name), bytes);
        EditorUI::EditorTextView* view = open(path, false);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(groupView()->editor() && groupView()->editor()->isVisible());
        EXPECT_FALSE(groupView()->emptyState()->isVisible());
        EXPECT_EQ(view->document()->text(), text);
        EXPECT_FALSE(view->isEditable());
        ASSERT_TRUE(processEventsUntil([&] { return groupView()->statusLabel()->isVisible(); }));
        EXPECT_EQ(groupView()->statusLabel()->text(),
            QString::fromLatin1(each.name) + QStringLiteral(" is read-only: The file is UTF-16 text, which Tolva shows but does not edit."));
        ASSERT_TRUE(type(QStringLiteral("x")));
        ASSERT_TRUE(key(QStringLiteral("ctrl+s")));
        EXPECT_EQ(view->document()->text(), text);
        EXPECT_EQ(readFile(path), bytes);
    }
}

// Typed through clangd at a typist's pace: the list asked for at "p" answers once ")" and ";"
// closed the call. It must not open there, where Return would put a proposal into the statement;
// Return makes a new line.
TEST_F(EditorFileBytes, ACompletionAnswerForAWordLeftBehindOpensNoList)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clangd")).isEmpty())
        GTEST_SKIP() << "clangd is not installed (scripts/bootstrap installs it)";
    const QByteArray source = "struct point { int x; };\n"
                              "static void print_point(struct point* p) { (void)p; }\n"
                              "int main(void) {\n"
                              "    struct point p = { 1 };\n"
                              "\n"
                              "    return 0;\n"
                              "}\n";
    const QString path = writeFile(QStringLiteral("main.c"), source);
    EditorUI::EditorTextView* view = open(path);
    ASSERT_NE(view, nullptr);
    EditorUI::EditorCoordinator* coordinator = groupView()->editor()->coordinator();
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->completionSourceStatus().isConnected; }, 30000));
    auto* popup = groupView()->editor()->content()->completionPopup();
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    for (int line = 1; line < 5; ++line)
        ASSERT_TRUE(key(QStringLiteral("Down")));
    // The request "p" starts waits until the whole statement is typed, however slowly the keys
    // arrive; then it goes to clangd for "p", behind the caret.
    coordinator->setAutomaticCompletionDelay(24 * 60 * 60 * 1000);
    ASSERT_TRUE(type(QStringLiteral("    print_point(&p);")));
    ASSERT_TRUE(processEventsUntil([&] { return view->document()->lineText(5) == QStringLiteral("    print_point(&p);"); }));
    const qint64 answers = coordinator->completionAnswerCount();
    coordinator->setAutomaticCompletionDelay(0);
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->completionAnswerCount() > answers; }, 30000));
    ::Testing::drainPostedEvents();
    EXPECT_FALSE(popup->isVisible());
    ASSERT_TRUE(key(QStringLiteral("Return")));
    // One line more than the file's, and the empty line after its final break.
    ASSERT_TRUE(processEventsUntil([&] { return view->document()->lineCount() == source.count('\n') + 2; }));
    EXPECT_EQ(view->document()->lineText(5), QStringLiteral("    print_point(&p);"));
    EXPECT_EQ(view->document()->position(view->selectionModel().head).line, 6);
}

// A review's edit written while the review is open lands; another program then changes the
// file, and the next edit, still waiting when the review is closed, is refused after the view
// is gone. The refusal is told by a toast, as the view would have told it.
// A review shows a file's text without its mark, an edit typed at its start keeps the mark and
// the CR LF breaks on disk, and only a file someone else changed is named as changed on disk.
TEST_F(EditorFileBytes, AReviewOfAFileWithAMarkAndCrLfBreaksShowsItsTextAndKeepsItsBytes)
{
    GitTestSupport::GitTestRepository repository;
    Kavrello::Testing::commitThenChange(repository,
        { { "a-bom.txt", "\xEF\xBB\xBFone\r\ntwo\r\n", "\xEF\xBB\xBFone\r\nTWO\r\n" }, { "b-other.txt", "alpha\n", "ALPHA\n" } });
    EditorUI::MultibufferAllChangesView* review = openReview(repository, 2);
    ASSERT_TRUE(review);
    ASSERT_EQ(review->model().files().front().display, QStringLiteral("a-bom.txt"));
    auto* text = review->editor()->findChild<EditorUI::EditorTextView*>();
    ASSERT_TRUE(text);
    ASSERT_TRUE(processEventsUntil([&] { return text->document()->text() == review->model().coordinator().text(); }));
    EXPECT_TRUE(text->document()->text().startsWith(QStringLiteral("one\nTWO\n"))) << text->document()->text().toStdString();
    EXPECT_FALSE(text->document()->text().contains(QChar(0xFEFF)));
    EXPECT_FALSE(text->document()->text().contains(u'\r'));

    ASSERT_TRUE(click(text->viewport()));
    ASSERT_TRUE(processEventsUntil([&] { return text->hasFocus(); }));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(type(QStringLiteral("# ")));
    ASSERT_TRUE(processEventsUntil([&] { return repository.read("a-bom.txt") == "\xEF\xBB\xBF# one\r\nTWO\r\n"; }, 10000))
        << repository.read("a-bom.txt").toStdString();

    // Someone else's change to the other file: the notice names it, and only it.
    repository.write("b-other.txt", "ALPHA\nan agent's line\n");
    auto* reload = review->findChild<QToolButton*>(QStringLiteral("editor.allChanges.reload"));
    ASSERT_TRUE(reload);
    ASSERT_TRUE(processEventsUntil([&] { return reload->isVisible(); }, 10000));
    QStringList shown;
    for (const QLabel* label : reload->parentWidget()->findChildren<QLabel*>())
        shown << label->text();
    const QString notice = shown.join(u'|');
    EXPECT_TRUE(notice.contains(QStringLiteral("b-other.txt changed on disk"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("a-bom.txt"))) << notice.toStdString();
}

// An edit still in its quiet period as its review closes meets another program's change: it is
// not written over it, nor dropped; the close asks. Cancel keeps the review with the edit kept
// aside; Keep Mine closes it with the user's text in the file.
TEST_F(EditorFileBytes, AReviewEditRefusedAsTheReviewClosesIsAskedAbout)
{
    GitTestSupport::GitTestRepository repository;
    repository.write("notes.txt", "one\ntwo\n");
    repository.commitAll("base");
    repository.write("notes.txt", "one\nTWO\n");
    EditorUI::MultibufferAllChangesView* review = openReview(repository, 1);
    ASSERT_TRUE(review);
    auto* text = review->editor()->findChild<EditorUI::EditorTextView*>();
    ASSERT_TRUE(text);
    ASSERT_TRUE(processEventsUntil([&] { return text->document()->text() == review->model().coordinator().text(); }));
    ASSERT_TRUE(click(text->viewport()));
    ASSERT_TRUE(processEventsUntil([&] { return text->hasFocus(); }));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(type(QStringLiteral("# ")));
    ASSERT_TRUE(processEventsUntil([&] { return repository.read("notes.txt") == "# one\nTWO\n"; }, 10000));

    repository.write("notes.txt", "# one\nTWO\nan agent's line\n");
    EditorUI::DiffFileWriteBack* writeBack = review->model().writeBack(0);
    ASSERT_NE(writeBack, nullptr);
    // The next edit waits as long as the test needs: it is still to be written when the review closes.
    writeBack->setQuietPeriod(60 * 60 * 1000);
    ASSERT_TRUE(type(QStringLiteral("x")));
    ASSERT_TRUE(processEventsUntil([&] { return writeBack->hasPendingText(); }));
    ASSERT_TRUE(review->model().writeProblems().isEmpty());

    const auto closeTab = [&] {
        QWidget* close = nullptr;
        for (auto* each : window->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^editor\\.tab\\.close\\."))))
            close = each->isVisible() ? each : close;
        return close && click(close);
    };
    const auto question = [&] {
        EditorWorkbench::UnsavedEditsQuestion* shown = nullptr;
        processEventsUntil([&] {
            for (auto* each : window->findChildren<EditorWorkbench::UnsavedEditsQuestion*>())
                shown = each->isVisible() && each->windowHandle() && each->windowHandle()->isExposed() ? each : shown;
            return shown != nullptr;
        });
        return shown;
    };
    const auto answer = [&](EditorWorkbench::UnsavedEditsQuestion* asked, const char* button) {
        auto* clicked = asked ? asked->findChild<QAbstractButton*>(QStringLiteral("editor.unsavedEdits.") + QLatin1String(button)) : nullptr;
        // The answered question may be gone by the time the loop looks again.
        const QPointer<EditorWorkbench::UnsavedEditsQuestion> shown(asked);
        return clicked && click(clicked) && processEventsUntil([&] { return !shown || !shown->isVisible(); });
    };
    ASSERT_TRUE(closeTab());
    EditorWorkbench::UnsavedEditsQuestion* asked = question();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->text(), QStringLiteral("\u201Cnotes.txt\u201D changed on disk."));
    ASSERT_TRUE(answer(asked, "cancel"));
    EXPECT_EQ(window->findChild<EditorUI::MultibufferAllChangesView*>(), review);
    EXPECT_EQ(repository.read("notes.txt"), "# one\nTWO\nan agent's line\n");
    ASSERT_EQ(review->model().keptEdits().size(), 1u);
    EXPECT_TRUE(processEventsUntil([&] { return review->findChild<QToolButton*>(QStringLiteral("editor.allChanges.writeMine"))->isVisible(); }));

    ASSERT_TRUE(closeTab());
    ASSERT_TRUE(answer(question(), "keepMine"));
    ASSERT_TRUE(processEventsUntil([&] { return window->findChild<EditorUI::MultibufferAllChangesView*>() == nullptr; }));
    EXPECT_EQ(repository.read("notes.txt"), "# xone\nTWO\n");
}

} // namespace
} // namespace Kavrello
