// The find and go-to-line bars and the bottom bar inside the editor content, over a real
// coordinator: typing, stepping and closing, focus coming back to the text, refused entries, and
// the bottom bar's chips and problems toggle.
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorBottomBar.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorIconButton.h"
#include "EditorUI/Views/MarkdownViewStyleToggle.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EventLoopTestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;

namespace {

// A shown, active editor on a dark Python file. The content works through a pointer to the
// coordinator, so the coordinator is declared first: it is built before the content and destroyed
// after it.
struct Editor {
    explicit Editor(const QString& text, bool bottomBar = true)
        : coordinator(text, EditorDocumentDescriptor::file(QStringLiteral("/tmp/sample.py")), EditorThemeMode::dark, true),
          content(&coordinator, bottomBar)
    {
        content.resize(700, 400);
        content.show();
        // The focus checks read QApplication::focusWidget, which needs an active window in this
        // application to give a widget.
        QApplication::setActiveWindow(&content);
        content.activateWindow();
        Testing::drainPostedEvents();
    }
    EditorTextView* text() const { return content.surface()->textView(); }
    bool textHasFocus() const { return QApplication::focusWidget() == text(); }

    EditorCoordinator coordinator;
    BasicEditorContent content;
};

// Rows count from 1 and no newline follows the last, so the text has exactly count lines. Each row
// holds one alpha, which makes the number of matches equal to the number of lines.
QString lines(int count)
{
    QStringList list;
    for (int line = 1; line <= count; ++line)
        list.append(QStringLiteral("row %1 alpha").arg(line));
    return list.join(u'\n');
}

// The strongest contrast between two pixels of what a widget draws (WCAG ratio).
double widestContrast(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    // Turns a pixel into relative luminance, from 0 for black to 1 for white, after undoing the
    // sRGB curve for each channel.
    const auto luminance = [](QRgb pixel) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
    };
    // Both start at the opposite end, so the first pixel sets them. Black beside white gives 1.05
    // / 0.05 = 21; an empty image gives 0.05 / 1.05, which is under 1 and fails a minimum check.
    double darkest = 1;
    double lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double l = luminance(image.pixel(x, y));
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    }
    return (lightest + 0.05) / (darkest + 0.05);
}

// Runs from 0 for black to 1 for white. An image that could not be taken counts as 1, so a check
// for darkness fails on it and a division by zero pixels is avoided.
double meanLightness(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += QColor(image.pixel(x, y)).lightnessF();
    return image.isNull() ? 1 : sum / (image.width() * image.height());
}

} // namespace

// A dark editor under the application's light palette: the Markdown toggle's glyphs stand out
// from its dark capsule, and the text's scroll bar is dark too.
TEST(BasicEditorBarsTests, aDarkEditorDrawsItsMarkdownToggleAndScrollBarInItsOwnColours)
{
    // Under a dark application palette, dark drawing could come from that palette, and the test
    // would prove nothing about the editor's own theme.
    ASSERT_GT(QApplication::palette().color(QPalette::Window).lightnessF(), 0.5) << "the test needs a light application palette";
    // 300 rows cannot fit a height of 400, so the vertical scroll bar has to appear.
    EditorCoordinator coordinator(lines(300), EditorDocumentDescriptor::file(QStringLiteral("/tmp/README.md")), EditorThemeMode::dark, true);
    BasicEditorContent content(&coordinator, true);
    content.resize(700, 400);
    content.show();
    Testing::drainPostedEvents();
    MarkdownViewStyleToggle* toggle = content.markdownToggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_GE(widestContrast(*toggle), 4.5);

    QScrollBar* bar = content.surface()->textView()->verticalScrollBar();
    // The bar may need turns of the event loop before it shows; grabbing it earlier could measure
    // a widget that is not yet laid out.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return bar->isVisible(); }));
    EXPECT_LT(meanLightness(*bar), 0.35);
}

TEST(BasicEditorBarsTests, findBarEditsStepsAndClosesTheCoordinatorsFind)
{
    Editor editor(QStringLiteral("alpha beta alpha\nAlpha gamma\n\u00e1lpha"));
    EXPECT_EQ(editor.content.findBar(), nullptr);
    // Passing nullopt opens the bar with no query. The bar exists only while find is open, so its
    // pointer is fetched after this call and must not be used once find has closed.
    editor.coordinator.openFind(std::nullopt);
    BasicEditorFindBar* bar = editor.content.findBar();
    ASSERT_NE(bar, nullptr);
    // The bar sits 8 from the text's top and 14 from its right edge.
    const QRect text = editor.content.surface()->geometry();
    EXPECT_EQ(bar->geometry().top(), text.top() + 8);
    // QRect::right() is left + width - 1 for both rectangles, so that one-pixel offset cancels out
    // and the gap is a true 14.
    EXPECT_EQ(bar->geometry().right(), text.right() - 14);
    // The field takes the keyboard without a click; nothing to step through yet.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return QApplication::focusWidget() == bar->field(); }));
    EXPECT_TRUE(bar->counter()->isHidden());
    EXPECT_FALSE(bar->nextButton()->isEnabled());
    EXPECT_FALSE(bar->previousButton()->isEnabled());

    // Case and diacritics do not matter until the toggle says so.
    QTest::keyClicks(bar->field(), QStringLiteral("alpha"));
    EXPECT_EQ(editor.coordinator.findState()->query, QStringLiteral("alpha"));
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("1/4"));
    EXPECT_TRUE(bar->nextButton()->isEnabled());
    // Return and Ctrl+G step forward and Shift+Return steps back, so the counter goes 2, 3, 2. The
    // two clicks on the previous button then go to 1 and wrap round to 4.
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("2/4"));
    QTest::keyClick(bar->field(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("3/4"));
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("2/4"));
    bar->previousButton()->click();
    bar->previousButton()->click();
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("4/4"));
    // Clicking the step buttons must not take the keyboard from the field.
    EXPECT_EQ(QApplication::focusWidget(), bar->field());
    // The active match is selected in the text.
    EXPECT_EQ(editor.coordinator.selectionRange().start.line, 3);

    bar->caseToggle()->click();
    EXPECT_TRUE(editor.coordinator.findState()->isCaseSensitive);
    EXPECT_EQ(bar->counter()->text().section(u'/', 1), QStringLiteral("2"));
    QTest::keyClicks(bar->field(), QStringLiteral("zz"));
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("0"));
    EXPECT_FALSE(bar->nextButton()->isEnabled());

    // Escape closes the bar and the text has the keyboard again.
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(editor.coordinator.findState().has_value());
    // The find state is gone at once, while the return of focus may take turns of the event loop.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return editor.textHasFocus(); }));
    EXPECT_EQ(editor.content.findBar(), nullptr);

    // Opened again: a new bar with the keyboard in its field.
    editor.coordinator.openFind(std::nullopt);
    ASSERT_NE(editor.content.findBar(), nullptr);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return QApplication::focusWidget() == editor.content.findBar()->field(); }));
}

TEST(BasicEditorBarsTests, findHighlightsAndCounterFollowAnEditOfTheText)
{
    Editor editor(QStringLiteral("alpha beta\ngamma alpha"));
    editor.coordinator.openFind(QStringLiteral("alpha"));
    BasicEditorFindBar* bar = editor.content.findBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return editor.text()->findMatches().size() == 2; }));
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("1/2"));

    // Typed over the selected first match: one more match, and the later ones move right.
    editor.text()->setFocus();
    // The first match is still selected, so the typed text replaces it and "alpha beta" becomes
    // "alpha alpha beta". Columns count from 1, which puts the matches at 1:1, 1:7 and, on the
    // untouched line, 2:7.
    QTest::keyClicks(editor.text(), QStringLiteral("alpha alpha"));
    ASSERT_EQ(editor.coordinator.text(), QStringLiteral("alpha alpha beta\ngamma alpha"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return editor.text()->findMatches().size() == 3; }));
    const QList<EditorRange> shown = editor.text()->findMatches();
    EXPECT_EQ(shown[0].start, EditorPosition(1, 1));
    EXPECT_EQ(shown[1].start, EditorPosition(1, 7));
    EXPECT_EQ(shown[2].start, EditorPosition(2, 7));
    EXPECT_TRUE(bar->counter()->text().endsWith(QStringLiteral("/3"))) << bar->counter()->text().toStdString();
}

// In a large text the field shows each key at once; the counter says the count is on its way
// until the search lands, then gives it.
TEST(BasicEditorBarsTests, theCounterWaitsForTheSearchOfALargeText)
{
    // The shortest row, "row 1 alpha", takes 12 characters with its newline, so length / 12 + 1
    // rows are enough to pass the length up to which the search runs synchronously.
    const int rows = int(EditorCoordinator::synchronousFindLength / 12) + 1;
    Editor editor(lines(rows));
    editor.coordinator.openFind(std::nullopt);
    BasicEditorFindBar* bar = editor.content.findBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return bar->field()->hasFocus(); }));
    QTest::keyClicks(bar->field(), QStringLiteral("alpha"));
    EXPECT_EQ(bar->field()->text(), QStringLiteral("alpha"));
    // Read straight after the keys, with no wait between, so that the search has not yet landed.
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("\u2026"));
    // Each row adds one match, so the final total equals rows. The longer time limit allows for
    // the size of the text.
    EXPECT_TRUE(Testing::processEventsUntil([&] { return bar->counter()->text() == QStringLiteral("1/%1").arg(rows); }, 20000))
        << bar->counter()->text().toStdString();
}

TEST(BasicEditorBarsTests, goToLineBarMovesTheCaretOrKeepsARefusedEntry)
{
    Editor editor(lines(60));
    editor.coordinator.openGoToLine();
    BasicEditorGoToLineBar* bar = editor.content.goToLineBar();
    ASSERT_NE(bar, nullptr);
    // The placeholder shows how many lines the text has.
    EXPECT_EQ(bar->field()->placeholderText(), QStringLiteral("60"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return QApplication::focusWidget() == bar->field(); }));

    // Refused entries keep the bar, its text and the keyboard.
    for (const QString& entry : { QStringLiteral("abc"), QStringLiteral("  "), QStringLiteral("4 2") }) {
        bar->field()->setText(entry);
        QTest::keyClick(bar->field(), Qt::Key_Return);
        // Compares the pointer because the same bar has to survive a refusal, not a new one with
        // the same text. The lines after it go on using that pointer, so a failure must stop the
        // test.
        ASSERT_EQ(editor.content.goToLineBar(), bar) << entry.toStdString();
        EXPECT_EQ(bar->field()->text(), entry);
        EXPECT_EQ(QApplication::focusWidget(), bar->field());
    }

    bar->field()->setText(QStringLiteral(" 42 : 7 "));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_FALSE(editor.coordinator.isGoToLineOpen());
    EXPECT_EQ(editor.coordinator.selectionRange().start, EditorPosition(42, 7));
    // The bar's removal and the focus change may both need the event loop, so they are awaited
    // together. The old bar pointer must not be used after this.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return editor.content.goToLineBar() == nullptr && editor.textHasFocus(); }));

    // Escape closes without moving the caret; the find bar wins over go to line.
    editor.coordinator.openGoToLine();
    QTest::keyClick(editor.content.goToLineBar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(editor.coordinator.isGoToLineOpen());
    EXPECT_EQ(editor.coordinator.selectionRange().start, EditorPosition(42, 7));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return editor.textHasFocus(); }));
    editor.coordinator.openGoToLine();
    // Opening find while go to line is open swaps the bars at once, with no event processing
    // needed in between.
    editor.coordinator.openFind(std::nullopt);
    EXPECT_EQ(editor.content.goToLineBar(), nullptr);
    EXPECT_NE(editor.content.findBar(), nullptr);
}

TEST(BasicEditorBarsTests, bottomBarChips)
{
    struct Case {
        qint64 errors;
        qint64 warnings;
        const char* symbol;
        const char* text;
    };
    BasicEditorBottomBar bar;
    // One error is enough for the octagon. Without errors the triangle is used, even when there
    // are no warnings either.
    for (const Case& c : { Case { 0, 3, "exclamationmark.triangle.fill", "0 \u00b7 3" }, Case { 1, 0, "xmark.octagon.fill", "1 \u00b7 0" },
             Case { 0, 0, "exclamationmark.triangle.fill", "0 \u00b7 0" } }) {
        bar.setContent({ 1, EditorLanguageIdentifier::python, EditorCompletionSourceStatus::disabled(), c.errors, c.warnings, nullptr });
        EXPECT_EQ(bar.problemsChip()->symbolName(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(bar.problemsChip()->text(), QString::fromUtf8(c.text));
    }
    bar.setContent({ 1, EditorLanguageIdentifier::python, EditorCompletionSourceStatus::staticProvider(QString()), 2, 5, nullptr });
    EXPECT_EQ(bar.problemsChip()->toolTip(), QStringLiteral("2 error(s), 5 warning(s) \u2014 click to open Problems"));
    EXPECT_EQ(bar.lineCountChip()->text(), QStringLiteral("1 lines"));
    EXPECT_EQ(bar.languageChip()->text(), QStringLiteral("Python"));
    EXPECT_EQ(bar.completionChip()->text(), QStringLiteral("Static completions"));
    EXPECT_EQ(bar.completionChip()->toolTip(), QStringLiteral("Completions are provided by a static provider."));
    EXPECT_EQ(bar.completionChip()->symbolName(), QStringLiteral("sparkles"));
}

TEST(BasicEditorBarsTests, theBottomBarFollowsTheCoordinatorAndTogglesProblems)
{
    // The braces matter: Editor editor(QString()) would declare a function instead of an object.
    Editor editor { QString() };
    BasicEditorBottomBar* bar = editor.content.bottomBar();
    ASSERT_NE(bar, nullptr);
    // The bar is 24 high and sits at the bottom of the 400, so its top is at 376.
    EXPECT_EQ(bar->geometry(), QRect(0, 400 - 24, 700, 24));
    // An empty text counts as one line.
    EXPECT_EQ(bar->lineCountChip()->text(), QStringLiteral("1 lines"));
    editor.coordinator.setText(lines(3));
    EXPECT_EQ(bar->lineCountChip()->text(), QStringLiteral("3 lines"));
    editor.coordinator.setDiagnostics({ EditorDiagnostic { QStringLiteral("a"), 1, 1, 1, 2, EditorDiagnostic::Severity::error, QStringLiteral("x") },
        EditorDiagnostic { QStringLiteral("b"), 2, 1, 2, 2, EditorDiagnostic::Severity::hint, QStringLiteral("y") },
        EditorDiagnostic { QStringLiteral("c"), 3, 1, 3, 2, EditorDiagnostic::Severity::warning, QStringLiteral("z") } });
    // The hint counts as neither an error nor a warning, so three diagnostics give 1 and 1.
    EXPECT_EQ(bar->problemsChip()->text(), QStringLiteral("1 \u00b7 1"));
    QTest::mouseClick(bar->problemsChip(), Qt::LeftButton);
    EXPECT_TRUE(editor.coordinator.isDiagnosticsPanelOpen());
    EXPECT_EQ(editor.content.panelLayout().problems, 220);
    QTest::mouseClick(bar->problemsChip(), Qt::LeftButton);
    EXPECT_FALSE(editor.coordinator.isDiagnosticsPanelOpen());

    // Without the bottom bar its 24 points go to the text.
    Editor bare(QString(), false);
    EXPECT_EQ(bare.content.bottomBar(), nullptr);
    EXPECT_EQ(bare.content.editorArea()->height(), 400);
}

TEST(BasicEditorBarsTests, theEditorFollowsTheAppearanceOnlyForTheSystemTheme)
{
    EditorCoordinator coordinator(QStringLiteral("x"), EditorDocumentDescriptor::file(QStringLiteral("/tmp/a.py")), EditorThemeMode::system, true);
    coordinator.applyThemeSelection(QStringLiteral("system"), ColorScheme::light);
    ZirkoTextEditor editor(&coordinator, true);
    editor.colorSchemeChanged(ColorScheme::dark);
    // Kept as a copy of the colour, since the coordinator's theme is about to change.
    const QColor dark = coordinator.theme()->editorBackground();
    editor.colorSchemeChanged(ColorScheme::light);
    EXPECT_NE(coordinator.theme()->editorBackground(), dark);

    coordinator.applyThemeSelection(QStringLiteral("tokyoNight"), ColorScheme::light);
    const QColor named = coordinator.theme()->editorBackground();
    editor.colorSchemeChanged(ColorScheme::dark);
    // Light is sent last, so an editor that still followed the appearance would end on a light
    // background and not on the one of the theme chosen by name.
    editor.colorSchemeChanged(ColorScheme::light);
    EXPECT_EQ(coordinator.theme()->editorBackground(), named);
}
