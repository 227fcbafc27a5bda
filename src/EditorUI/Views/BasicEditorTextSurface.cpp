/*
 * Shows a coordinator's text in a plain text edit, colours the lines around the visible ones and
 * reports selection, scroll and caret through callbacks. update() brings inputs in: text first,
 * then style, then a requested selection or view state. Edits made in the view go the other way,
 * from contentsChange and textChanged into the coordinator, and their revision is remembered so
 * the next update knows them as its own. currentBuffer_ maps text offsets to view positions, so it
 * must match the shown text before either is converted. applyingToView_ marks changes made by this
 * code, which the change handlers skip.
 */
#include "EditorUI/Views/BasicEditorTextSurface.h"

#include "EditorUI/TextView/EditorScrollBarColors.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorSyntaxColorMap.h"
#include "EditorUI/TextView/EditorUndoChords.h"
#include "EditorUI/Views/BasicEditorFixedLineLayout.h"

#include "EditorEngine/FoldingService.h"
#include "EditorEngine/TextDiffBuilder.h"
#include "EditorEngine/Themes/EditorMetrics.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

namespace EditorUI {

// The default level is warning, so the debug timings stay silent until the category is enabled.
Q_LOGGING_CATEGORY(logEditorPerformance, "tolva.performance", QtWarningMsg)

using EditorDomain::EditorSelection;
using EditorEngine::EditorMetrics;
using EditorEngine::EditorSmartEditCommand;
using EditorEngine::TextEditResult;

namespace {

// The layout shifts the text by this much and characterAt() measures from it, so both use the one
// value.
constexpr double leadingInset = 10;

QFont surfaceFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font comes second in the list, for machines without the first family.
    font.setFamilies({ QStringLiteral("JetBrains Mono"), font.family() });
    // Pixel sizes are whole and must be above 0: 12.5 becomes 13, and anything that rounds below 1
    // becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(EditorMetrics::fontSize()))));
    font.setKerning(false);
    return font;
}

// Times a refresh and logs it at debug level, as every measured editor operation is.
template <typename Body>
void measure(const char* operation, const QString& details, Body&& body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    qCDebug(logEditorPerformance, "event=%s durationMs=%.2f %s", operation, double(timer.nsecsElapsed()) / 1e6, qUtf8Printable(details));
}

} // namespace

BasicEditorTextSurface::BasicEditorTextSurface(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("editor.textView"));
    setAccessibleName(QStringLiteral("editor.textView"));
    auto* document = new QTextDocument(this);
    layout_ = new BasicEditorFixedLineLayout(document);
    layout_->setLeadingInset(leadingInset);
    // Must happen before setDocument() below, as QPlainTextEdit refuses a document that has no
    // plain text layout.
    document->setDocumentLayout(layout_);
    document->setDocumentMargin(0);
    // Undo belongs to the coordinator's document session; the widget keeps no second history.
    document->setUndoRedoEnabled(false);
    setDocument(document);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // Qt sends contentsChange before textChanged, so the changed span is already noted when
    // textEdited() takes it.
    connect(document, &QTextDocument::contentsChange, this, &BasicEditorTextSurface::noteViewChange);
    connect(this, &QPlainTextEdit::textChanged, this, &BasicEditorTextSurface::textEdited);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Cursor moves caused by text that this code puts in are not the user's. applyEditResult()
        // reports its own selection afterwards.
        if (applyingToView_)
            return;
        reportSelection();
        reportCaretPoint(inputs_.isCompletionVisible);
    });
}

BasicEditorTextSurface::~BasicEditorTextSurface() = default;

// Takes a full set of inputs and may be called as often as they change. The order of steps
// matters: text and currentBuffer_ are settled first, because colouring, selecting and folding all
// depend on them.
void BasicEditorTextSurface::update(const Inputs& inputs)
{
    inputs_ = inputs;
    setReadOnly(!inputs.isEditable);
    bool forceRestyle = false;
    // The first call fills the view and always restyles; without a coordinator the text is empty.
    // Later calls go by the revision.
    if (!created_) {
        created_ = true;
        replaceText(inputs.coordinator ? inputs.coordinator->text() : QString());
        currentBuffer_ = inputs.buffer;
        appliedContentRevision_ = inputs.contentRevision;
        forceRestyle = true;
    } else {
        synchronizeText(forceRestyle);
    }

    BasicEditorTextRenderConfiguration configuration;
    configuration.mode = inputs.mode;
    configuration.language = inputs.language;
    const double width = std::max(1.0, inputs.mode == EditorEngine::EditorLineLayoutMode::horizontalScroll ? inputs.horizontalContentWidth : inputs.viewportWidth);
    configuration.textWidth = width;
    configuration.textContainerWidth = width;
    configuration.foldedRanges = inputs.foldedRanges;
    configuration.themeIdentifier = inputs.theme ? BasicEditorTextRenderConfiguration::themeIdentifierOf(*inputs.theme) : QString();
    bool restyleNow = forceRestyle;
    // A restyle forced by a replaced text records nothing: the next update compares with what was
    // recorded before it.
    if (!forceRestyle || !renderedConfiguration_) {
        // The very first update is forced too, but it is still recorded here, since there is
        // nothing older to keep.
        if (!renderedConfiguration_ || !(*renderedConfiguration_ == configuration)) {
            renderedConfiguration_ = configuration;
            restyleNow = true;
        }
    }
    // Comes before the restyle, because wrapping decides which lines the colouring finds in sight.
    applyLayoutWidths();
    if (restyleNow)
        restyle();

    // A view state brings its own selection, so it wins over a separately requested one when both
    // are set.
    if (inputs.requestedViewState) {
        const EditorDomain::EditorViewState state = *inputs.requestedViewState;
        applyViewState(state);
        // Runs on the next event loop turn, so an owner that answers by calling update() does not
        // re-enter this one. The state is captured by value because inputs_ may have been replaced
        // by then, and with this as the context the call is dropped if the widget is gone.
        QTimer::singleShot(0, this, [this, state] {
            // Noted as emitted before the callback, so reportSelection() does not send the same
            // selection once more.
            lastEmittedSelection_ = state.selection;
            if (onSelectionChange)
                onSelectionChange(state.selection);
            if (onViewStateApplied)
                onViewStateApplied();
        });
    } else if (inputs.requestedSelection) {
        const EditorSelection selection = *inputs.requestedSelection;
        selectClamped(selection);
        // Only a bare selection scrolls to the caret; a view state sets the scroll bars itself.
        ensureCursorVisible();
        QTimer::singleShot(0, this, [this, selection] {
            lastEmittedSelection_ = selection;
            if (onSelectionChange)
                onSelectionChange(selection);
            if (onSelectionApplied)
                onSelectionApplied();
        });
    }
    applyFocus();
    const bool force = inputs.isCompletionVisible;
    QTimer::singleShot(0, this, [this, force] {
        reportScrollOrigin();
        reportCaretPoint(force);
    });
}

// Works from the cheapest test to the dearest. An unchanged revision ends it at once, an echo of
// the view's own edit only takes the new buffer, and only a text that looks different is put in
// and sets forceRestyle. If the last local edit made revision 7, an update with 7 is the echo,
// while one with 8 goes on to compare the texts.
void BasicEditorTextSurface::synchronizeText(bool& forceRestyle)
{
    if (inputs_.contentRevision == appliedContentRevision_)
        return;
    const bool isEcho = pendingLocalRevision_ && *pendingLocalRevision_ == inputs_.contentRevision;
    // Used up by the first new revision, echo or not, so an old number cannot match a later update
    // by chance.
    pendingLocalRevision_.reset();
    appliedContentRevision_ = inputs_.contentRevision;
    if (isEcho || !inputs_.coordinator) {
        currentBuffer_ = inputs_.buffer;
        return;
    }
    // Only the revision the view's own last edit made is its echo; a change from elsewhere, even
    // one of the same length and line count, is shown.
    const QString text = inputs_.coordinator->text();
    // Texts that differ only in their kind of line break look the same in the view, so just the
    // buffer is swapped, which keeps the offsets right.
    if (inViewForm(text) == shownText()) {
        currentBuffer_ = inputs_.buffer;
        return;
    }
    // Noted in the old text's offsets, selected again in the new one's.
    const EditorSelection selection = currentSelection();
    replaceText(text);
    currentBuffer_ = inputs_.buffer;
    selectClamped(selection);
    // With the bucket forgotten, the next scroll renders even if it stays among the same lines.
    lastRenderedVisibleLineBucket_.reset();
    tokenCache_.removeAll();
    forceRestyle = true;
}

QString BasicEditorTextSurface::inViewForm(QString text)
{
    // The pair must go first: replaced one by one, its CR and LF would show as two breaks. The
    // result can be shorter than the text, so its indexes are not text offsets.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Has one line feed between blocks and none after the last, so its length is characterCount() - 1
// and its indexes are view positions.
QString BasicEditorTextSurface::shownText() const
{
    // Raw: no-break spaces stay what they are.
    return document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

int BasicEditorTextSurface::viewPosition(qint64 offset) const
{
    const EditorEngine::TextBuffer& text = currentBuffer_;
    const qint64 at = text.clampedOffset(offset);
    const qint64 line = text.lineIndex(at);
    const QTextBlock block = document()->findBlockByNumber(int(line));
    if (!block.isValid())
        return document()->characterCount() - 1;
    // Between a CR and its LF is the end of the line's content.
    return block.position() + int(std::clamp<qint64>(at - text.lineStartOffset(line), 0, block.length() - 1));
}

// The reverse of viewPosition(). In "ab\r\ncd" position 3 is column 0 of block 1, and that line
// starts at offset 4, so the answer is 4. The column is held to the line's content length, and a
// position outside the document gives the end of the text.
qint64 BasicEditorTextSurface::textOffset(int position) const
{
    const EditorEngine::TextBuffer& text = currentBuffer_;
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return text.utf16Length();
    const qint64 line = block.blockNumber();
    return text.lineStartOffset(line) + std::clamp<qint64>(position - block.position(), 0, text.lineContentLengthAt(line));
}

// Accepts any kind of line break and replaces only the range that differs, so blocks outside it
// keep their colours and visibility. It leaves currentBuffer_ alone: the caller must set that
// before converting offsets again.
void BasicEditorTextSurface::replaceText(const QString& text)
{
    const QString old = shownText();
    const auto difference = EditorEngine::TextDiffBuilder::diff(old, inViewForm(text));
    if (!difference)
        return;
    // Keeps noteViewChange() and textEdited() from handing this text back to the coordinator as if
    // it had been typed.
    applyingToView_ = true;
    QTextCursor cursor(document());
    cursor.setPosition(int(difference->range.location));
    cursor.setPosition(int(difference->range.end()), QTextCursor::KeepAnchor);
    cursor.insertText(difference->replacement);
    applyingToView_ = false;
}

void BasicEditorTextSurface::applyLayoutWidths()
{
    setLineWrapMode(inputs_.mode == EditorEngine::EditorLineLayoutMode::fullLineWidth ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(inputs_.mode == EditorEngine::EditorLineLayoutMode::horizontalScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Applies line height, font and theme colours to the whole widget, then recolours the lines near
// the view and sets the folds. Without a theme the palette and the syntax colours stay as they
// are.
void BasicEditorTextSurface::restyle()
{
    ++restyleCount_;
    applyingToView_ = true;
    layout_->setLineHeight(EditorMetrics::lineHeight());
    setFont(surfaceFont());
    if (inputs_.theme) {
        QPalette colors = palette();
        colors.setColor(QPalette::Base, inputs_.theme->editorBackground());
        colors.setColor(QPalette::Text, inputs_.theme->textForeground());
        colors.setColor(QPalette::Highlight, inputs_.theme->selectionColor());
        colors.setColor(QPalette::HighlightedText, Qt::white);
        setPalette(colors);
        applyEditorScrollBarColors(*this, *inputs_.theme);
    }
    applyingToView_ = false;
    refreshVisibleAttributes();
    hideFoldedLines();
}

void BasicEditorTextSurface::hideFoldedLines()
{
    const qint64 lineCount = document()->blockCount();
    QSet<qint64> hidden;
    for (const EditorEngine::FoldingRange& range : std::as_const(inputs_.foldedRanges)) {
        for (qint64 line = range.startLine + 1; line <= std::min(range.endLine, lineCount); ++line)
            hidden.insert(line);
    }
    // Blocks may have moved since they were hidden (a replaced text): every block is checked.
    int firstChanged = -1;
    int lastChanged = -1;
    applyingToView_ = true;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const bool visible = !hidden.contains(block.blockNumber() + 1);
        if (block.isVisible() == visible)
            continue;
        block.setVisible(visible);
        if (firstChanged < 0)
            firstChanged = block.position();
        lastChanged = block.position() + block.length();
    }
    // One span from the first to the last changed block is enough to have the layout take up the
    // new visibility; when no block changed, the layout is left alone.
    if (firstChanged >= 0)
        document()->markContentsDirty(firstChanged, lastChanged - firstChanged);
    applyingToView_ = false;
    hiddenLines_ = hidden;
    viewport()->update();
}

// Answers the lines to colour as an inclusive pair counted from 1, with syntaxContextLines of
// margin on either side so that a small scroll still meets coloured text.
std::pair<qint64, qint64> BasicEditorTextSurface::visibleLineWindow() const
{
    const qint64 lineCount = currentBuffer_.lineCount();
    if (lineCount < 1)
        return { 1, 1 };
    const double lineHeight = std::max(1.0, EditorMetrics::lineHeight());
    const int context = syntaxContextLines;
    if (inputs_.mode == EditorEngine::EditorLineLayoutMode::horizontalScroll && inputs_.foldedRanges.isEmpty()) {
        // Every line one line height tall: the window follows from the scroll offset alone.
        const qint64 firstVisible = verticalScrollBar()->value();
        const qint64 visibleCount = qint64(std::ceil(viewport()->height() / lineHeight));
        const qint64 first = std::max<qint64>(firstVisible + 1 - context, 1);
        const qint64 last = std::min<qint64>(firstVisible + 1 + std::max<qint64>(visibleCount, 1) + context, lineCount);
        // A scroll offset left from a longer text can put the first line past the last; the window
        // is then that single line.
        return { first, std::max(first, last) };
    }
    // Folds or wrapping: the laid-out blocks in sight, grown by the context above and below, then
    // by the context again in lines.
    QTextBlock top = firstVisibleBlock();
    if (!top.isValid())
        return { 1, std::min<qint64>(2 * context, lineCount) };
    // Each step goes back to a shown block: the inner loop passes over hidden ones, so a long fold
    // above uses up one step, not the whole context.
    for (int step = 0; step < context && top.previous().isValid(); ++step) {
        top = top.previous();
        while (top.previous().isValid() && !top.isVisible())
            top = top.previous();
    }
    QTextBlock bottom = firstVisibleBlock();
    // Counted in pixels and not in blocks, because a wrapped block can be several rows tall.
    double reach = viewport()->height() + context * lineHeight;
    while (bottom.next().isValid() && reach > 0) {
        reach -= blockBoundingRect(bottom).height();
        bottom = bottom.next();
    }
    const qint64 first = std::max<qint64>(top.blockNumber() + 1 - context, 1);
    const qint64 last = std::min<qint64>(bottom.blockNumber() + 1 + context, lineCount);
    return { first, std::max(first, last) };
}

// Takes the window's tokens from the cache or the tokenizer, splits them by block and sets them as
// layout formats. These sit beside the document's text, so colouring is no edit and starts none.
// Nothing happens for plain text, an empty document, or while the coordinator or theme is absent.
void BasicEditorTextSurface::refreshVisibleAttributes()
{
    if (!inputs_.coordinator || inputs_.language == EditorDomain::EditorLanguageIdentifier::plaintext || !inputs_.theme)
        return;
    // characterCount() includes the end of the last block, which is not part of the text.
    const int storageLength = document()->characterCount() - 1;
    if (storageLength <= 0)
        return;
    const EditorEngine::TextBuffer& buffer = currentBuffer_;
    const auto [first, last] = visibleLineWindow();
    const qint64 lineCount = buffer.lineCount();
    const qint64 a = std::clamp<qint64>(first, 1, lineCount);
    // lineInfo() is given line numbers counted from 1, unlike lineStartOffset(), which gets them
    // from 0.
    const qint64 location = viewPosition(buffer.lineInfo(a).range.location);
    const qint64 b = std::max(a, std::min(last, lineCount));
    const qint64 end = std::min<qint64>(viewPosition(buffer.lineInfo(b).range.end()), storageLength);
    const qint64 length = std::max<qint64>(end - location, 0);
    if (length < 1)
        return;
    const QString languageID = EditorDomain::lspLanguageID(inputs_.language);
    // After a local edit currentBuffer_ is ahead of the last applied revision until the next
    // update, so the pending one names the text on screen.
    const qint64 revision = pendingLocalRevision_.value_or(appliedContentRevision_);
    const QString details = QStringLiteral("language=%1 revision=%2 lines=%3-%4 chars=%5").arg(languageID).arg(revision).arg(a).arg(b).arg(length);
    measure("editor.visibleAttributes.refresh", details, [&] {
        ++refreshCount_;
        const BasicEditorSyntaxTokenCacheKey key { languageID, revision, first, last, buffer.utf16Length(), buffer.lineCount() };
        QList<EditorDomain::EditorSyntaxToken> tokens;
        if (auto cached = tokenCache_.tokens(key)) {
            tokens = std::move(*cached);
        } else {
            EditorEngine::SyntaxTokenRequest request;
            request.languageID = languageID;
            request.lineRange = EditorEngine::SyntaxTokenRequest::LineRange { first, last };
            tokens = syntaxTokenizer_.tokens(buffer, request);
            tokenCache_.store(key, tokens);
        }
        // The window's blocks start from the base attributes; each token's colour then covers its
        // whole range, also beyond the window; a later token wins where two overlap.
        QHash<int, QList<QTextLayout::FormatRange>> formats;
        // Each block of the window gets an entry, even an empty one, so that a line which has lost
        // its tokens also loses its old colours.
        for (QTextBlock block = document()->findBlock(int(location)); block.isValid() && block.position() < end; block = block.next())
            formats.insert(block.blockNumber(), {});
        int dirtyFrom = int(location);
        int dirtyTo = int(end);
        for (const EditorDomain::EditorSyntaxToken& token : std::as_const(tokens)) {
            const qint64 start = viewPosition(buffer.offset(token.range.start));
            const qint64 stop = viewPosition(buffer.offset(token.range.end));
            // Skips tokens with no width in the view, tokens that reach past the shown text and
            // tokens that do not touch the window.
            if (stop - start <= 0 || stop > storageLength || start >= end || stop <= location)
                continue;
            QTextCharFormat format;
            format.setForeground(EditorSyntaxColorMap::color(token.kind, *inputs_.theme));
            for (QTextBlock block = document()->findBlock(int(start)); block.isValid() && block.position() < stop; block = block.next()) {
                // Formats are relative to their own block and leave out its line end. A token over
                // positions 8 to 25, across blocks at 0 (length 11) and 11 (length 20), becomes
                // start 8 length 2 in the first and start 0 length 14 in the second. An empty line
                // inside a token gets no range.
                const int from = int(std::max<qint64>(start, block.position())) - block.position();
                const int to = int(std::min<qint64>(stop, block.position() + block.length() - 1)) - block.position();
                if (to > from)
                    formats[block.blockNumber()].append({ from, to - from, format });
                dirtyFrom = std::min(dirtyFrom, block.position());
                dirtyTo = std::max(dirtyTo, block.position() + block.length());
            }
        }
        applyingToView_ = true;
        for (auto it = formats.cbegin(); it != formats.cend(); ++it)
            document()->findBlockByNumber(it.key()).layout()->setFormats(it.value());
        // Setting formats on a layout does not lay out or repaint by itself. The span may be wider
        // than the window, as it was stretched over every block a token touched.
        document()->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
        applyingToView_ = false;
    });
}

// Reads back the colours last set on a line, counted from 1, as start, length and colour with
// starts relative to the line. A line that does not exist gives an empty list.
QList<std::tuple<int, int, QColor>> BasicEditorTextSurface::lineColors(qint64 line) const
{
    QList<std::tuple<int, int, QColor>> colors;
    const QTextBlock block = document()->findBlockByNumber(int(line - 1));
    if (!block.isValid())
        return colors;
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        colors.append({ range.start, range.length, range.format.foreground().color() });
    return colors;
}

void BasicEditorTextSurface::bucketCheck()
{
    const qint64 bucket = qint64(scrollOrigin().y() / std::max(linesPerBucket * EditorMetrics::lineHeight(), 1.0));
    if (lastRenderedVisibleLineBucket_ == bucket)
        return;
    lastRenderedVisibleLineBucket_ = bucket;
    scheduleRender(false);
}

// Gathers the calls made before the next turn into a single render, which follows the first call's
// afterEdit.
void BasicEditorTextSurface::scheduleRender(bool afterEdit)
{
    if (isVisibleRenderScheduled_)
        return;
    isVisibleRenderScheduled_ = true;
    QTimer::singleShot(0, this, [this, afterEdit] {
        // Cleared before anything else, because bucketCheck() below schedules again and would be
        // turned away while the flag is set.
        isVisibleRenderScheduled_ = false;
        if (afterEdit) {
            // The bucket is forgotten, so the check always schedules the render one turn later.
            lastRenderedVisibleLineBucket_.reset();
            bucketCheck();
            return;
        }
        refreshVisibleAttributes();
    });
}

// Notes how many characters at the start and at the end a change left alone. Typing one character
// at position 5 of an 11 character text gives length 12, prefix 5 and suffix 12 - 6 = 6.
// textEdited() takes what lies between as the edited span.
void BasicEditorTextSurface::noteViewChange(int position, int /*removed*/, int added)
{
    if (applyingToView_)
        return;
    const int length = document()->characterCount() - 1;
    // What stayed the same before and after all the changes since the last edit was taken.
    const int prefix = std::clamp(position, 0, length);
    // Qt may count the last block's end in its numbers, so position + added can pass the length;
    // the clamp also keeps prefix and suffix from overlapping.
    const int suffix = std::clamp(length - (position + added), 0, length - prefix);
    if (!viewChange_) {
        viewChange_ = ViewChange { prefix, suffix };
        return;
    }
    // The smaller value of each wins, so one span covers all the changes: 5 and 6 followed by 2
    // and 9 leave 2 and 6.
    viewChange_->prefix = std::min(viewChange_->prefix, prefix);
    viewChange_->suffix = std::min(viewChange_->suffix, suffix);
}

// Carries the edited span from the view into the text. With "a\r\nb\r\nc" shown as "a\nb\nc",
// typing X after b gives prefix 3 and suffix 2, so view span 3 to 4. Both its ends map to text
// offset 4, X goes in there, and the CR LF pairs around it survive.
void BasicEditorTextSurface::textEdited()
{
    // Taken before the checks, so the record is dropped even when the edit is not passed on and
    // cannot leak into the next one.
    const std::optional<ViewChange> change = std::exchange(viewChange_, std::nullopt);
    if (applyingToView_ || !inputs_.coordinator)
        return;
    // The view's edit put into the text: the text keeps its own line breaks (the view shows a
    // CR LF pair as one) outside what was edited, and typed breaks are line feeds.
    const int length = document()->characterCount() - 1;
    // With no recorded change the span is the whole view, and the entire text is replaced by what
    // is shown.
    const int from = change ? std::min(change->prefix, length) : 0;
    const int to = change ? std::max(from, length - change->suffix) : length;
    // currentBuffer_ still holds the text before the edit, and that is enough here: everything
    // ahead of the span is the same in both.
    const qint64 start = textOffset(from);
    qint64 end = currentBuffer_.utf16Length();
    if (to < length) {
        // The lines after the edit are the text's last lines, counted from the end.
        const QTextBlock block = document()->findBlock(to);
        const qint64 line = block.blockNumber() - (document()->blockCount() - currentBuffer_.lineCount());
        const qint64 fromLineEnd = block.position() + block.length() - 1 - to;
        end = currentBuffer_.lineStartOffset(line) + currentBuffer_.lineContentLengthAt(line) - fromLineEnd;
    }
    QString text = currentBuffer_.storage();
    text.replace(start, std::max<qint64>(end - start, 0), shownText().mid(from, to - from));
    inputs_.coordinator->setText(text);
    // Must follow setText(), because it reads the coordinator's new buffer and revision, and come
    // before reportSelection(), which converts through that buffer.
    noteLocalEdit();
    reportSelection();
    if (onTextDidChange)
        onTextDidChange(caretOffset());
    reportCaretPoint(inputs_.isCompletionVisible);
}

// Takes the buffer and revision of an edit the coordinator has just received. The revision kept
// here is what synchronizeText() later recognises as the view's own echo, so the edited text is
// not put in a second time.
void BasicEditorTextSurface::noteLocalEdit()
{
    if (inputs_.coordinator) {
        currentBuffer_ = inputs_.coordinator->buffer();
        pendingLocalRevision_ = inputs_.coordinator->contentRevision();
    }
    tokenCache_.removeAll();
    scheduleRender(true);
}

// Applies an edit worked out elsewhere, given as the whole new text and a selection in its
// offsets. The view is changed first, then the coordinator, then currentBuffer_ through
// noteLocalEdit(); the selection has to wait for that last step to be converted rightly.
void BasicEditorTextSurface::applyEditResult(const TextEditResult& result)
{
    if (shownText() != inViewForm(result.text))
        replaceText(result.text);
    if (inputs_.coordinator)
        inputs_.coordinator->setText(result.text);
    noteLocalEdit();
    applyingToView_ = true;
    selectClamped(result.selection);
    applyingToView_ = false;
    // The cursor signal was held back while the selection was set, so it is noted and sent from
    // here.
    lastEmittedSelection_ = result.selection;
    if (onSelectionChange)
        onSelectionChange(result.selection);
}

// Selects a range of text offsets, cut to currentBuffer_, which must already match the view. In a
// text of length 100, location 95 with length 20 selects 95 to 100, and location 120 puts a bare
// caret at 100.
void BasicEditorTextSurface::selectClamped(const EditorSelection& selection)
{
    const qint64 length = currentBuffer_.utf16Length();
    const qint64 location = std::clamp<qint64>(selection.location, 0, length);
    const qint64 extent = std::clamp<qint64>(selection.length, 0, length - location);
    QTextCursor cursor(document());
    cursor.setPosition(viewPosition(location));
    cursor.setPosition(viewPosition(location + extent), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void BasicEditorTextSurface::applyViewState(const EditorDomain::EditorViewState& state)
{
    // Goes before the scroll bars, as setting the cursor may scroll the view and would otherwise
    // undo the restored position.
    selectClamped(state.selection);
    const double lineHeight = std::max(1.0, EditorMetrics::lineHeight());
    QScrollBar* vertical = verticalScrollBar();
    vertical->setValue(std::clamp(int(std::lround(state.scrollVertical / lineHeight)), 0, vertical->maximum()));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setValue(std::clamp(int(std::lround(state.scrollHorizontal)), 0, horizontal->maximum()));
}

void BasicEditorTextSurface::applyFocus()
{
    const auto& request = inputs_.requestedFocus;
    // Each request id is honoured once, so later updates that still carry the same request do not
    // pull the focus back.
    if (!request || request->id == lastAppliedFocusRequestID_)
        return;
    lastAppliedFocusRequestID_ = request->id;
    if (isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // Not shown yet: once more on the next turn, then given up.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

// Runs from the lower to the higher end whichever way the user dragged, so the length is not
// negative.
EditorSelection BasicEditorTextSurface::currentSelection() const
{
    const QTextCursor cursor = textCursor();
    const qint64 start = textOffset(cursor.selectionStart());
    return EditorSelection(start, textOffset(cursor.selectionEnd()) - start);
}

// With a selection this is its start, even when the caret blinks at its end.
qint64 BasicEditorTextSurface::caretOffset() const { return textOffset(textCursor().selectionStart()); }

QPointF BasicEditorTextSurface::scrollOrigin() const
{
    // The vertical bar counts lines, each one line height tall.
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value() * EditorMetrics::lineHeight());
}

// One keystroke can arrive here twice, from the cursor signal and from textEdited(), so a
// selection equal to the last one sent is dropped.
void BasicEditorTextSurface::reportSelection()
{
    const EditorSelection selection = currentSelection();
    if (lastEmittedSelection_ == selection)
        return;
    lastEmittedSelection_ = selection;
    if (onSelectionChange)
        onSelectionChange(selection);
}

void BasicEditorTextSurface::reportScrollOrigin()
{
    const QPointF origin = scrollOrigin();
    if (lastEmittedScrollOrigin_ == origin)
        return;
    lastEmittedScrollOrigin_ = origin;
    if (onScrollChange)
        onScrollChange(origin);
}

// Answers a point in the viewport 4 pixels below the caret: top 40 and height 20 give y 64. A
// caret scrolled off to the left or the top is held at 0. Force only skips the check that
// completion is visible; a point equal to the last one sent is still dropped.
void BasicEditorTextSurface::reportCaretPoint(bool force)
{
    if (!force && !inputs_.isCompletionVisible)
        return;
    const QRect caret = cursorRect();
    const QPointF point(std::max(0, caret.left()), std::max(0, caret.top() + caret.height() + 4));
    if (lastEmittedCaretPoint_ == point)
        return;
    lastEmittedCaretPoint_ = point;
    if (onCaretRectChange)
        onCaretRectChange(point);
}

void BasicEditorTextSurface::scrollContentsBy(int dx, int dy)
{
    // The base class moves the content first, so the caret and the bucket below are read at the
    // new offset.
    QPlainTextEdit::scrollContentsBy(dx, dy);
    reportScrollOrigin();
    reportCaretPoint(inputs_.isCompletionVisible);
    bucketCheck();
}

// Sends a named request for the caret's offset. The answer is false only without a coordinator;
// otherwise the key counts as handled, even when no callback is set for it.
bool BasicEditorTextSurface::runKeyCommand(const QString& name)
{
    if (!inputs_.coordinator)
        return false;
    const qint64 offset = caretOffset();
    if (name == u"completion" && onCompletionRequest)
        onCompletionRequest(offset);
    else if (name == u"definition" && onDefinitionRequest)
        onDefinitionRequest(offset);
    else if (name == u"references" && onReferencesRequest)
        onReferencesRequest(offset);
    // Forced, because a completion asked for just now may not yet show as visible in inputs_, and
    // its list needs a place to open.
    reportCaretPoint(true);
    return true;
}

bool BasicEditorTextSurface::runTextCommand(const QString& name)
{
    if (!inputs_.coordinator || !onCompletionKey)
        return false;
    // Completion gets the key first. Only when it does not consume it can return, tab or backtab
    // become a smart edit, and only in an editable view. If neither takes the key, the false
    // answer lets keyPressEvent() give it to the base class.
    const CompletionKeyAnswer answer = onCompletionKey(name);
    bool handled = false;
    if (answer.result == CompletionKeyResult::consumed) {
        // A key can be consumed without an edit; it still counts as handled and must not reach the
        // text.
        if (answer.edit)
            applyEditResult(*answer.edit);
        handled = true;
    } else if (!isReadOnly() && onSmartEdit && (name == u"return" || name == u"tab" || name == u"backtab")) {
        const EditorSmartEditCommand command = name == u"return" ? EditorSmartEditCommand::newline
            : name == u"tab"                                     ? EditorSmartEditCommand::indent
                                                                 : EditorSmartEditCommand::outdent;
        if (const auto edit = onSmartEdit(command, currentSelection())) {
            applyEditResult(*edit);
            handled = true;
        }
    }
    if (handled)
        reportCaretPoint(inputs_.isCompletionVisible);
    return handled;
}

// Tries request chords, then undo and redo, then completion and smart edits, and leaves what
// remains to QPlainTextEdit. A key handled on the way is accepted and goes no further, or it would
// also type or move the caret.
void BasicEditorTextSurface::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    const bool control = mods & Qt::ControlModifier;
    // Below, Shift+F12 is tested ahead of F12, whose own test ignores modifiers and would match
    // both.
    QString command;
    if (control && key == Qt::Key_Space)
        command = QStringLiteral("completion");
    else if (control && key == Qt::Key_B)
        command = QStringLiteral("definition");
    else if (control && key == Qt::Key_T)
        command = QStringLiteral("references");
    else if (key == Qt::Key_F12 && (mods & Qt::ShiftModifier))
        command = QStringLiteral("references");
    else if (key == Qt::Key_F12)
        command = QStringLiteral("definition");
    if (!command.isEmpty() && runKeyCommand(command)) {
        scrollSelectionIntoView();
        event->accept();
        return;
    }
    // Accepted even when there is nothing to undo or the view is read-only, so the base class does
    // not act on these chords.
    if (isUndoChord(event) || isRedoChord(event)) {
        if (inputs_.coordinator && !isReadOnly())
            isUndoChord(event) ? inputs_.coordinator->undo() : inputs_.coordinator->redo();
        event->accept();
        return;
    }
    // Enter on the number pad carries the keypad modifier and should still count as a plain
    // return.
    const Qt::KeyboardModifiers significant = mods & ~Qt::KeypadModifier;
    QString textCommand;
    // With Shift or Control held, arrows and the other keys pass on to the base class, so
    // selecting by keyboard keeps working.
    if (significant == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Up:
            textCommand = QStringLiteral("up");
            break;
        case Qt::Key_Down:
            textCommand = QStringLiteral("down");
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            textCommand = QStringLiteral("return");
            break;
        case Qt::Key_Tab:
            textCommand = QStringLiteral("tab");
            break;
        case Qt::Key_Escape:
            textCommand = QStringLiteral("escape");
            break;
        default:
            break;
        }
    }
    // Qt reports Shift+Tab as a key of its own, usually with Shift still set, so it is tested
    // outside the switch for unmodified keys.
    if (key == Qt::Key_Backtab)
        textCommand = QStringLiteral("backtab");
    if (!textCommand.isEmpty() && runTextCommand(textCommand)) {
        scrollSelectionIntoView();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void BasicEditorTextSurface::scrollSelectionIntoView()
{
    const double lineHeight = std::max(1.0, EditorMetrics::lineHeight());
    const QRect caret = cursorRect();
    const double margin = 2 * lineHeight;
    QScrollBar* vertical = verticalScrollBar();
    if (caret.top() < margin)
        vertical->setValue(vertical->value() - int(std::ceil((margin - caret.top()) / lineHeight)));
    else if (caret.bottom() > viewport()->height() - margin)
        vertical->setValue(vertical->value() + int(std::ceil((caret.bottom() - (viewport()->height() - margin)) / lineHeight)));
    constexpr int horizontalMargin = 24;
    QScrollBar* horizontal = horizontalScrollBar();
    if (caret.left() < horizontalMargin)
        horizontal->setValue(horizontal->value() - (horizontalMargin - caret.left()));
    else if (caret.right() > viewport()->width() - horizontalMargin)
        horizontal->setValue(horizontal->value() + caret.right() - (viewport()->width() - horizontalMargin));
}

std::optional<qint64> BasicEditorTextSurface::characterAt(QPoint viewportPoint) const
{
    // Left of the text's inset, or above its first line, is no character.
    const QPointF origin = contentOffset() + QPointF(leadingInset, 0);
    // The test against the top applies only while the first block is the topmost one; further
    // down, text lies above the view's edge.
    if (viewportPoint.x() < origin.x() || (firstVisibleBlock().blockNumber() == 0 && viewportPoint.y() < origin.y()))
        return std::nullopt;
    // cursorForPosition() answers the nearest position, so a point to the right of a line gives
    // that line's end.
    return textOffset(cursorForPosition(viewportPoint).position());
}

void BasicEditorTextSurface::mousePressEvent(QMouseEvent* event)
{
    // Control with a left click puts the caret on the character and asks for its definition. Where
    // there is no character, the press goes on to the base class like any other.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        if (const auto offset = characterAt(event->position().toPoint())) {
            selectClamped(EditorSelection(*offset, 0));
            if (onDefinitionRequest)
                onDefinitionRequest(*offset);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

// Builds the menu for a point and leaves it to the caller to show and delete. A point with no
// character gives an empty menu, not null. The actions keep the offset found now, so they act on
// the clicked place and not on the caret.
QMenu* BasicEditorTextSurface::contextMenuAt(QPoint viewportPoint)
{
    auto* menu = new QMenu(this);
    const auto offset = characterAt(viewportPoint);
    if (!offset)
        return menu;
    const qint64 at = *offset;
    menu->addAction(QStringLiteral("Go to Definition"), this, [this, at] {
        selectClamped(EditorSelection(at, 0));
        if (onDefinitionRequest)
            onDefinitionRequest(at);
    });
    menu->addAction(QStringLiteral("Find References"), this, [this, at] {
        selectClamped(EditorSelection(at, 0));
        if (onReferencesRequest)
            onReferencesRequest(at);
    });
    return menu;
}

void BasicEditorTextSurface::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = contextMenuAt(event->pos());
    // An empty menu is not shown at all. exec() waits until the menu closes and the chosen action
    // has run, so it can be deleted straight after.
    if (!menu->isEmpty())
        menu->exec(event->globalPos());
    delete menu;
}

} // namespace EditorUI
