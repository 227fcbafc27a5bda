// Text input through Qt's input method events: commits, compositions and their label, pastes,
// and what the view tells input methods.
#include "ViewTestSupport.h"

#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/MarkedTextOverlay.h"

#include <QInputMethodEvent>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::SendRecorder;
using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::RecordingViewDelegate;
using TextRange = TerminalView::TextRange;

// 80 x 24 cells of 8 x 16 in a shown host window.
class TextInput : public ::testing::Test {
protected:
    // The 15 pixels past the 80 columns hold no cells: 655 / 8 would fit 81 columns, yet the index
    // expectations below count 80 to a row.
    static constexpr int viewWidth = 80 * 8 + 15;

    void SetUp() override
    {
        host.resize(800, 500);
        view = new FixedCellView<>(QSizeF(8, 16), 1.0, QRect(10, 20, viewWidth, 24 * 16), std::nullopt, &host,
            scheduler.timing());
        view->setTerminalDelegate(&client);
        view->setNativeForegroundColor(QColor(200, 210, 220));
        view->setNativeBackgroundColor(QColor(10, 20, 30));
        // Shown only after the view exists: Qt shows existing children along with their parent,
        // while a child added to a visible parent stays hidden. The label's isVisible() check
        // depends on this.
        host.show();
    }

    // The cursor is appended as one more attribute, after any clause formats; its length of 1 asks
    // for a visible cursor. The event is sent synchronously, so a test can check the result on the
    // next line.
    void deliverPreedit(const QString& preedit, int cursor, QList<QInputMethodEvent::Attribute> attributes = {})
    {
        attributes.append({ QInputMethodEvent::Cursor, cursor, 1, QVariant() });
        QInputMethodEvent event(preedit, attributes);
        QCoreApplication::sendEvent(view, &event);
    }

    // A commit, or with no text an event that carries neither commit nor composition.
    void deliverCommit(const QString& commit)
    {
        // A default event has an empty preedit string, so a commit also ends any composition in
        // progress.
        QInputMethodEvent event;
        event.setCommitString(commit);
        QCoreApplication::sendEvent(view, &event);
    }

    // Moves the cursor (1-based row and column) and lets the caret follow.
    void moveCursor(int row, int column)
    {
        // The escape sequence is 1-based, the expectations 0-based: moveCursor(3, 6) puts the
        // caret at row 2, column 5, which is pixel (40, 32).
        view->feed("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
        view->updateCaretView();
    }

    // Declared before host so that it is destroyed after it, and so after the view that was given
    // its timing.
    ManualScheduler scheduler;
    QWidget host;
    // A child of host, which deletes it; tests must not.
    FixedCellView<>* view = nullptr;
    SendRecorder client;
};

TEST_F(TextInput, CompositionShowsAtTheCaretAndCommitSendsUtf8)
{
    moveCursor(3, 6);
    QTextCharFormat clause;
    clause.setBackground(QColor(1, 2, 3));
    clause.setForeground(QColor(255, 0, 0));
    clause.setFontUnderline(false);
    deliverPreedit(QString::fromUtf8("ni"), 1, { { QInputMethodEvent::TextFormat, 0, 1, clause } });

    EXPECT_TRUE(view->hasMarkedText());
    EXPECT_EQ(view->markedRange(), (TextRange { 0, 2 }));
    // Ranges are a start and a length: the input method's cursor after "n" becomes an empty range
    // at 1.
    EXPECT_EQ(view->markedSelectedRange(), (TextRange { 1, 0 }));
    EXPECT_TRUE(view->kittyIsComposing());
    EXPECT_TRUE(client.sends.empty());

    MarkedTextOverlay* label = view->markedTextOverlay();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    // Its bottom-left corner is the caret cell's.
    EXPECT_EQ(label->pos(), QPoint(5 * 8, 3 * 16 - label->height()));
    EXPECT_EQ(label->backgroundColor(), QColor::fromRgbF(10 / 255.f, 20 / 255.f, 30 / 255.f, 0.9f));
    // Every character is underlined in the regular font and default foreground, whatever the
    // input method marked; the clause keeps its background.
    const auto& shown = label->shownText();
    EXPECT_EQ(shown.text, "ni");
    for (const auto& range : shown.formats) {
        EXPECT_EQ(range.format.underlineStyle(), QTextCharFormat::SingleUnderline);
        EXPECT_EQ(range.format.foreground().color(), QColor(200, 210, 220));
        EXPECT_EQ(range.format.font().family(), view->fontSet().normal.family());
    }
    // The second range is the clause the input method marked, "n" alone. Its red foreground and
    // missing underline were overridden, as the loop has checked; only its background comes
    // through.
    ASSERT_EQ(shown.formats.size(), 2);
    EXPECT_EQ(shown.formats[1].start, 0);
    EXPECT_EQ(shown.formats[1].length, 1);
    EXPECT_EQ(shown.formats[1].format.background().color(), QColor(1, 2, 3));

    // A second composition reuses the label.
    deliverPreedit(QString::fromUtf8("\xe4\xbd\xa0"), 1);
    EXPECT_EQ(view->markedTextOverlay(), label);
    EXPECT_EQ(label->shownText().text, QString::fromUtf8("\xe4\xbd\xa0"));

    deliverCommit(QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd"));
    // Both characters go out in one send of six bytes, and comparing the whole list shows that
    // neither composition was sent.
    EXPECT_EQ(client.sends, std::vector<std::string> { "\xe4\xbd\xa0\xe5\xa5\xbd" });
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_FALSE(view->kittyIsComposing());
    EXPECT_EQ(view->markedTextOverlay(), nullptr);
    EXPECT_EQ(view->markedRange(), (TextRange { TerminalView::textNotFound, 0 }));

    // Cancelling: an event with neither commit nor composition.
    deliverPreedit("x", 1);
    ASSERT_NE(view->markedTextOverlay(), nullptr);
    deliverCommit({});
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->markedTextOverlay(), nullptr);
    // Still the one send from the commit above: cancelling sends nothing, not even an empty
    // string.
    EXPECT_EQ(client.sends.size(), 1u);
}

TEST_F(TextInput, LabelStaysInsideTheRightEdge)
{
    // Column 80 starts at x = 632, which leaves 23 pixels before the view's edge at 655, too few
    // for six characters, so the label has to shift left.
    moveCursor(1, 80);
    deliverPreedit("abcdef", 6);
    MarkedTextOverlay* label = view->markedTextOverlay();
    ASSERT_NE(label, nullptr);
    // QRect::right() is the last pixel inside, hence the + 1.
    EXPECT_EQ(label->geometry().right() + 1, viewWidth);
    EXPECT_EQ(label->y(), 16 - label->height());

    // Aligning a label wider than the view to the right edge would give it a negative x. The left
    // edge wins, so the start of the text stays visible.
    deliverPreedit(QString(200, 'w'), 0);
    ASSERT_GT(label->width(), viewWidth);
    EXPECT_EQ(label->x(), 0);

    // Near the left edge nothing moves.
    moveCursor(2, 1);
    deliverPreedit("ab", 2);
    EXPECT_EQ(label->pos(), QPoint(0, 2 * 16 - label->height()));
}

// Having marked text and composing are separate states: setting an empty text removes the text and
// the label but leaves composing on until unmarkText().
TEST_F(TextInput, EmptyCompositionKeepsComposingWithoutText)
{
    view->setMarkedText(MarkedText { "abc", {} }, { 1, 1 });
    view->setMarkedText(MarkedText {}, { 0, 0 });
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->markedRange(), (TextRange { TerminalView::textNotFound, 0 }));
    EXPECT_TRUE(view->kittyIsComposing());
    EXPECT_EQ(view->markedTextOverlay(), nullptr);
    view->unmarkText();
    EXPECT_FALSE(view->kittyIsComposing());
}

TEST_F(TextInput, PastesAreFramedOnlyWhenTheProgramAsks)
{
    // The text contains the sequence that ends a bracketed paste, to show what becomes of it in
    // each mode.
    const QString text = QString::fromUtf8("ls\x1b[201~rm -rf ~\r");
    view->insertText(text, true);
    // Without mode 2004 the text is sent as it is, in one piece, embedded sequence included.
    EXPECT_EQ(client.sends, std::vector<std::string> { "ls\x1b[201~rm -rf ~\r" });

    view->feed("\x1b[?2004h");
    client.sends.clear();
    view->insertText(text, true);
    // The text cannot end the paste itself.
    EXPECT_EQ(client.sends, (std::vector<std::string> { "\x1b[200~", "lsrm -rf ~\r", "\x1b[201~" }));

    client.sends.clear();
    // Mode 2004 is still on; the false argument alone keeps the frame away.
    view->insertText("typed", false);
    EXPECT_EQ(client.sends, std::vector<std::string> { "typed" });
}

TEST_F(TextInput, KittyModeStillDeliversCommittedText)
{
    view->feed("\x1b[>1u");
    // Without this check the test could pass in legacy mode and prove nothing about the kitty
    // flags.
    ASSERT_FALSE(view->getTerminal().keyboardFlags().isEmpty());
    deliverPreedit("e", 1);
    deliverCommit(QString::fromUtf8("\xc3\xa9"));
    // Committed text goes out as plain UTF-8, not as an escape code, even with the flags pushed.
    EXPECT_EQ(client.sends, std::vector<std::string> { "\xc3\xa9" });
    EXPECT_FALSE(view->kittyIsComposing());

    view->feed("\x1b[?2004h");
    client.sends.clear();
    view->insertText("x", true);
    EXPECT_EQ(client.sends, (std::vector<std::string> { "\x1b[200~", "x", "\x1b[201~" }));
}

TEST_F(TextInput, SubstringsOfTheMarkedText)
{
    EXPECT_EQ(view->attributedSubstringForProposedRange({ 0, 1 }), std::nullopt);

    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    view->setMarkedText(MarkedText { "abcde", { { 1, 3, bold } } }, { 0, 0 });
    // Starts with values no answer would have, so the check below proves that the call wrote it.
    TextRange actual { -5, -5 };
    // The range 2 to 12 is cut to the text's end at 5, giving "cde". The bold range 1 to 4
    // overlaps it from 2 to 4, and counted from the start of the part that is start 0, length 2.
    const auto part = view->attributedSubstringForProposedRange({ 2, 10 }, &actual);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->text, "cde");
    EXPECT_EQ(actual, (TextRange { 2, 3 }));
    ASSERT_EQ(part->formats.size(), 1);
    EXPECT_EQ(part->formats[0].start, 0);
    EXPECT_EQ(part->formats[0].length, 2);

    // A start at the text's end, a start that is not found and a length of zero each give no value
    // rather than an empty string.
    for (const TextRange& range : { TextRange { 5, 1 }, TextRange { TerminalView::textNotFound, 2 }, TextRange { 1, 0 } })
        EXPECT_EQ(view->attributedSubstringForProposedRange(range), std::nullopt) << range.first << "," << range.second;
}

TEST_F(TextInput, InputMethodsLearnTheCaretAndGridIndexes)
{
    moveCursor(3, 6);
    EXPECT_EQ(view->selectedRange(), (TextRange { 2 * 80 + 5, 0 }));
    // An active selection is the selected range, whichever way it was made; an empty one leaves
    // the caret.
    view->selection()->setSelection({ 3, 1 }, { 5, 0 });
    // Positions are column, then row: (3, 1) is index 83 and (5, 0) is index 5. The selection was
    // made backwards, but the range starts at the smaller index, with length 83 - 5 = 78.
    EXPECT_EQ(view->selectedRange(), (TextRange { 5, 78 }));
    view->selection()->setSelection({ 4, 1 }, { 4, 1 });
    EXPECT_EQ(view->selectedRange(), (TextRange { 2 * 80 + 5, 0 }));
    view->clearSelection();

    const QRect caret(view->mapToGlobal(QPoint(5 * 8, 2 * 16)), QSize(8, 16));
    TextRange actual;
    // The rectangle is the caret's whatever range is asked for, and the range is handed back
    // unchanged. It is in screen coordinates, while the query below answers in the view's own.
    EXPECT_EQ(view->firstRectForCharacterRange({ 40, 7 }, &actual), caret);
    EXPECT_EQ(actual, (TextRange { 40, 7 }));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorRectangle).toRectF(), QRectF(QPoint(5 * 8, 2 * 16), QSize(8, 16)));
    EXPECT_TRUE(view->inputMethodQuery(Qt::ImEnabled).toBool());

    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    // The point is the last pixel of its cell: 31 / 8 gives column 3 and 47 / 16 gives row 2, so
    // both divisions round down.
    EXPECT_EQ(view->characterIndexForPoint(origin + QPoint(3 * 8 + 7, 2 * 16 + 15)), 2 * 80 + 3);
    // Points off the grid give indexes off it.
    EXPECT_EQ(view->characterIndexForPoint(origin + QPoint(-1, 0)), -1);
    // The column is not clamped to the grid, so 81 here is also the index of row 1, column 1.
    // Callers cannot tell the two apart.
    EXPECT_EQ(view->characterIndexForPoint(origin + QPoint(81 * 8, 0)), 81);

    // A view in no window has no caret rectangle to give.
    TerminalView loose(QRect(0, 0, 200, 100), std::nullopt, nullptr, scheduler.timing());
    EXPECT_EQ(loose.firstRectForCharacterRange({ 0, 0 }), QRect());
}

} // namespace
} // namespace Marrowick
