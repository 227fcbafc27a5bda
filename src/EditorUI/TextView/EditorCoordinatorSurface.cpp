/*
 * Shows an EditorCoordinator's text in an EditorTextView and keeps the two in step. User input
 * goes from the view's callbacks straight to the coordinator; the coordinator's changed signal
 * comes back as one queued synchronize(), which compares revisions and tokens with the last ones
 * applied and pushes what moved. The document shown is either the coordinator's shared multi-file
 * store or a private copy rebuilt when the text really differs. Within a pass the text comes
 * first, then folds, then view state, selection, jumps and scrolling, since later steps depend on
 * earlier ones. Syntax tokens are requested separately, for the visible lines alone in long
 * documents.
 */
#include "EditorUI/TextView/EditorCoordinatorSurface.h"

#include "EditorEngine/EditorTextDocument.h"
#include "EditorEngine/FoldingService.h"
#include "EditorEngine/TextDocument.h"

#include "EditorDomain/EditorLanguageIdentifier.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace EditorUI {

using namespace EditorEngine;
using namespace EditorDomain;

namespace {

// In lines. A document of 4000 lines is still tokenized whole; from 4001 on the request is
// narrowed to the view's range, and scrolling asks again.
constexpr qint64 wholeDocumentTokenizationLimit = 4000;

// The texts are the same when their storage is, which is the common case and costs nothing to
// see; a snapshot's rule for a final line break is no difference.
bool sameText(const TextBuffer& a, const TextBuffer& b)
{
    constexpr auto rule = TextBuffer::FinalBreak::startsLine;
    // Both sides get the same rule first, so the edited document, which uses startsLine, can equal
    // a coordinator buffer that carries another rule.
    return a.withFinalBreak(rule) == b.withFinalBreak(rule);
}

// The text the editor shows and edits: a final line break starts the empty last line that
// Ctrl+End and typing at the end go to, so that line is drawn and the caret rests on it.
std::shared_ptr<EditorTextDocument> editedDocument(const TextBuffer& buffer)
{
    return std::make_shared<EditorTextDocument>(buffer, TextBuffer::FinalBreak::startsLine);
}

} // namespace

// The coordinator must not be null, as it is read at once. Its wiring is left to setCoordinator at
// the end, which needs the document and the view to exist.
EditorCoordinatorSurface::EditorCoordinatorSurface(EditorCoordinator* coordinator, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (coordinator->multibufferTextStore())
        document_ = coordinator->multibufferTextStore();
    else
        document_ = editedDocument(coordinator->buffer());
    textView_ = new EditorTextView(document_, coordinator->theme(), this);
    textView_->setEditable(coordinator->isEditable());
    textView_->setObjectName(QStringLiteral("editor.diff.surface"));
    layout->addWidget(textView_);
    setFocusProxy(textView_);

    const QPointer<EditorTextView> view(textView_);
    // Tokens can arrive after the view is gone, so the callback holds a guarded pointer.
    tokenization_.onTokens = [view](const QList<EditorSyntaxToken>& tokens) {
        if (view)
            view->applyTokens(tokens);
    };
    // The view's document already holds the edit when this runs; the coordinator is brought up to
    // it.
    textView_->onEdit = [this](const TextChange& change, const Utf16Range& range, const EditorSelection& selection) {
        if (!coordinator_)
            return;
        // An edit of the shared multi-file store is already in it: record it, do not apply it again.
        if (coordinator_->multibufferTextStore() && document_ == coordinator_->multibufferTextStore())
            coordinator_->recordStoreEdit(change, range, selection);
        else
            coordinator_->applyEdit(range, change.insertedText, selection);
        // Marks the revision as already shown. The queued synchronize() that follows then finds
        // nothing new and does not compare or replace the document being typed in.
        lastContentRevision_ = coordinator_->contentRevision();
        scheduleTokenization();
    };
    textView_->onCaretRectChange = [this](const QRectF& rect) {
        if (onCaretRectChange)
            onCaretRectChange(rect);
    };
    textView_->onViewportChange = [this](QPointF origin) {
        if (onScrollChange)
            onScrollChange(origin);
        if (coordinator_) {
            coordinator_->updateScrollOffset(origin.x(), origin.y());
            coordinator_->updateVisibleLineRange(textView_->tokenizationLineRange());
        }
        // Scrolling brings lines into view that a narrowed request did not cover. Shorter
        // documents were tokenized whole and need nothing.
        if (document_ && document_->lineCount() > wholeDocumentTokenizationLimit)
            scheduleTokenization();
    };
    // Returns true when the completion list or the references panel used the key, and false when
    // neither did.
    textView_->onCompletionKey = [this](const QString& name) {
        if (!coordinator_)
            return false;
        const auto outcome = coordinator_->handleCompletionKey(name);
        if (outcome.result == EditorCoordinator::CompletionKeyResult::ignored) {
            // Escape with no list open closes the references panel; the keys stay here.
            if (name == QStringLiteral("escape") && coordinator_->referencesState().isOpen) {
                coordinator_->closeReferences();
                return true;
            }
            return false;
        }
        // An accepted completion changes the coordinator's buffer, not the view's document, so the
        // document is rebuilt from it. The selection comes after setDocument because its offsets
        // count in the new text.
        if (outcome.edit) {
            document_ = editedDocument(coordinator_->buffer());
            textView_->setDocument(document_);
            textView_->setSelection(std::max<qint64>(outcome.edit->selection.location, 0),
                std::max<qint64>(outcome.edit->selection.location + outcome.edit->selection.length, 0), true);
            lastContentRevision_ = coordinator_->contentRevision();
            scheduleTokenization();
        }
        return true;
    };
    // Comes after the callbacks above because it synchronizes at once.
    setCoordinator(coordinator);
    // Needed although setCoordinator synchronized: the document built above normally equals the
    // buffer, and then that pass schedules no tokens.
    scheduleTokenization();
}

// The coordinator can outlive this widget, so its scroll hook is taken out.
EditorCoordinatorSurface::~EditorCoordinatorSurface()
{
    if (coordinator_)
        coordinator_->immediateScrollApplier = nullptr;
}

void EditorCoordinatorSurface::setCoordinator(EditorCoordinator* coordinator)
{
    // A repeated call with the coordinator already wired does nothing. On the first call there is
    // no connection yet, so it goes through.
    if (coordinator == coordinator_ && changedConnection_)
        return;
    // Whether or not the previous one is still alive, the new one gets its own callbacks and every
    // revision is pushed again: a view left wired to a released coordinator would drop edits.
    if (coordinator_) {
        coordinator_->immediateScrollApplier = nullptr;
        disconnect(changedConnection_);
    }
    coordinator_ = coordinator;
    // Here and below, -1 means nothing pushed yet, which makes the synchronize() at the end push
    // the state again.
    lastContentRevision_ = -1;
    // If the store is already the document shown, its current token is taken as applied, which
    // spares a second setDocument.
    lastMultibufferReloadToken_ = coordinator->multibufferTextStore() && document_ == coordinator->multibufferTextStore() ? coordinator->multibufferReloadToken() : -1;
    lastExternalTokensRevision_ = -1;
    lastDecorationRevision_ = -1;
    lastDeletionBlockRevision_ = -1;
    lastWidgetRowRevision_ = -1;
    lastThemeSignature_.reset();
    // Focus requests and change jumps made before this surface was attached count as done, so
    // attaching does not replay them. Requested selections and scrolls have no such mark and are
    // applied.
    lastAppliedFocusRequestID_ = coordinator->requestedFocus() ? std::optional(coordinator->requestedFocus()->id) : std::nullopt;
    lastChangeJumpToken_ = coordinator->requestedChangeJump() ? coordinator->requestedChangeJump()->token : 0;
    installCoordinatorCallbacks();
    changedConnection_ = connect(coordinator, &EditorCoordinator::changed, this, &EditorCoordinatorSurface::scheduleSynchronize);
    synchronize();
}

// These callbacks hold the coordinator itself, unlike those set in the constructor, which look up
// coordinator_ on each call. They must therefore be installed again whenever the coordinator
// changes.
void EditorCoordinatorSurface::installCoordinatorCallbacks()
{
    const QPointer<EditorCoordinator> c(coordinator_);
    textView_->onSelectionChange = [c](const EditorSelection& selection) {
        if (c)
            c->updateSelection(selection.location, selection.length);
    };
    textView_->onCompletionRequest = [c](qint64 offset) {
        if (c)
            c->requestCompletion(offset, CompletionTriggerKind::invoked, std::nullopt);
    };
    textView_->onDefinitionRequest = [c](qint64 offset) {
        if (c)
            c->requestDefinition(offset);
    };
    textView_->onReferencesRequest = [c](qint64 offset) {
        if (c)
            c->requestReferences(offset, true);
    };
    textView_->onExpandGap = [c](const HalfOpenRange& range) {
        if (c && c->onExpandGap)
            c->onExpandGap(range);
    };
    textView_->onOpenFileDiff = [c](const QString& path) {
        if (c && c->onOpenFileDiff)
            c->onOpenFileDiff(path);
    };
    textView_->onStickyHeaderChange = [c](const QString& text) {
        if (c)
            c->setStickyHeaderDiagnostic(text);
    };
    textView_->onUndo = [c] {
        if (c)
            c->undo();
    };
    textView_->onRedo = [c] {
        if (c)
            c->redo();
    };
    textView_->onDidBecomeFirstResponder = [c] {
        if (c && c->onFocusAdopted)
            c->onFocusAdopted();
    };
    textView_->onFindShortcut = [c] {
        if (c && c->onFindShortcut)
            c->onFindShortcut();
    };
    const QPointer<EditorTextView> view(textView_);
    // Lets the coordinator scroll without waiting for the queued pass. False tells it that the
    // view is gone and nothing was scrolled.
    coordinator_->immediateScrollApplier = [view](QPointF point) {
        if (!view)
            return false;
        view->scrollTo(point);
        return true;
    };
}

// Joins bursts of changes: three changed signals before the event loop runs give one pass.
void EditorCoordinatorSurface::scheduleSynchronize()
{
    if (synchronizeScheduled_)
        return;
    synchronizeScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so a change published during it schedules another one
            // instead of being lost.
            synchronizeScheduled_ = false;
            synchronize();
        },
        Qt::QueuedConnection);
}

std::optional<QString> EditorCoordinatorSurface::lineCommentToken(EditorLanguageIdentifier language)
{
    return TextDocument::lineCommentToken(language);
}

// Eight per digit plus 18, with at least two digits: 7 lines give 34, 100 lines give 42 and 1000
// give 50. The minimum keeps the text from shifting when a short file grows from 9 to 10 lines.
double EditorCoordinatorSurface::inlineGutterWidth(qint64 lineCount)
{
    const qint64 digits = QString::number(std::max<qint64>(lineCount, 1)).size();
    return double(std::max<qint64>(digits, 2) * 8 + 18);
}

// Can run any number of times. Costly parts are guarded by a revision, signature or token; the
// remaining settings are simply set again on each pass.
void EditorCoordinatorSurface::synchronize()
{
    EditorCoordinator* c = coordinator_;
    if (!c)
        return;
    textView_->setEditable(c->isEditable());
    textView_->lineCommentToken = lineCommentToken(c->document().language);

    const EditorThemeSignature signature = c->theme()->themeSignature();
    // After setCoordinator the stored signature is empty and differs from any real one, so the
    // first pass applies the theme.
    if (signature != lastThemeSignature_) {
        lastThemeSignature_ = signature;
        textView_->applyTheme(c->theme());
    }

    textView_->setShowsDeletionBlockText(c->showsDeletionBlockText());

    if (c->usesInlineGutter())
        textView_->setGutter(inlineGutterWidth(c->buffer().lineCount()), c->inlineGutterLineNumber);
    else
        textView_->setGutter(0, {});

    if (const auto& find = c->findState())
        textView_->setFindMatches(find->matches, find->activeMatchIndex ? std::optional<qint64>(*find->activeMatchIndex) : std::nullopt);
    else
        textView_->setFindMatches({}, std::nullopt);

    // While the coordinator supplies tokens, scheduleTokenization() returns early, so the two
    // sources do not overwrite each other.
    if (c->externalTokens() && c->externalTokensRevision() != lastExternalTokensRevision_) {
        lastExternalTokensRevision_ = c->externalTokensRevision();
        textView_->applyTokens(*c->externalTokens());
    }

    // A diff's rows: pushed only when their revisions moved.
    if (c->decorationRevision() != lastDecorationRevision_) {
        lastDecorationRevision_ = c->decorationRevision();
        textView_->setLineDecorations(c->lineDecorations());
    }
    if (c->deletionBlockRevision() != lastDeletionBlockRevision_) {
        lastDeletionBlockRevision_ = c->deletionBlockRevision();
        textView_->setDeletionBlocks(c->deletionBlocks());
    }
    if (c->widgetRowRevision() != lastWidgetRowRevision_) {
        lastWidgetRowRevision_ = c->widgetRowRevision();
        textView_->setWidgetRows(c->widgetRows());
    }

    // Content.
    if (const auto& store = c->multibufferTextStore()) {
        // The store is edited in place and shared, so a moved content revision is no reason to set
        // it again. Only another store or a new reload token is.
        if (document_ != store || c->multibufferReloadToken() != lastMultibufferReloadToken_) {
            lastMultibufferReloadToken_ = c->multibufferReloadToken();
            document_ = store;
            textView_->setDocument(document_);
            scheduleTokenization();
        }
        lastContentRevision_ = c->contentRevision();
    } else if (c->contentRevision() != lastContentRevision_) {
        // A moved revision does not prove another text. Keeping the document when the texts match
        // avoids a needless replacement and a new round of tokens.
        if (!sameText(document_->makeTextBuffer(), c->buffer())) {
            document_ = editedDocument(c->buffer());
            textView_->setDocument(document_);
            scheduleTokenization();
        }
        lastContentRevision_ = c->contentRevision();
    }

    // Folds belong to the text: a new one comes without them, so they follow it, and before any
    // scroll below is worked out in rows.
    textView_->setHiddenLines(FoldingService::hiddenLineRuns(c->state().foldedLineStarts, c->foldingRanges()));

    // Reported after text and folds are set, because both can change which lines are visible.
    c->updateVisibleLineRange(textView_->tokenizationLineRange());

    // An explicitly requested state wins over the coordinator's remembered one, which is used only
    // until a first state has been applied.
    if (const auto& requested = c->requestedViewState()) {
        applyViewState(*requested);
    } else if (needsInitialViewState_) {
        applyViewState(c->viewState());
    }

    // Comes after the view state so that it overrides the restored caret. It is cleared once
    // applied, otherwise the next pass would pull the caret back.
    if (const auto selection = c->requestedSelection()) {
        const bool top = c->requestedSelectionPlacement() == EditorCoordinator::RevealPlacement::top;
        // For a top placement the last argument is false and revealCaret does the scrolling
        // instead.
        textView_->setSelection(selection->location, selection->location + selection->length, !top);
        if (top)
            textView_->revealCaret(EditorTextView::RevealPlacement::top);
        if (coordinator_)
            coordinator_->clearRequestedSelection();
    }

    // The token keeps one jump from being applied twice, while a new jump to the same line carries
    // a new token and runs.
    if (coordinator_ && c->requestedChangeJump() && c->requestedChangeJump()->token != lastChangeJumpToken_) {
        const EditorCoordinator::ChangeJump jump = *c->requestedChangeJump();
        lastChangeJumpToken_ = jump.token;
        textView_->setSelection(0, 0, false);
        // Lines and columns count from 1 here. A line of 0 or less is taken as 1, and a negative
        // offset becomes 0.
        const qint64 offset = std::max<qint64>(0, document_->offset(std::max<qint64>(jump.line, 1), 1));
        textView_->setSelection(offset, offset, false);
        textView_->scrollToLine(jump.line);
        if (coordinator_)
            coordinator_->clearRequestedChangeJump();
    }

    // The last of the scrolling steps, so an exact position overrides what the selection or the
    // jump scrolled to.
    if (coordinator_ && c->requestedScroll()) {
        textView_->scrollTo(*c->requestedScroll());
        if (coordinator_)
            coordinator_->clearRequestedScroll();
    }

    // Remembered by id rather than cleared, so later passes do not take the focus back after the
    // user has moved it.
    if (coordinator_ && c->requestedFocus() && c->requestedFocus()->id != lastAppliedFocusRequestID_) {
        lastAppliedFocusRequestID_ = c->requestedFocus()->id;
        textView_->setFocus(Qt::OtherFocusReason);
    }
}

// The selection is set without asking for a reveal and the scroll position follows, so the saved
// position is the one that stays.
void EditorCoordinatorSurface::applyViewState(const EditorViewState& state)
{
    textView_->setSelection(std::max<qint64>(state.selection.location, 0), std::max<qint64>(state.selection.location + state.selection.length, 0), false);
    textView_->scrollTo(QPointF(state.scrollHorizontal, state.scrollVertical));
    // A view without a height cannot scroll yet: the state waits for the next pass.
    if (textView_->viewport()->height() > 0) {
        // Any applied state, requested or remembered, ends the initial phase. Until then both are
        // kept and tried again.
        needsInitialViewState_ = false;
        if (coordinator_ && coordinator_->requestedViewState())
            coordinator_->clearRequestedViewState();
    }
}

// Called after edits, document changes and, in long documents, scrolling. It does nothing while
// external tokens are in use.
void EditorCoordinatorSurface::scheduleTokenization()
{
    if (!document_ || !coordinator_ || coordinator_->externalTokens())
        return;
    // An empty text has no tokens. Not asking keeps the placeholder of a file still loading from
    // waking a worker, and loading a grammar, while the file is decoded: on two cores that worker
    // took turns with the UI thread.
    if (document_->length() == 0) {
        // Stops a request made for the previous text, and the tokens still shown from it are
        // removed below.
        tokenization_.cancel();
        if (!textView_->tokens().isEmpty())
            textView_->applyTokens({});
        return;
    }
    SyntaxTokenRequest request;
    request.languageID = lspLanguageID(coordinator_->document().language);
    // Without a line range the request covers the whole text.
    if (document_->lineCount() > wholeDocumentTokenizationLimit) {
        if (const auto range = textView_->tokenizationLineRange())
            request.lineRange = SyntaxTokenRequest::LineRange { range->first, range->second };
    }
    request.documentID = coordinator_->document().id.rawValue;
    const QPointer<EditorCoordinatorSurface> self(this);
    // The text is read when this callback is called, not when the request is made, so edits made
    // in between are included. It gives an empty text once the surface is gone.
    tokenization_.schedule(request, [self] { return self && self->document_ ? self->document_->makeTextBuffer() : TextBuffer(); });
}

} // namespace EditorUI
