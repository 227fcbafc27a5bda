/*
 * Drives an editor view the way the platform would, with key, mouse, input method and
 * accessibility calls, and compares what comes out: text, selection, reported edits and drawn
 * items. Most tests here own a bare view and record what it reports, so no coordinator can hide a
 * wrong edit. The rest put a surface between a view and a coordinator, where an edit travels from
 * view to coordinator and undo or redo travels back. That return path runs on posted events, so a
 * test must drain them or synchronize before it compares the two sides. Offsets count UTF-16 units
 * from 0, while lines and columns in positions start at 1.
 */
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorFont.h"
#include "EditorUI/TextView/EditorTextView.h"

#include "EditorEngine/EditorTextDocument.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EventLoopTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;

namespace {

// A shown, focused view over its own document, with each reported edit kept in order. The callback
// captures this, so a fixture has to stay where it was built.
struct ViewFixture {
    explicit ViewFixture(const QString& text, QSize size = { 600, 400 })
        : document(std::make_shared<EditorTextDocument>(text)), view(document, resolvedTheme(EditorThemeMode::dark, std::nullopt))
    {
        view.resize(size);
        view.onEdit = [this](const TextChange& change, const Utf16Range& range, const EditorSelection& selection) {
            edits.append({ change, range, selection });
        };
        view.show();
        view.setFocus();
        // Delivers the events that resizing and showing have queued, so a test reads the geometry
        // of a view that is already laid out.
        QCoreApplication::processEvents();
    }
    void caret(qint64 offset) { view.setSelection(offset, offset, false); }
    // Sends the press straight to the view, without going through window activation or focus.
    // sendEvent returns after the event is handled, so a test can check the result on its next
    // line. The typed text is separate from the key code: a key that should insert something needs
    // both.
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(&view, &event);
    }
    // One report of onEdit. The range refers to the text before the change: inserting at a caret
    // at 1 gives { 1, 0 }, a start and a length.
    struct Edit {
        TextChange change;
        Utf16Range range;
        EditorSelection selection;
    };
    // Must stay declared before the view: members are built in declaration order, and the view's
    // initializer reads this pointer.
    std::shared_ptr<EditorTextDocument> document;
    EditorTextView view;
    QList<Edit> edits;
};

} // namespace

// Keys and the editing commands behind them, each from a text and a selection.
TEST(EditorTextViewTests, keyTable)
{
    struct Case {
        const char* name;
        QString text;
        // The head is the end that moves and the anchor the end that stays; equal values mean a
        // plain caret.
        qint64 anchor, head;
        int key;
        Qt::KeyboardModifiers mods;
        QString typed;
        QString expectedText;
        qint64 expectedAnchor, expectedHead;
    };
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    // Expected offsets can be traced by hand. Return at 5 inside "    {}" adds one break and eight
    // spaces, so the caret lands on 5 + 1 + 8 = 14. Commenting two lines adds three units before
    // each: the anchor at 0 moves to 3, and the head at 4, behind both insertions, to 4 + 6 = 10.
    // The emoji takes two units, so the caret goes from 3 to 1 when it is deleted.
    const QList<Case> cases {
        { "left from a selection's head", "abcdef", 0, 3, Qt::Key_Left, {}, {}, "abcdef", 2, 2 },
        { "shift right extends", "abcdef", 1, 1, Qt::Key_Right, shift, {}, "abcdef", 1, 2 },
        { "up on the first row", "ab\ncd", 1, 1, Qt::Key_Up, {}, {}, "ab\ncd", 0, 0 },
        { "down on the last row", "ab\ncd", 4, 4, Qt::Key_Down, {}, {}, "ab\ncd", 5, 5 },
        { "word right", "foo bar", 0, 0, Qt::Key_Right, ctrl, {}, "foo bar", 3, 3 },
        { "home", "  ab", 3, 3, Qt::Key_Home, {}, {}, "  ab", 0, 0 },
        { "select all", "ab\ncd", 1, 1, Qt::Key_A, ctrl, {}, "ab\ncd", 0, 5 },
        { "typing replaces the selection", "abc", 0, 3, Qt::Key_X, {}, "x", "x", 1, 1 },
        { "an opener pairs", "", 0, 0, Qt::Key_ParenLeft, shift, "(", "()", 1, 1 },
        { "a closer steps over", "()", 1, 1, Qt::Key_ParenRight, shift, ")", "()", 2, 2 },
        { "a quote after a letter stays single", "a", 1, 1, Qt::Key_Apostrophe, {}, "'", "a'", 2, 2 },
        { "an opener wraps a selection", "word", 0, 4, Qt::Key_ParenLeft, shift, "(", "(word)", 1, 5 },
        { "backspace deletes an empty pair", "()", 1, 1, Qt::Key_Backspace, {}, {}, "", 0, 0 },
        { "backspace deletes a surrogate pair", "a\U0001F600", 3, 3, Qt::Key_Backspace, {}, {}, "a", 1, 1 },
        { "delete forward keeps the caret", "abc", 1, 1, Qt::Key_Delete, {}, {}, "ac", 1, 1 },
        { "return inside braces splits them", "    {}", 5, 5, Qt::Key_Return, {}, "\r", "    {\n        \n    }", 14, 14 },
        { "return after a colon indents", "if x:", 5, 5, Qt::Key_Return, {}, "\r", "if x:\n    ", 10, 10 },
        { "tab inserts the indent unit", "ab", 1, 1, Qt::Key_Tab, {}, "\t", "a    b", 5, 5 },
        { "shift tab on an unindented line", "ab", 0, 2, Qt::Key_Backtab, shift, {}, "ab", 0, 0 },
        { "ctrl shift return opens a line above", "    ab", 5, 5, Qt::Key_Return, ctrl | shift, {}, "\n    ab", 0, 0 },
        { "alt down moves the line down", "a\nb\n", 0, 0, Qt::Key_Down, alt, {}, "b\na\n", 2, 2 },
        { "alt shift down duplicates", "a\nb", 0, 0, Qt::Key_Down, alt | shift, {}, "a\na\nb", 2, 2 },
        { "ctrl shift k on the last line", "a\nb", 2, 2, Qt::Key_K, ctrl | shift, {}, "a", 0, 0 },
        { "ctrl slash comments", "x\n  y", 0, 4, Qt::Key_Slash, ctrl, "/", "// x\n//   y", 3, 10 },
        // A CR LF pair is one break: never a caret between its units, deleted whole.
        { "right steps over a CR LF", "ab\r\ncd", 2, 2, Qt::Key_Right, {}, {}, "ab\r\ncd", 4, 4 },
        { "left steps back over a CR LF", "ab\r\ncd", 4, 4, Qt::Key_Left, {}, {}, "ab\r\ncd", 2, 2 },
        { "shift right selects a CR LF whole", "ab\r\ncd", 2, 2, Qt::Key_Right, shift, {}, "ab\r\ncd", 2, 4 },
        { "backspace joins CR LF lines", "ab\r\ncd\r\n", 4, 4, Qt::Key_Backspace, {}, {}, "abcd\r\n", 2, 2 },
        { "delete joins CR LF lines", "ab\r\ncd", 2, 2, Qt::Key_Delete, {}, {}, "abcd", 2, 2 },
        { "a lone CR is one unit", "ab\rcd", 2, 2, Qt::Key_Right, {}, {}, "ab\rcd", 3, 3 },
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so neither text, selection nor recorded edits carry over
        // from the case before.
        ViewFixture f(c.text);
        // Set by hand because no coordinator is attached here to supply it; the comment case
        // depends on it.
        f.view.lineCommentToken = QStringLiteral("//");
        f.view.setSelection(c.anchor, c.head, false);
        f.key(c.key, c.mods, c.typed);
        // EXPECT rather than ASSERT, so one run reports all failing cases, each by its name.
        EXPECT_EQ(f.document->text(), c.expectedText) << c.name;
        EXPECT_EQ(f.view.selectionModel().anchor, c.expectedAnchor) << c.name;
        EXPECT_EQ(f.view.selectionModel().head, c.expectedHead) << c.name;
        // Every change of the text is reported once, as offsets of the text before it.
        EXPECT_EQ(f.edits.isEmpty(), c.text == c.expectedText) << c.name;
    }
}

// Sends the view the main ways of changing text while it is read-only, then checks that movement
// and the definition request still work.
TEST(EditorTextViewTests, readOnlyViewMovesButNeverEdits)
{
    ViewFixture f(QStringLiteral("abc"));
    f.view.setEditable(false);
    // Left empty until the callback runs, which tells "not called" apart from a request at offset
    // 0.
    std::optional<qint64> definition;
    f.view.onDefinitionRequest = [&](qint64 at) { definition = at; };
    f.caret(1);
    for (const auto& [key, text] : QList<std::pair<int, QString>> { { Qt::Key_X, "x" }, { Qt::Key_Backspace, {} }, { Qt::Key_Return, "\r" } })
        f.key(key, {}, text);
    f.key(Qt::Key_Return, Qt::ControlModifier);
    // Committed input method text arrives in its own event type and not as a key press, so the
    // read-only rule has to hold on this path too.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("z"));
    QCoreApplication::sendEvent(&f.view, &commit);
    // The order matters: Right moves the caret from 1 to 2, and F12 then has to report 2. The
    // other way round it would report 1.
    f.key(Qt::Key_Right);
    f.key(Qt::Key_F12);
    EXPECT_EQ(f.document->text(), QStringLiteral("abc"));
    EXPECT_TRUE(f.edits.isEmpty());
    EXPECT_EQ(f.view.selectionModel().head, 2);
    EXPECT_EQ(definition, 2);
}

// Composition is drawn at the caret and stays out of the document; only the commit edits, once.
TEST(EditorTextViewTests, inputMethodCompositionEditsOnlyOnCommit)
{
    ViewFixture f(QStringLiteral("ab"));
    f.caret(1);
    // Each event replaces the composition before it, so there is one preedit item after every
    // step, not a growing list.
    for (const QString& preedit : { QStringLiteral("n"), QStringLiteral("ni"), QStringLiteral("你") }) {
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(&f.view, &event);
        EXPECT_EQ(f.document->text(), QStringLiteral("ab"));
        // ASSERT, because first() on the next line needs a list that is not empty.
        ASSERT_EQ(f.view.displayList().of(EditorDisplayItem::Layer::preedit).size(), 1);
        EXPECT_EQ(f.view.displayList().of(EditorDisplayItem::Layer::preedit).first().label, preedit);
    }
    EXPECT_TRUE(f.edits.isEmpty());
    // An empty preedit string together with a commit string ends the composition and inserts the
    // text in one event.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("你好"));
    QCoreApplication::sendEvent(&f.view, &commit);
    EXPECT_EQ(f.document->text(), QStringLiteral("a你好b"));
    ASSERT_EQ(f.edits.size(), 1);
    // An empty range at the caret: the composed steps were not in the document, so the commit has
    // nothing to replace.
    EXPECT_EQ(f.edits[0].range, (Utf16Range { 1, 0 }));
    EXPECT_EQ(f.edits[0].change.insertedText, QStringLiteral("你好"));
    EXPECT_TRUE(f.view.displayList().of(EditorDisplayItem::Layer::preedit).isEmpty());
    // A cancelled composition leaves nothing behind.
    QInputMethodEvent start(QStringLiteral("x"), {});
    QCoreApplication::sendEvent(&f.view, &start);
    // Neither preedit nor commit text: this is how an input method drops a composition.
    QInputMethodEvent cancel(QString(), {});
    QCoreApplication::sendEvent(&f.view, &cancel);
    EXPECT_EQ(f.document->text(), QStringLiteral("a你好b"));
    EXPECT_EQ(f.edits.size(), 1);
}

// The display list covers the rows in sight: selection and find rectangles too, so a select-all
// of a long file stays a screenful; unchanged rows keep their glyph runs while scrolling.
TEST(EditorTextViewTests, displayListCoversOnlyTheRowsInSight)
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("line %1 with some words\n").arg(i);
    ViewFixture f(text, { 600, 360 });
    f.view.setFindMatches({ EditorRange(EditorPosition(1, 1), EditorPosition(1, 5)), EditorRange(EditorPosition(4000, 1), EditorPosition(4000, 5)) }, 0);
    f.view.setSelection(0, f.document->length(), false);
    const auto rows = f.view.linesLayout().visibleRange(QRectF(0, 0, 600, 360));
    // Both ends of the visible range are included, so rows 0 to 17 would count as 18.
    const qsizetype inSight = rows->second - rows->first + 1;
    using Layer = EditorDisplayItem::Layer;
    EXPECT_EQ(f.view.displayList().of(Layer::text).size(), inSight);
    EXPECT_EQ(f.view.displayList().of(Layer::selection).size(), inSight);
    EXPECT_EQ(f.view.displayList().of(Layer::findHighlight).size(), 1);
    // Back-to-front order: find, selection, rows.
    const auto& items = f.view.displayList().items;
    // Gives the index of a layer's first item, or the size of the list if the layer is absent. The
    // counts checked above make sure that all three layers are there, so the comparisons really
    // compare positions.
    const auto firstOf = [&](Layer layer) { return std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.layer == layer; }) - items.begin(); };
    EXPECT_LT(firstOf(Layer::findHighlight), firstOf(Layer::selection));
    EXPECT_LT(firstOf(Layer::selection), firstOf(Layer::text));

    // A running total of rows built so far. The checks below use differences from this value,
    // since the number built for the first screen depends on the font.
    const qint64 built = f.view.renderedLineCount();
    f.view.scrollTo(QPointF(0, f.view.linesLayout().lineHeight));
    // Scrolling by exactly one line height brings one new row in at the bottom; the others are
    // reused.
    EXPECT_EQ(f.view.renderedLineCount(), built + 1);
    // Nothing has changed since the scroll, so a refresh must not build a row.
    f.view.updateVisibleLines();
    EXPECT_EQ(f.view.renderedLineCount(), built + 1);
    // An edit rebuilds the edited row only; a new line, the edited row and the new one; joining two
    // lines, the joined row and the one that comes into sight at the bottom: the rows that move keep
    // their glyph runs.
    f.caret(2);
    f.key(Qt::Key_Z, {}, QStringLiteral("z"));
    EXPECT_EQ(f.view.renderedLineCount(), built + 2);
    f.caret(f.document->offset(5, 3));
    f.key(Qt::Key_Return, {}, QStringLiteral("\r"));
    EXPECT_EQ(f.view.renderedLineCount(), built + 4);
    f.key(Qt::Key_Backspace);
    // The tally since the first screen: 1 for the scroll, 1 for the typed letter, 2 for the return
    // and 2 for the join, which makes 6.
    EXPECT_EQ(f.view.renderedLineCount(), built + 6);
}

// The view paints only what changed and moves drawn pixels when it scrolls; after each step what
// the window shows must equal the view painted whole.
TEST(EditorTextViewTests, paintingOnlyWhatChangedShowsWhatAWholePaintShows)
{
    QString text;
    QList<EditorSyntaxToken> tokens;
    // Lines differ in length and in their numbers, so a row drawn in the wrong place shows up in
    // the pixel comparison. With i = 8 the line is "word8 = other(x) + 104;".
    for (int i = 1; i <= 120; ++i) {
        text += QStringLiteral("word%1 = other(%2) + %3;\n").arg(i).arg(QString(i % 7, u'x')).arg(i * 13);
        // The end column is exclusive: columns 1 to 5 cover the four letters of "word".
        tokens.append(EditorSyntaxToken::make(EditorRange(EditorPosition(i, 1), EditorPosition(i, 5)), EditorSyntaxTokenKind::keyword, QStringLiteral("word")));
    }
    ViewFixture f(text, { 420, 300 });
    f.view.applyTokens(tokens);
    // Looks the offset up when a step runs, not when the table is built, because earlier steps
    // have already changed the text.
    const auto at = [&](qint64 line, qint64 column) { return f.document->offset(line, column); };
    const auto keys = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& typed = {}) { f.key(key, mods, typed); };
    // The steps build on one another: each starts from the text, selection and scroll position
    // left by the one before. "delete the selected lines" needs the selection made by "select
    // down", so moving or removing a step changes what the later ones test.
    const std::vector<std::pair<const char*, std::function<void()>>> steps {
        { "type on a line", [&] { f.caret(at(3, 4)); keys(Qt::Key_A, {}, QStringLiteral("a")); } },
        { "return mid-line", [&] { f.caret(at(5, 6)); keys(Qt::Key_Return, {}, QStringLiteral("\r")); } },
        { "return at a line's end", [&] { f.caret(at(2, 1) - 1); keys(Qt::Key_Return, {}, QStringLiteral("\r")); } },
        { "backspace joins lines", [&] { f.caret(at(9, 1)); keys(Qt::Key_Backspace); } },
        { "select down", [&] { f.caret(at(4, 3)); for (int i = 0; i < 5; ++i) keys(Qt::Key_Down, Qt::ShiftModifier); } },
        { "delete the selected lines", [&] { keys(Qt::Key_Delete); } },
        { "paste lines", [&] { QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo\nthree\n")); f.caret(at(6, 1)); keys(Qt::Key_V, Qt::ControlModifier); } },
        { "scroll part of a row", [&] { f.view.scrollTo(QPointF(0, 7)); } },
        { "scroll rows", [&] { f.view.scrollTo(QPointF(0, 7 + 5 * f.view.linesLayout().lineHeight)); } },
        { "return at the bottom scrolls", [&] { f.caret(at(f.view.linesLayout().row(f.view.scrollOffset().y() + 290) + 1, 3)); keys(Qt::Key_Return, {}, QStringLiteral("\r")); keys(Qt::Key_Return, {}, QStringLiteral("\r")); } },
        { "undo-like replacement of many lines", [&] { f.view.setSelection(at(20, 1), at(40, 1), false); keys(Qt::Key_X, {}, QStringLiteral("x")); } },
        { "find matches", [&] { f.view.setFindMatches({ EditorRange(EditorPosition(22, 1), EditorPosition(22, 4)) }, 0); } },
        { "scroll back to the top", [&] { f.view.scrollTo(QPointF(0, 0)); } },
    };
    for (const auto& [name, step] : steps) {
        step();
        // Repaints are queued as events; without delivering them the grab below would still show
        // the state before the step.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        // The window grab covers the whole view, frame and scroll bars included, so the viewport's
        // part has to be cut out of it.
        const QRect area(f.view.viewport()->mapTo(&f.view, QPoint(0, 0)), f.view.viewport()->size());
        // Reads the pixels on screen, which are the sum of the partial paints and moved areas so
        // far.
        const QImage shown = f.view.screen()->grabWindow(f.view.winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
        // Renders the viewport afresh, which gives the reference. Both images are converted to one
        // format, so that equality depends on the colours and not on how they are stored.
        const QImage whole = f.view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), whole.size()) << name;
        EXPECT_TRUE(shown == whole) << name;
    }
}

TEST(EditorTextViewTests, selectionsSetThePrimarySelection)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Primary selection is mainly an X11 feature. Where the clipboard lacks it there is nothing to
    // read back, so the test is skipped rather than failed.
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "this platform has no primary selection";
    ViewFixture f(QStringLiteral("hello world"));
    f.view.setSelection(6, 11, false);
    EXPECT_EQ(clipboard->text(QClipboard::Selection), QStringLiteral("world"));
}

// Two presses at one place make a double click, which selects the word; a click elsewhere (the
// view losing the keyboard) between them makes the second a single click again.
TEST(EditorTextViewTests, aClickElsewhereBetweenTwoPressesIsNoDoubleClick)
{
    // The flag is also the expected result: the selection is empty exactly when there was a click
    // elsewhere.
    for (const bool clickElsewhere : { false, true }) {
        ViewFixture f(QStringLiteral("hello world"));
        // Keyboard focus moves between widgets only in an active window, and the line edit below
        // has to receive it.
        f.view.activateWindow();
        // A child of the view but a local object too. Being declared after the fixture it is
        // destroyed first and leaves its parent; in the other order the view would delete an
        // object that lives on the stack.
        QLineEdit elsewhere(&f.view);
        elsewhere.show();
        // caretRect is in content coordinates, so the scroll offset is taken off to get a viewport
        // point. Offset 8 lies inside "world" (6 to 11), so a double click there has a word to
        // select.
        const QPoint at = (f.view.caretRect(8).center() - f.view.scrollOffset()).toPoint();
        const auto press = [&] {
            // Sent as plain presses, not with QTest::mouseDClick, because recognising the pair is
            // what is being tested.
            QTest::mousePress(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        };
        press();
        if (clickElsewhere) {
            elsewhere.setFocus(Qt::MouseFocusReason);
            // Focus can arrive some events later, so the second press waits for it.
            ASSERT_TRUE(Testing::processEventsUntil([&] { return elsewhere.hasFocus(); }));
        }
        press();
        // The double click selects the word; after the click elsewhere it is a single click.
        EXPECT_EQ(f.view.selectionModel().isEmpty(), clickElsewhere) << f.view.selectionModel().lower() << "-" << f.view.selectionModel().upper();
    }
}

namespace {

// Random edits, undo and redo through the view, against a coordinator, must end in equal texts.
void fuzzThroughSurface(EditorCoordinator& coordinator, quint32 seed)
{
    EditorCoordinatorSurface surface(&coordinator);
    surface.resize(500, 300);
    surface.show();
    EditorTextView* view = surface.textView();
    // A fixed seed repeats the same sequence, so the seed and step in a failure message are enough
    // to reproduce it.
    QRandomGenerator random(seed);
    // Picked for their different paths: a line break, an opener that gets paired, a closer,
    // indentation, and a character of two UTF-16 units.
    const QList<QString> inserts { "a", "\n", "(", "é", "\U0001F600", "  ", "}" };
    for (int step = 0; step < 300; ++step) {
        const qint64 length = view->document()->length();
        // Of the ten values 0-4 insert, 5-6 delete, 7-8 undo and 9 redoes, so the text tends to
        // grow while the history is used in both directions.
        const int action = int(random.bounded(10));
        if (action < 5) {
            // bounded() excludes its upper limit, so length + 1 is needed to reach the end of the
            // text, and it keeps the call valid when the text is empty.
            const qint64 a = random.bounded(int(length + 1));
            // Selects 0 to 2 units, cut off at the end: with length 5 and a = 4 the selection is
            // at most 4 to 5.
            view->setSelection(a, std::min<qint64>(length, a + random.bounded(3)), false);
            view->insertTypedText(inserts[random.bounded(int(inserts.size()))]);
        } else if (action < 7) {
            // The two ends are drawn independently, so the head may lie before the anchor and
            // deletion meets backward selections too.
            view->setSelection(random.bounded(int(length + 1)), random.bounded(int(length + 1)), false);
            view->deleteBackward();
        } else if (action < 9) {
            // May run with nothing to undo, for example on the first step; both sides must still
            // agree afterwards.
            coordinator.undo();
        } else {
            coordinator.redo();
        }
        // Brings the two sides together now instead of on a later event, so that each step is
        // compared on its own.
        surface.synchronize();
        // ASSERT leaves this helper at the first difference, since later steps would just repeat
        // it. The caller's loop still goes on to its next seed.
        ASSERT_EQ(view->document()->text(), coordinator.text()) << "seed " << seed << " step " << step;
    }
}

} // namespace

TEST(EditorTextViewTests, randomEditsUndoAndRedoKeepViewAndCoordinatorEqual)
{
    for (quint32 seed : { 1u, 2u, 3u }) {
        EditorCoordinator coordinator(QStringLiteral("fn main() {\n}\n"), EditorDocumentDescriptor::file(QStringLiteral("/tmp/m.c")), EditorThemeMode::dark, true);
        qint64 tick = 0;
        // Each reading is one second after the last, so the result does not depend on how fast the
        // test runs.
        coordinator.setClock([&] { return QDateTime::fromSecsSinceEpoch(1000000 + tick++, Qt::UTC); });
        fuzzThroughSurface(coordinator, seed);
    }
}

TEST(EditorTextViewTests, randomEditsUndoAndRedoInAMultiFileBuffer)
{
    for (quint32 seed : { 4u, 5u }) {
        EditorCoordinator coordinator(QString(), EditorDocumentDescriptor::file(QStringLiteral("/tmp/all")), EditorThemeMode::dark, true);
        // The middle text has no final line break while its neighbours do, so random edits also
        // meet a file border without one.
        coordinator.setMultibufferTextStore(std::make_shared<MultibufferTextStore>(
            QList<std::pair<QString, QString>> { { "a", "one\ntwo\n" }, { "b", "three" }, { "c", "four\n" } }));
        qint64 tick = 0;
        coordinator.setClock([&] { return QDateTime::fromSecsSinceEpoch(1000000 + tick++, Qt::UTC); });
        fuzzThroughSurface(coordinator, seed);
    }
}

TEST(EditorTextViewTests, surfaceTypingReachesTheCoordinatorWithoutEcho)
{
    EditorCoordinator coordinator(QStringLiteral("a\n"), EditorDocumentDescriptor::file(QStringLiteral("/tmp/x.py")), EditorThemeMode::dark, true);
    EditorCoordinatorSurface surface(&coordinator);
    surface.resize(400, 200);
    surface.show();
    EditorTextView* view = surface.textView();
    // Holds on to the document, so the comparison below is between two live objects and not with a
    // reused address.
    const auto document = view->document();
    view->setSelection(2, 2, false);
    view->insertTypedText(QStringLiteral("b"));
    Testing::drainPostedEvents();
    EXPECT_EQ(coordinator.text(), QStringLiteral("a\nb"));
    EXPECT_EQ(view->document(), document); // not replaced by an echo
    // Not set by the test: it comes with the coordinator, whose document is a .py file.
    EXPECT_EQ(view->lineCommentToken, QStringLiteral("#"));
    coordinator.undo();
    Testing::drainPostedEvents();
    EXPECT_EQ(view->document()->text(), QStringLiteral("a\n"));
    // Undo restores the caret as well as the text: back to 2, where it was before the "b".
    EXPECT_EQ(view->selectionModel().head, 2);
    // A second coordinator takes over the view; the first one no longer receives its edits.
    EditorCoordinator other(QStringLiteral("zz"), EditorDocumentDescriptor::file(QStringLiteral("/tmp/y.py")), EditorThemeMode::dark, true);
    surface.setCoordinator(&other);
    view->setSelection(0, 0, false);
    view->insertTypedText(QStringLiteral("q"));
    // Checked without draining events, so both the change of coordinator and the report of the
    // edit have to take effect at once.
    EXPECT_EQ(other.text(), QStringLiteral("qzz"));
    EXPECT_EQ(coordinator.text(), QStringLiteral("a\n"));
}

TEST(EditorTextViewTests, tokensArriveAfterTheDebounceAndColourRows)
{
    EditorCoordinator coordinator(QStringLiteral("const x = \"s\";\n"), EditorDocumentDescriptor::file(QStringLiteral("/tmp/t.js")), EditorThemeMode::dark, true);
    EditorCoordinatorSurface surface(&coordinator);
    surface.resize(400, 200);
    surface.show();
    // Tokens are produced asynchronously, so the test waits for the first ones with a limit rather
    // than reading them at once.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !surface.textView()->tokens().isEmpty(); }));
    bool hasString = false;
    for (const auto& token : surface.textView()->tokens())
        hasString = hasString || token.kind == EditorSyntaxTokenKind::string;
    EXPECT_TRUE(hasString);
}

// A file's editor is empty until its text is in: the placeholder is not tokenized (no worker,
// no grammar loaded while the file decodes), the text that comes is, and a text emptied again
// drops its tokens.
TEST(EditorTextViewTests, anEmptyTextIsNotTokenized)
{
    EditorCoordinator coordinator(QString(), EditorDocumentDescriptor::file(QStringLiteral("/tmp/t.js")), EditorThemeMode::dark, true);
    EditorCoordinatorSurface surface(&coordinator);
    surface.resize(400, 200);
    surface.show();
    Testing::drainPostedEvents();
    // Checked after the queue is drained, so a start that was merely posted would have shown by
    // now.
    EXPECT_FALSE(surface.tokenization().hasStarted());

    // The descriptor stays the same; the new text alone has to set tokenization going.
    coordinator.replaceDocument(TextBuffer(QStringLiteral("const x = \"s\";\n")), coordinator.document());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !surface.textView()->tokens().isEmpty(); }));
    EXPECT_TRUE(surface.tokenization().hasStarted());

    coordinator.replaceDocument(TextBuffer(), coordinator.document());
    // Waits for the old tokens to go; if they stayed, they would refer to lines that the empty
    // text no longer has.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return surface.textView()->tokens().isEmpty(); }));
    EXPECT_EQ(surface.textView()->document()->length(), 0);
}

TEST(EditorTextViewTests, accessibilityAnswersAndClamps)
{
    ViewFixture f(QStringLiteral("ab\ncde"));
    // Qt owns the returned interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&f.view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("ab\ncde"));
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 6);
    EXPECT_EQ(f.view.accessibleRangeForLine(1), (Utf16Range { 3, 3 }));
    EXPECT_EQ(f.view.accessibleRangeForLine(2), (Utf16Range { 0, 0 }));
    EXPECT_EQ(f.view.accessibleLineForIndex(4), 1);
    // An index past the end belongs to the last line.
    EXPECT_EQ(f.view.accessibleLineForIndex(99), 1);
    // The end is cut from 14 to the length, 6, which leaves "de". A start past the end, as in the
    // next call, gives an empty string.
    EXPECT_EQ(text->text(4, 14), QStringLiteral("de"));
    EXPECT_EQ(text->text(8, 10), QString());
    EXPECT_TRUE(f.view.accessibleSelectedText().isEmpty());
    // Qt tells a null string from an empty one; with no selection the answer must be the empty
    // one.
    EXPECT_FALSE(f.view.accessibleSelectedText().isNull());

    // Selected backward, with the head at 2. The accessible selection still has to come out as
    // start before end.
    f.view.setSelection(5, 2, false);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(2, 5));
    // The first argument is the index of the selection. The end is cut from 102 to 6, and below,
    // two negative offsets both become 0.
    text->setSelection(0, 2, 102);
    EXPECT_EQ(f.view.selectionModel(), (EditorSelectionModel { 2, 6 }));
    text->setSelection(0, -4, -2);
    EXPECT_EQ(f.view.selectionModel(), (EditorSelectionModel { 0, 0 }));

    // A selection left past a shorter document's end reads clamped.
    f.view.setSelection(4, 6, false);
    // The old selection, 4 to 6, lies wholly outside the two units of "xy", so reading it has to
    // yield nothing instead of going past the text.
    f.view.setDocument(std::make_shared<EditorTextDocument>(QStringLiteral("xy")));
    EXPECT_EQ(f.view.accessibleSelectedText(), QString());

    // Setting the value edits an editable view once, and never a read-only one.
    accessible->setText(QAccessible::Value, QStringLiteral("new text"));
    // Read from the view and not from the fixture, whose document is still the one replaced above.
    EXPECT_EQ(f.view.document()->text(), QStringLiteral("new text"));
    EXPECT_EQ(f.edits.size(), 1);
    // The caret ends up behind the new value, which is 8 units long.
    EXPECT_EQ(f.view.selectionModel().head, 8);
    f.view.setEditable(false);
    accessible->setText(QAccessible::Value, QStringLiteral("ignored"));
    EXPECT_EQ(f.view.document()->text(), QStringLiteral("new text"));
    EXPECT_EQ(f.edits.size(), 1);
}

// A selection revealed before the view is shown is revealed in the size it is shown at.
TEST(EditorTextViewTests, aRevealBeforeTheViewIsShownWaitsForItsSize)
{
    QString text;
    for (int i = 1; i <= 3000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    // Built without the fixture, which shows its view at once; here the selection has to come
    // first.
    auto document = std::make_shared<EditorTextDocument>(text);
    EditorTextView view(document, resolvedTheme(EditorThemeMode::dark, std::nullopt));
    const qint64 target = document->offset(2500, 1);
    // The last argument asks for the reveal, at a time when the view does not have its final size
    // yet.
    view.setSelection(target, target, true);
    view.resize(600, 400);
    view.show();
    QCoreApplication::processEvents();
    const QRectF caret = view.caretRect(target);
    // The scroll offset is the top left corner, so this rectangle is in the same content
    // coordinates as caretRect.
    const QRectF visible(view.scrollOffset(), QSizeF(view.viewport()->size()));
    EXPECT_TRUE(visible.contains(caret)) << caret.y() << " outside " << visible.top() << "..." << visible.bottom();
}

// The font is resolved on its own thread while the main thread makes a view with it: neither
// waits for ever, both see the same font, and later calls start no second job.
TEST(EditorTextViewTests, editorFontPreparedAlongsideTheFirstView)
{
    // Started before the view is made, so that the two can overlap in resolving the font.
    QFuture<void> prepared = EditorUI::prepareEditorFont();
    EditorTextView view(std::make_shared<EditorTextDocument>(QStringLiteral("let a = 1\n")), resolvedTheme(EditorThemeMode::dark, std::nullopt));
    prepared.waitForFinished();
    EXPECT_TRUE(prepared.isFinished());
    // The font is ready by now, so a further call has to return a future that is already finished.
    EXPECT_TRUE(EditorUI::prepareEditorFont().isFinished());
    const double advance = QFontMetricsF(EditorUI::editorFont()).horizontalAdvance(QLatin1Char('M'));
    EXPECT_GT(advance, 0);
    // The view's column width has to equal the advance measured here, which shows that it laid
    // itself out with the same font.
    EXPECT_DOUBLE_EQ(view.charWidth(), advance);
}
