// The compact editor over a real coordinator: its own edits come back as their echo while a
// same-shape change from elsewhere is shown; colouring of the lines around the viewport only, per
// 16-line bucket, with the last windows' tokens cached; keys, Ctrl+click and the two-item menu;
// folds hidden from text and gutter; a completion accepted by a click.
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorCompletionPopup.h"
#include "EditorUI/Views/BasicEditorEmbeddedCodeSurface.h"
#include "EditorUI/Views/BasicEditorGutterColumn.h"
#include "EditorUI/Views/BasicEditorSyntaxTokenCache.h"
#include "EditorUI/Views/BasicEditorTextSurface.h"

#include "EditorEngine/CompletionProvider.h"
#include "EditorEngine/Themes/EditorMetrics.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EventLoopTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;
using namespace Testing;

namespace {

QString numberedLines(int count, const QString& pattern)
{
    QStringList lines;
    for (int index = 1; index <= count; ++index)
        lines.append(pattern.arg(index));
    return lines.join(u'\n');
}

struct Shown {
    std::unique_ptr<EditorCoordinator> coordinator;
    std::unique_ptr<BasicEditorEmbeddedCodeSurface> surface;
    BasicEditorTextSurface* text() const { return surface->textSurface(); }
};

Shown showSurface(const QString& text, const QString& path, bool editable = true, QSize size = QSize(500, 200))
{
    Shown shown;
    shown.coordinator = std::make_unique<EditorCoordinator>(text, EditorDocumentDescriptor::file(path), EditorThemeMode::dark, editable);
    shown.surface = std::make_unique<BasicEditorEmbeddedCodeSurface>(shown.coordinator.get(), shown.coordinator->theme());
    shown.surface->resize(size);
    shown.surface->show();
    drainPostedEvents();
    return shown;
}

void key(QWidget* widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(widget, &press);
}

class ProposalProvider final : public CompletionProvider {
public:
    QList<CompletionItem> items;
    QFuture<QList<CompletionItem>> completions(const CompletionRequest&, const TextBuffer&) override { return QtFuture::makeReadyFuture(items); }
    QFuture<CompletionItem> resolve(const CompletionItem& item) override { return QtFuture::makeReadyFuture(item); }
};

} // namespace

TEST(BasicEditorTextSurfaceTests, ownEditsAreEchoesAndASameShapeChangeFromElsewhereIsShown)
{
    Shown shown = showSurface(QStringLiteral("let a = 1\nlet b = 2\n"), QStringLiteral("/w/a.ts"));
    BasicEditorTextSurface* text = shown.text();
    ASSERT_EQ(text->toPlainText(), shown.coordinator->text());
    const qint64 restyles = text->restyleCount();

    // Typing: the coordinator takes the edit; its revision does not replace the view's text or
    // move the caret, and nothing restyles.
    text->setTextCursor([&] { QTextCursor c(text->document()); c.setPosition(4); return c; }());
    key(text, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    EXPECT_EQ(shown.coordinator->text(), QStringLiteral("let za = 1\nlet b = 2\n"));
    drainPostedEvents();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("let za = 1\nlet b = 2\n"));
    EXPECT_EQ(text->textCursor().position(), 5);
    EXPECT_EQ(text->restyleCount(), restyles);

    // A keystroke, then before the view's update a change from elsewhere of the same length and
    // line count: it is shown, and the next keystroke does not write the stale text back.
    key(text, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    shown.coordinator->setText(QStringLiteral("var zya = 1\nvar b = 2\n"));
    drainPostedEvents();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("var zya = 1\nvar b = 2\n"));
    EXPECT_GT(text->restyleCount(), restyles);
    key(text, Qt::Key_End);
    key(text, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    drainPostedEvents();
    EXPECT_TRUE(shown.coordinator->text().startsWith(QStringLiteral("var zya = 1")));
    EXPECT_EQ(text->toPlainText(), shown.coordinator->text());

    // A shorter text from elsewhere leaves the selection clamped to it; undo is the coordinator's.
    text->selectAll();
    shown.coordinator->setText(QStringLiteral("x"));
    drainPostedEvents();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("x"));
    EXPECT_LE(text->textCursor().selectionEnd(), 1);
    EXPECT_FALSE(text->document()->isUndoAvailable());
    key(text, Qt::Key_Z, Qt::ControlModifier);
    drainPostedEvents();
    EXPECT_EQ(text->toPlainText(), shown.coordinator->text());
    EXPECT_NE(shown.coordinator->text(), QStringLiteral("x"));
}

TEST(BasicEditorTextSurfaceTests, coloursTheWindowAroundTheViewportPerBucketWithCachedTokens)
{
    Shown shown = showSurface(numberedLines(400, QStringLiteral("const value%1 = \"text\"; // note")), QStringLiteral("/w/big.ts"));
    BasicEditorTextSurface* text = shown.text();
    processEventsUntil([&] { return text->refreshCount() > 0; });
    const auto [first, last] = text->visibleLineWindow();
    EXPECT_EQ(first, 1);
    const qint64 visible = qint64(std::ceil(text->viewport()->height() / EditorMetrics::lineHeight()));
    EXPECT_EQ(last, 1 + visible + BasicEditorTextSurface::syntaxContextLines);
    EXPECT_FALSE(text->lineColors(3).isEmpty());
    EXPECT_TRUE(text->lineColors(last + 40).isEmpty());
    // Colouring is layout formats: the document itself, and so any undo, never changes.
    EXPECT_FALSE(text->document()->isUndoAvailable());
    EXPECT_EQ(shown.coordinator->text(), text->toPlainText());

    // The first scroll report sets the bucket; within it nothing is recoloured, and many scrolls
    // into another bucket give one refresh.
    text->verticalScrollBar()->setValue(1);
    drainPostedEvents();
    const qint64 refreshes = text->refreshCount();
    text->verticalScrollBar()->setValue(3);
    drainPostedEvents();
    EXPECT_EQ(text->refreshCount(), refreshes);
    for (int line = 100; line < 110; ++line)
        text->verticalScrollBar()->setValue(line);
    drainPostedEvents();
    EXPECT_EQ(text->refreshCount(), refreshes + 1);
    EXPECT_FALSE(text->lineColors(105).isEmpty());
    const qsizetype cached = text->tokenCache().count();
    // Back to the first window at the same revision: its tokens come from the cache.
    text->verticalScrollBar()->setValue(1);
    drainPostedEvents();
    EXPECT_EQ(text->refreshCount(), refreshes + 2);
    EXPECT_EQ(text->tokenCache().count(), cached);

    // Plain text is never tokenized.
    Shown plain = showSurface(numberedLines(50, QStringLiteral("word %1")), QStringLiteral("/w/notes.txt"));
    drainPostedEvents();
    EXPECT_EQ(plain.text()->refreshCount(), 0);
    EXPECT_TRUE(plain.text()->lineColors(1).isEmpty());
}

TEST(BasicEditorTextSurfaceTests, theTokenCacheEvictsTheLeastRecentlyUsedWindow)
{
    BasicEditorSyntaxTokenCache cache;
    const auto keyOf = [](qint64 first) { return BasicEditorSyntaxTokenCacheKey { QStringLiteral("typescript"), 1, first, first + 30, 900, 40 }; };
    for (qint64 index = 0; index < 24; ++index)
        cache.store(keyOf(index), {});
    ASSERT_TRUE(cache.tokens(keyOf(0)).has_value());
    cache.store(keyOf(24), {});
    EXPECT_EQ(cache.count(), 24);
    EXPECT_TRUE(cache.contains(keyOf(0)));
    EXPECT_FALSE(cache.contains(keyOf(1)));
    // Another revision or buffer shape is another key.
    EXPECT_FALSE(cache.tokens({ QStringLiteral("typescript"), 2, 0, 30, 900, 40 }).has_value());
    cache.removeAll();
    EXPECT_EQ(cache.count(), 0);
}

TEST(BasicEditorTextSurfaceTests, keysClickAndMenuBecomeRequests)
{
    BasicEditorTextSurface text;
    text.resize(400, 200);
    EditorCoordinator coordinator(QStringLiteral("alpha beta\ngamma"), EditorDocumentDescriptor::file(QStringLiteral("/w/k.swift")), EditorThemeMode::dark, true);
    BasicEditorTextSurface::Inputs inputs;
    inputs.coordinator = &coordinator;
    inputs.buffer = coordinator.buffer();
    inputs.theme = coordinator.theme();
    inputs.contentRevision = coordinator.contentRevision();
    text.show();
    text.update(inputs);
    QStringList calls;
    text.onDefinitionRequest = [&](qint64 at) { calls.append(QStringLiteral("definition %1").arg(at)); };
    text.onReferencesRequest = [&](qint64 at) { calls.append(QStringLiteral("references %1").arg(at)); };
    text.onCompletionRequest = [&](qint64 at) { calls.append(QStringLiteral("completion %1").arg(at)); };
    text.setTextCursor([&] { QTextCursor c(text.document()); c.setPosition(6); return c; }());
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* call;
    } cases[] {
        { Qt::Key_F12, Qt::NoModifier, "definition 6" },
        { Qt::Key_F12, Qt::ShiftModifier, "references 6" },
        { Qt::Key_B, Qt::ControlModifier, "definition 6" },
        { Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, "definition 6" },
        { Qt::Key_T, Qt::ControlModifier, "references 6" },
        { Qt::Key_Space, Qt::ControlModifier, "completion 6" },
    };
    for (const auto& c : cases) {
        calls.clear();
        key(&text, c.key, c.modifiers);
        EXPECT_EQ(calls, QStringList { QString::fromLatin1(c.call) }) << c.call;
    }
    EXPECT_EQ(text.toPlainText(), QStringLiteral("alpha beta\ngamma"));

    // Ctrl+click over text asks for the definition there; left of the text's inset it is a click.
    calls.clear();
    const QRect gammaRect = text.cursorRect([&] { QTextCursor c(text.document()); c.setPosition(13); return c; }());
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(gammaRect.center()), text.viewport()->mapToGlobal(gammaRect.center()), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(text.viewport(), &click);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0] == u"definition 13" || calls[0] == u"definition 12") << calls[0].toStdString();
    EXPECT_FALSE(text.characterAt(QPoint(3, 5)).has_value());

    // The menu holds exactly its two items over text, and nothing outside it.
    std::unique_ptr<QMenu> menu(text.contextMenuAt(gammaRect.center()));
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList { QStringLiteral("Go to Definition"), QStringLiteral("Find References") }));
    calls.clear();
    menu->actions()[1]->trigger();
    EXPECT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].startsWith(u"references"));
    EXPECT_TRUE(std::unique_ptr<QMenu>(text.contextMenuAt(QPoint(2, 2)))->actions().isEmpty());

    // An input method's commit is an edit like typing.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(&text, &commit);
    EXPECT_TRUE(coordinator.text().contains(QStringLiteral("é")));
}

TEST(BasicEditorTextSurfaceTests, returnBecomesTheSmartNewlineAndFoldsHideTextAndGutterRows)
{
    Shown shown = showSurface(QStringLiteral("function f() {\n  a();\n  b();\n}\nrest"), QStringLiteral("/w/f.ts"));
    BasicEditorTextSurface* text = shown.text();
    text->setTextCursor([&] { QTextCursor c(text->document()); c.setPosition(21); return c; }()); // after "a();"
    key(text, Qt::Key_Return);
    drainPostedEvents();
    // The indentation policy keeps the line's indent.
    EXPECT_EQ(shown.coordinator->text(), QStringLiteral("function f() {\n  a();\n  \n  b();\n}\nrest"));
    EXPECT_EQ(text->toPlainText(), shown.coordinator->text());
    EXPECT_EQ(text->textCursor().position(), 24);

    shown.coordinator->setExternalFoldingRanges({ FoldingRange { 1, 5, FoldingRange::Kind::braces } }, false);
    drainPostedEvents();
    const qint64 builds = shown.surface->snapshotCache().buildCount();
    shown.surface->gutter()->onToggleFold(1);
    drainPostedEvents();
    EXPECT_GT(shown.surface->snapshotCache().buildCount(), builds);
    EXPECT_TRUE(text->document()->findBlockByNumber(0).isVisible());
    for (int block = 1; block <= 4; ++block)
        EXPECT_FALSE(text->document()->findBlockByNumber(block).isVisible()) << block;
    EXPECT_TRUE(text->document()->findBlockByNumber(5).isVisible());
    QList<qint64> rows;
    for (qsizetype index = 0; index < shown.surface->gutter()->rowCount(); ++index)
        rows.append(shown.surface->gutter()->row(index).line);
    EXPECT_EQ(rows, (QList<qint64> { 1, 6 }));
    shown.surface->gutter()->onToggleFold(1);
    drainPostedEvents();
    EXPECT_TRUE(text->document()->findBlockByNumber(2).isVisible());
}

TEST(BasicEditorTextSurfaceTests, aCompletionClickedInThePopupIsAppliedAtTheCaret)
{
    Shown shown = showSurface(QStringLiteral("let x = pri"), QStringLiteral("/w/c.ts"));
    auto provider = std::make_shared<ProposalProvider>();
    CompletionItem item;
    item.id = item.label = item.insertText = QStringLiteral("print");
    item.kind = CompletionItemKind::function;
    provider->items = { item };
    shown.coordinator->setCompletionProvider(provider);
    BasicEditorTextSurface* text = shown.text();
    text->setTextCursor([&] { QTextCursor c(text->document()); c.setPosition(11); return c; }());
    key(text, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return shown.coordinator->completionState().isActive() && shown.surface->completionPopup()->isVisible(); }));
    // The popup hangs under the caret.
    EXPECT_GT(shown.surface->completionAnchor().y(), 0);
    shown.surface->completionPopup()->onSelect(0);
    drainPostedEvents();
    EXPECT_EQ(shown.coordinator->text(), QStringLiteral("let x = print"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("let x = print"));
    EXPECT_EQ(text->textCursor().position(), 13);
}

// The view shows a CR LF pair as one break where the text holds two units: a requested
// selection, the selection reported back, and typing all land where the text says, and the
// text keeps its CR LF breaks through an edit.
TEST(BasicEditorTextSurfaceTests, aCrLfTextIsSelectedAndEditedWhereItIs)
{
    const QString crlf = QStringLiteral("let a = 1\r\nlet b = 2\r\nlet c = 3\r\n");
    Shown shown = showSurface(crlf, QStringLiteral("/w/a.ts"));
    BasicEditorTextSurface* text = shown.text();
    const qint64 c = shown.coordinator->buffer().offset(3, 5);
    ASSERT_EQ(shown.coordinator->text().mid(c, 1), QStringLiteral("c"));
    // A request the composer clears once it is applied, as the references preview does.
    const auto select = [&](EditorSelection selection) {
        shown.surface->setRequestedSelection(selection);
        drainPostedEvents();
        shown.surface->setRequestedSelection(std::nullopt);
    };
    select(EditorSelection(c, 1));
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("c"));
    EXPECT_EQ(shown.coordinator->documentSession().selection(), EditorSelection(c, 1));

    // Typed over the selection: only that letter changes; the breaks stay CR LF.
    key(text, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    EXPECT_EQ(shown.coordinator->text(), QStringLiteral("let a = 1\r\nlet b = 2\r\nlet z = 3\r\n"));
    EXPECT_EQ(shown.coordinator->documentSession().selection(), EditorSelection(c + 1, 0));
    // Return at the end of line 1 breaks it as its own break is, CR LF; the others stay.
    select(EditorSelection(shown.coordinator->buffer().offset(1, 10), 0));
    key(text, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    drainPostedEvents();
    EXPECT_EQ(shown.coordinator->text(), QStringLiteral("let a = 1\r\n\r\nlet b = 2\r\nlet z = 3\r\n"));
    EXPECT_EQ(shown.coordinator->documentSession().selection(), EditorSelection(shown.coordinator->buffer().offset(2, 1), 0));
}
