/*
 * Holds the model behind one editor: text, selection, undo, scroll offsets, theme and find state,
 * with publish announcing changes. The text lives in a document session or, when one is set, in a
 * multibuffer store, which has an undo history of its own. A session edit raises the revisions,
 * gives the text processor the new buffer, calls the handlers and schedules decorations. What the
 * view is to do once, such as select or scroll, waits in a requested field until a clear call
 * empties it. Large texts are searched on a worker, and a generation number sorts out results that
 * come too late.
 */
#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorUI/Themes/EditorThemeResolver.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"

#include "EditorEngine/EditorMemoryPressure.h"
#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"

#include "EditorEngine/Themes/EditorThemeSelection.h"
#include "EditorEngine/Themes/GitHubLightEditorTheme.h"
#include "EditorEngine/Themes/TokyoNightEditorTheme.h"

#include "DomainCoding/RawValues.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QUuid>

#include <cmath>

namespace EditorUI {

using namespace EditorEngine;
using namespace EditorDomain;

namespace {

constexpr int viewStateNotificationDelayMs = 120;
constexpr int decorationsDebounceMs = 90;
constexpr int automaticCompletionDelayMs = 150;
constexpr int markdownDebounceMs = 150;
constexpr double undoGroupingInterval = 0.7;

EditorUndoManager freshUndoManager()
{
    EditorUndoManager manager;
    manager.groupingInterval = undoGroupingInterval;
    return manager;
}

// Turns negative, infinite and NaN offsets into 0. A stored NaN would never equal itself, so the
// checks for an unchanged scroll position would see a change at each call.
double nonNegative(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

// A whole number with an optional sign that fits 64 bits; none otherwise.
std::optional<qint64> parseWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // toLongLong alone ignores whitespace around the number, so the characters are checked as
    // well: "+12" and "-3" pass, " 12" does not.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'+' || c == u'-')))
            return std::nullopt;
    }
    return value;
}

// Strips tabs and Unicode space separators, the no-break space among them, but no line breaks:
// "12\n" keeps its newline, and parseWholeNumber then refuses it.
QString trimmedHorizontally(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto horizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && horizontal(text[start]))
        ++start;
    while (end > start && horizontal(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

EditorCoordinator::EditorCoordinator(const QString& text, const EditorDocumentDescriptor& document, EditorThemeMode themeMode, bool isEditable,
    HostCommandHandler handler, QObject* parent)
    : EditorCoordinator(TextBuffer(text), document, themeMode, isEditable, std::move(handler), parent)
{
}

// textProcessor_ reads session_ while the members are initialized, which happens in the order of
// their declaration, so the class must declare session_ first.
EditorCoordinator::EditorCoordinator(const TextBuffer& buffer, const EditorDocumentDescriptor& document, EditorThemeMode themeMode, bool isEditable,
    HostCommandHandler handler, QObject* parent)
    : QObject(parent)
    , hostCommandHandler(std::move(handler))
    , session_(document, buffer, 0, EditorSelection(0, 0), EditorMode::insert, freshUndoManager())
    , textProcessor_(session_.buffer())
    , multibufferUndoManager_(freshUndoManager())
{
    construct(document, themeMode, isEditable);
}

void EditorCoordinator::construct(const EditorDocumentDescriptor& document, EditorThemeMode themeMode, bool isEditable)
{
    // The random part gives this editor a focus target of its own, so a request without an
    // explicit target does not reach another editor.
    localFocusTargetID_ = { QStringLiteral("editor.local.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() };
    document_ = document;
    themeMode_ = themeMode;
    themeSelectionRaw_ = DomainCoding::rawValue(themeMode);
    theme_ = resolvedTheme(themeMode, std::nullopt);
    isEditable_ = isEditable;

    viewStateTimer_.setSingleShot(true);
    viewStateTimer_.setInterval(viewStateNotificationDelayMs);
    connect(&viewStateTimer_, &QTimer::timeout, this, [this] {
        if (viewStateChangeHandler)
            viewStateChangeHandler(viewState_);
    });
    // A pass that returns false ends without a new render revision or a publish, so nothing is
    // redrawn on its account.
    decorationsTimer_.setSingleShot(true);
    decorationsTimer_.setInterval(decorationsDebounceMs);
    connect(&decorationsTimer_, &QTimer::timeout, this, [this] {
        if (recomputeDecorations()) {
            ++renderRevision_;
            publish();
        }
    });
    markdownTimer_.setSingleShot(true);
    markdownTimer_.setInterval(markdownDebounceMs);
    connect(&markdownTimer_, &QTimer::timeout, this, [this] {
        ++markdownRenderRevision_;
        publish();
    });
    automaticCompletionTimer_.setSingleShot(true);
    automaticCompletionTimer_.setInterval(automaticCompletionDelayMs);
    // The waiting request is taken out before it runs, so it cannot run twice, and one stored
    // while it runs is not wiped. After replaceDocument there is none left to take.
    connect(&automaticCompletionTimer_, &QTimer::timeout, this, [this] {
        if (const auto pending = std::exchange(automaticCompletion_, std::nullopt))
            requestAutomaticCompletion(*pending);
    });

    // Runs at once, without the timer. The result is not needed, since nobody can have connected
    // to this object during its construction.
    recomputeDecorations();

    // Delivered on this thread; the connection ends with the coordinator.
    memoryPressure_ = connect(&EditorMemoryPressure::instance(), &EditorMemoryPressure::memoryPressure, this,
        [this](int level) { trimUndoHistory(EditorMemoryPressure::undoByteBudget(level)); });
}

EditorCoordinator::~EditorCoordinator()
{
    disconnect(memoryPressure_);
    // A running search holds its own copy of the text and shares only this flag, so it is asked to
    // stop and not waited for.
    if (findSearchCancelled_)
        findSearchCancelled_->store(true);
    // A closed file's parse tree goes with it; kept, a large one would hold hundreds of megabytes.
    if (!document_.id.rawValue.isEmpty())
        EditorEngine::SyntaxTokenPipeline().releaseDocument(document_.id.rawValue);
    // Pending notifications and passes die with their timers; no handler runs from here.
}

// ---- Text ----

QString EditorCoordinator::text()
{
    if (multibufferTextStore_) {
        // The composed text is built on demand and kept until an edit or another store marks it
        // stale, so repeated calls between edits do not compose it again.
        if (composedTextIsStale_ || composedText_.isNull()) {
            composedTextIsStale_ = false;
            composedText_ = multibufferTextStore_->composedText();
        }
        return composedText_;
    }
    return session_.buffer().storage();
}

// Replaces the whole text of the session and passes the current selection along. Without a change
// the revisions stay as they are and the document handler is not called.
void EditorCoordinator::setText(const QString& text)
{
    const auto change = session_.replaceText(text, session_.selection(), EditorDocumentChangeSource::typing(), now());
    if (!change) {
        publish();
        return;
    }
    ++contentRevision_;
    // The processor needs the new buffer before decorations or completions are worked out from it.
    textProcessor_.setBuffer(session_.buffer());
    ++renderRevision_;
    scheduleDecorations();
    if (documentChangeHandler)
        documentChangeHandler(*change, session_.buffer());
    // The follow-up gets the offset just behind the inserted text: two characters inserted at
    // offset 10 give 12. The text before the change is untouched, so the new buffer finds the same
    // start offset as the old one.
    if (!suppressAutomaticCompletion_)
        runCompletionFollowUp(change->textChange, buffer().offset(change->textChange.range.start) + change->textChange.insertedText.size());
    suppressAutomaticCompletion_ = false;
    publish();
}

// Applies one edit at a range, with the selection that is to stand after it. With a store set, the
// session's text stays untouched and recordStoreEdit does the bookkeeping that the session would
// do otherwise.
void EditorCoordinator::applyEdit(const Utf16Range& range, const QString& replacement, const EditorSelection& selection)
{
    if (multibufferTextStore_) {
        const TextChange change = multibufferTextStore_->replaceCharacters(range.location, range.length, replacement);
        recordStoreEdit(change, range, selection);
        return;
    }
    const auto change = session_.replaceCharacters(range, replacement, selection, EditorDocumentChangeSource::typing(), now());
    // The text stayed the same, but the caret may still have moved, so the selection is taken
    // over.
    if (!change) {
        session_.select(clamped(selection));
        updateViewStateSelection(selection);
        return;
    }
    ++contentRevision_;
    textProcessor_.setBuffer(session_.buffer());
    updateViewStateSelection(selection);
    if (documentChangeHandler)
        documentChangeHandler(*change, session_.buffer());
    if (onAppliedEdit)
        onAppliedEdit(*change);
    scheduleDecorations();
    suppressAutomaticCompletion_ = false;
    // Replacing three characters at offset 20 with four gives 24, the end of the new text.
    runCompletionFollowUp(change->textChange, range.location + replacement.size());
    contentChanged();
}

void EditorCoordinator::recordStoreEdit(const TextChange& change, const Utf16Range& range, const EditorSelection& selection)
{
    // Read before select moves it, since the undo record needs the selection from both sides of
    // the edit.
    const EditorSelection before = session_.selection();
    // The store's own report: what it replaced and inserted, where it did.
    multibufferUndoManager_.record(EditorEditOperation { Utf16Range { range.location, change.replacedText.size() }, change.replacedText,
        change.insertedText, before, selection, EditorEditKind::typing, now() });
    composedTextIsStale_ = true;
    ++contentRevision_;
    session_.select(clamped(selection));
    updateViewStateSelection(selection);
    // The revision has already risen, so the change is reported as the step from the one before:
    // once 41 has become 42, it carries 41 and 42.
    if (onAppliedEdit)
        onAppliedEdit(EditorDocumentSessionChange { document_, contentRevision_ - 1, contentRevision_,
            TextEdit { change.range, change.insertedText }, change, before, selection, EditorDocumentChangeSource::typing() });
    contentChanged();
}

// Carries out one undo or redo step on the store. Nothing is recorded here, or the undo would
// itself become a new edit to undo.
void EditorCoordinator::applyStoreStep(const EditorEditOperation& step)
{
    const TextChange change = multibufferTextStore_->replaceCharacters(step.replacedRange.location, step.replacedRange.length, step.insertedText);
    composedTextIsStale_ = true;
    ++contentRevision_;
    const EditorSelection after = clamped(step.afterSelection);
    session_.select(after);
    updateViewStateSelection(after);
    // The view did not make this change, so it is asked to show the caret where the step left it.
    requestedSelection_ = after;
    requestedSelectionPlacement_ = RevealPlacement::nearest;
    // Raised here but not in recordStoreEdit: an undo changes the text without an edit passing
    // through applyEdit.
    ++multibufferReloadToken_;
    completionState_.close();
    scheduleDecorations();
    if (onAppliedEdit)
        onAppliedEdit(EditorDocumentSessionChange { document_, contentRevision_ - 1, contentRevision_, TextEdit { change.range, step.insertedText },
            change, EditorSelection(step.replacedRange.location, 0), after, EditorDocumentChangeSource::silent() });
    contentChanged();
}

void EditorCoordinator::undo() { step(true); }

void EditorCoordinator::redo() { step(false); }

// Undo and redo differ only in the manager call. The store and the session have separate
// histories, and the one that holds the current text is used; with nothing to undo, no state
// changes.
void EditorCoordinator::step(bool backward)
{
    if (multibufferTextStore_) {
        const auto operation = backward ? multibufferUndoManager_.undo(now()) : multibufferUndoManager_.redo(now());
        if (operation)
            applyStoreStep(*operation);
        return;
    }
    const auto change = backward ? session_.undo(now()) : session_.redo(now());
    if (!change)
        return;
    ++contentRevision_;
    textProcessor_.setBuffer(session_.buffer());
    updateViewStateSelection(session_.selection());
    // Only the selection comes from the step. The scroll offsets are the current ones, so
    // restoring this state does not bring back an older scroll position.
    requestedViewState_ = EditorViewState { session_.selection(), nonNegative(viewState_.scrollHorizontal), nonNegative(viewState_.scrollVertical) };
    completionState_.close();
    if (documentChangeHandler)
        documentChangeHandler(*change, session_.buffer());
    if (onAppliedEdit)
        onAppliedEdit(*change);
    scheduleDecorations();
    contentChanged();
}

bool EditorCoordinator::canUndo() const { return multibufferTextStore_ ? multibufferUndoManager_.canUndo() : session_.canUndo(); }

bool EditorCoordinator::canRedo() const { return multibufferTextStore_ ? multibufferUndoManager_.canRedo() : session_.canRedo(); }

// Starts over with another text in the same coordinator. What belongs to the old text is dropped
// or outdated first, while the theme, the line layout, an open find query and the completion
// provider stay.
void EditorCoordinator::replaceDocument(const TextBuffer& buffer, const EditorDocumentDescriptor& document)
{
    automaticCompletionTimer_.stop();
    automaticCompletion_.reset();
    pendingCompletionRequest_.reset();
    // Marks completion requests still under way as belonging to the old text.
    ++completionRequestGeneration_;
    // Definitions and references of the old text are not taken when they arrive.
    clearPendingNavigation();
    completionState_.close();
    requestedViewState_.reset();
    // A new session also means an empty undo history, so undo cannot bring the former document's
    // text into this one.
    session_ = EditorDocumentSession(document, buffer, 0, EditorSelection(0, 0), EditorMode::insert, freshUndoManager());
    multibufferTextStore_.reset();
    multibufferUndoManager_ = freshUndoManager();
    composedTextIsStale_ = false;
    composedText_ = QString();
    // Counts on across documents although the session starts again at 0, so the new text does not
    // share a number with the old one.
    ++contentRevision_;
    ++renderRevision_;
    document_ = document;
    // A preview that is showing gets the new document without the debounce.
    if (document_.language == EditorLanguageIdentifier::markdown && markdownViewStyle_ != MarkdownViewStyle::source)
        ++markdownRenderRevision_;
    // Folds and breakpoints of the old text mean nothing in the new one.
    state_ = FileEditorState();
    textProcessor_ = DefaultTextProcessor(session_.buffer());
    // The processor was just made anew and does not know the provider yet.
    textProcessor_.setCompletionProvider(completionProvider_);
    // An open find keeps its query; findNext or findPrevious searches the new text before it
    // steps.
    findMatchesStale_ = findState_.has_value();
    // Ranges of the old text are not shown over the new one, nor taken when a pass over it ends.
    if (externalFoldingRanges_.isEmpty())
        foldingRanges_.clear();
    ++decorationGeneration_;
    recomputeDecorations();
    viewState_ = EditorViewState { EditorSelection(0, 0), 0, 0 };
    // Bypasses the throttle and stops its timer, so a notification left from the old document does
    // not follow this one.
    notifyViewStateNow();
    publish();
}

// Lets the indentation policy compute the complete new text and sets that as one change. The
// selection goes into the session first, because the policy reads it from there, and an open
// completion list is closed.
TextEditResult EditorCoordinator::applySmartEdit(EditorSmartEditCommand command, const EditorSelection& selection)
{
    session_.select(clamped(selection));
    completionState_.close();
    automaticCompletionTimer_.stop();
    ++completionRequestGeneration_;
    const TextEditResult result = indentationPolicy_.apply(command, session_.buffer(), session_.selection());
    // Makes setText skip its completion follow-up, so a smart edit does not bring up a list.
    suppressAutomaticCompletion_ = true;
    setText(result.text);
    return result;
}

void EditorCoordinator::jumpToChange(qint64 line)
{
    // Lines count from 1: in a text of 120 lines, 0 becomes 1 and 500 becomes 120.
    const qint64 target = std::min(std::max<qint64>(buffer().lineCount(), 1), std::max<qint64>(1, line));
    const EditorSelection caret = clamped(EditorSelection(buffer().offset(target, 1), 0));
    session_.select(caret);
    updateViewStateSelection(caret);
    // The token rises with each jump, so a second jump to the same line is still a new request.
    requestedChangeJump_ = ChangeJump { target, ++changeJumpToken_ };
    publish();
}

void EditorCoordinator::clearRequestedChangeJump()
{
    requestedChangeJump_.reset();
    publish();
}

EditorRange EditorCoordinator::selectionRange() const
{
    const EditorSelection s = session_.selection();
    return EditorRange(buffer().lineColumn(s.location), buffer().lineColumn(s.location + s.length));
}

// A null store puts the session's buffer back in charge. The stale mark keeps text() from
// returning what an earlier store had composed.
void EditorCoordinator::setMultibufferTextStore(std::shared_ptr<MultibufferTextStore> store)
{
    multibufferTextStore_ = std::move(store);
    composedTextIsStale_ = true;
    publish();
}

// Matches are only marked as outdated here; the search is left to the next find step, so typing
// with find open does not wait for it.
void EditorCoordinator::contentChanged()
{
    if (findState_)
        findMatchesStale_ = true;
    publish();
}

// ---- Selection and view state ----

EditorSelection EditorCoordinator::clamped(const EditorSelection& selection) const
{
    // With a store set, offsets refer to its composed text, whose length can differ from that of
    // the session's buffer.
    const qint64 length = multibufferTextStore_ ? multibufferTextStore_->length() : buffer().utf16Length();
    const qint64 location = std::min(length, std::max<qint64>(0, selection.location));
    // In a text of length 100, a selection of 10 at 95 becomes 5 at 95, and one at 140 becomes an
    // empty one at 100.
    return EditorSelection(location, std::min(length - location, std::max<qint64>(0, selection.length)));
}

// Takes over a selection that is already visible in the view, so unlike select it leaves no
// request behind. It publishes only when it closes the completion list.
void EditorCoordinator::updateSelection(qint64 location, qint64 length)
{
    const EditorSelection selection = clamped(EditorSelection(location, length));
    if (selection == session_.selection())
        return;
    session_.select(selection);
    updateViewStateSelection(selection);
    // A caret that left the word being completed closes the list.
    if (selection.length == 0 && completionState_.session && completionState_.session->replacementRange) {
        const EditorRange range = *completionState_.session->replacementRange;
        const qint64 start = buffer().offset(range.start);
        const qint64 end = buffer().offset(range.end);
        // Both ends still belong to the word: for a word from 10 to 14, carets at 10 and 14 keep
        // the list open, while 9 and 15 close it.
        if (selection.location < start || selection.location > std::max(start, end)) {
            completionState_.close();
            publish();
        }
    }
}

// An unchanged selection returns early and does not start the notification timer.
void EditorCoordinator::updateViewStateSelection(const EditorSelection& selection)
{
    const EditorSelection value = clamped(selection);
    if (value == viewState_.selection)
        return;
    viewState_.selection = value;
    caretOffsetDiagnostic_ = value.location;
    scheduleViewStateNotification();
}

// Changes at 0, 50 and 100 ms lead to a single call at about 120 ms, with the state of the third.
void EditorCoordinator::scheduleViewStateNotification()
{
    // A throttle: the pending notification carries the newest state when it fires.
    if (!viewStateTimer_.isActive())
        viewStateTimer_.start();
}

void EditorCoordinator::notifyViewStateNow()
{
    // Stopped first, or the same state would be reported a second time when the timer fires.
    viewStateTimer_.stop();
    if (viewStateChangeHandler)
        viewStateChangeHandler(viewState_);
}

// For a selection made by code: the session takes it at once, and the request tells the view to
// show it.
void EditorCoordinator::select(qint64 location, qint64 length)
{
    const EditorSelection selection = clamped(EditorSelection(location, length));
    requestedSelection_ = selection;
    requestedSelectionPlacement_ = RevealPlacement::nearest;
    session_.select(selection);
    publish();
}

void EditorCoordinator::selectRange(const EditorRange& range, RevealPlacement placement)
{
    const qint64 start = buffer().offset(range.start);
    const qint64 end = buffer().offset(range.end);
    // A range that ends before it starts becomes a caret at its start: offsets 30 and 20 give
    // location 30 with length 0.
    const EditorSelection selection(std::max<qint64>(0, start), std::max<qint64>(0, end - start));
    requestedSelection_ = selection;
    requestedSelectionPlacement_ = placement;
    session_.select(clamped(selection));
    updateViewStateSelection(selection);
    publish();
}

// Takes the offset the view has scrolled to. It does not publish, unlike setScrollPosition,
// because the view already stands there.
void EditorCoordinator::updateScrollOffset(double horizontal, double vertical)
{
    horizontal = nonNegative(horizontal);
    vertical = nonNegative(vertical);
    if (horizontal == viewState_.scrollHorizontal && vertical == viewState_.scrollVertical)
        return;
    viewState_.scrollHorizontal = horizontal;
    viewState_.scrollVertical = vertical;
    scrollVerticalDiagnostic_ = vertical;
    scheduleViewStateNotification();
}

// An axis that is not given keeps its offset: at 40 across and 300 down, a vertical value of 500
// alone requests 40 and 500.
void EditorCoordinator::setScrollPosition(std::optional<double> horizontal, std::optional<double> vertical)
{
    const double x = horizontal ? nonNegative(*horizontal) : viewState_.scrollHorizontal;
    const double y = vertical ? nonNegative(*vertical) : viewState_.scrollVertical;
    if (x == viewState_.scrollHorizontal && y == viewState_.scrollVertical)
        return;
    viewState_.scrollHorizontal = x;
    viewState_.scrollVertical = y;
    requestedViewState_ = viewState_;
    notifyViewStateNow();
    publish();
}

// A saved state may come from a longer text, so its selection is clamped and its offsets are
// cleaned before the view is asked to take it.
void EditorCoordinator::restoreViewState(const EditorViewState& state)
{
    viewState_ = EditorViewState { clamped(state.selection), nonNegative(state.scrollHorizontal), nonNegative(state.scrollVertical) };
    requestedViewState_ = viewState_;
    session_.select(viewState_.selection);
    notifyViewStateNow();
    publish();
}

void EditorCoordinator::requestScroll(QPointF point)
{
    // When the applier returns true, the scroll is done and no request is left behind.
    if (immediateScrollApplier && immediateScrollApplier(point))
        return;
    requestedScroll_ = point;
    publish();
}

void EditorCoordinator::clearRequestedSelection()
{
    requestedSelection_.reset();
    // The placement belongs to the request and goes back to its default with it.
    requestedSelectionPlacement_ = RevealPlacement::nearest;
    publish();
}

void EditorCoordinator::clearRequestedViewState()
{
    requestedViewState_.reset();
    publish();
}

void EditorCoordinator::clearRequestedScroll()
{
    requestedScroll_.reset();
    publish();
}

void EditorCoordinator::updateVisibleLineRange(std::optional<std::pair<qint64, qint64>> range)
{
    // Scrolling within the same lines ends here without a publish.
    if (range == visibleLineRange_)
        return;
    visibleLineRange_ = range;
    publish();
}

void EditorCoordinator::setStickyHeaderDiagnostic(const QString& text)
{
    if (text == stickyHeaderDiagnostic_)
        return;
    stickyHeaderDiagnostic_ = text;
    publish();
}

void EditorCoordinator::setExternalTokens(std::optional<QList<EditorSyntaxToken>> tokens)
{
    // The lists are not compared, so the revision rises even for equal tokens. An empty optional
    // takes the external tokens away.
    ++externalTokensRevision_;
    externalTokens_ = std::move(tokens);
    publish();
}

void EditorCoordinator::focus(const FocusManagement::FocusRequest& request)
{
    requestedFocus_ = request;
    publish();
}

void EditorCoordinator::requestFocus(const FocusManagement::FocusReason& reason) { requestFocus(localFocusTargetID_, reason); }

void EditorCoordinator::requestFocus(const FocusManagement::FocusTargetID& target, const FocusManagement::FocusReason& reason)
{
    // A fresh id tells two requests apart even when target and reason are the same.
    requestedFocus_ = FocusManagement::FocusRequest { QUuid::createUuid(), target, reason };
    publish();
}

// ---- Theme, layout, commands ----

void EditorCoordinator::applyThemeMode(EditorThemeMode mode) { applyThemeSelection(DomainCoding::rawValue(mode), std::nullopt); }

void EditorCoordinator::applyThemeSelection(const QString& raw, std::optional<ColorScheme> colorScheme)
{
    themeSelectionRaw_ = raw;
    const EditorThemeSelection selection = EditorThemeSelection::fromRawValue(raw);
    // A selection that is not a mode leaves themeMode_ at the last one; the theme itself is
    // resolved from the raw value either way.
    if (const auto* mode = std::get_if<EditorThemeMode>(&selection.value))
        themeMode_ = *mode;
    theme_ = EditorThemeResolver::resolve(raw, colorScheme, InstalledVSCodeThemeStore::shared());
    ++renderRevision_;
    publish();
}

void EditorCoordinator::colorSchemeDidChange(ColorScheme scheme)
{
    const EditorThemeSelection selection = EditorThemeSelection::fromRawValue(themeSelectionRaw_);
    const auto* mode = std::get_if<EditorThemeMode>(&selection.value);
    // Only the system mode follows the desktop's color scheme; a fixed mode or another chosen
    // theme stays as it is.
    if (mode == nullptr || *mode != EditorThemeMode::system)
        return;
    theme_ = resolvedTheme(EditorThemeMode::system, effectiveColorScheme(scheme));
    publish();
}

void EditorCoordinator::setEditable(bool editable)
{
    isEditable_ = editable;
    publish();
}

void EditorCoordinator::setLineLayoutMode(EditorLineLayoutMode mode)
{
    lineLayoutMode_ = mode;
    publish();
}

void EditorCoordinator::toggleLineLayoutMode()
{
    setLineLayoutMode(lineLayoutMode_ == EditorLineLayoutMode::horizontalScroll ? EditorLineLayoutMode::fullLineWidth : EditorLineLayoutMode::horizontalScroll);
}

// The descriptor is held here and in the session, so both copies must change together.
void EditorCoordinator::updateDocumentDescriptor(const EditorDocumentDescriptor& document)
{
    document_ = document;
    session_.setDocument(document);
    publish();
}

void EditorCoordinator::setUsesInlineGutter(bool uses)
{
    usesInlineGutter_ = uses;
    publish();
}

// Returns whether the command was carried out here; false leaves it to the caller.
bool EditorCoordinator::handleEditorCommand(const EditorCommand& command)
{
    if (const auto* fold = std::get_if<EditorCommand::ToggleFold>(&command.value)) {
        toggleFold(fold->line);
        return true;
    }
    if (const auto* layout = std::get_if<EditorCommand::SetLineLayout>(&command.value)) {
        setLineLayoutMode(layout->layout == EditorLineLayoutPreference::fullLineWidth ? EditorLineLayoutMode::fullLineWidth : EditorLineLayoutMode::horizontalScroll);
        return true;
    }
    const auto* action = std::get_if<EditorCommand::Action>(&command.value);
    if (!action)
        return false;
    switch (*action) {
    case EditorCommand::Action::closeCompletion:
        closeCompletion();
        return true;
    case EditorCommand::Action::requestDefinition:
        goToDefinitionAtCaret();
        return true;
    case EditorCommand::Action::requestReferences:
        findReferencesAtCaret();
        return true;
    default:
        return false;
    }
}

// ---- Find and go to line ----

bool EditorCoordinator::refreshFindMatches(bool selects)
{
    // True means there is nothing to wait for; false means a worker is searching and
    // finishFindSearch will bring the matches.
    if (!findState_)
        return true;
    findMatchesStale_ = false;
    // cancelFindSearch clears the steps, but those that wait for matches must survive the restart
    // of a search, so they are put back after it.
    const qint64 steps = pendingFindSteps_;
    cancelFindSearch();
    pendingFindSteps_ = steps;
    // A copy, so the worker goes on reading this text while edits replace the session's buffer.
    const TextBuffer text = buffer();
    if (findState_->query.isEmpty() || text.utf16Length() <= synchronousFindLength) {
        findSearching_ = false;
        findState_->updateMatches(findState_->query.isEmpty() ? QList<EditorRange>() : text.ranges(findState_->query, findState_->isCaseSensitive));
        return true;
    }
    // A big text is searched on a worker, so the key that changed the query shows at once; each
    // newer query gives up the search before it.
    findSearching_ = true;
    findSearchSelects_ = selects;
    // Taken after cancelFindSearch has raised it. If this search runs as 5 and a newer one makes
    // it 6, the result of 5 is ignored when it arrives.
    const qint64 generation = findSearchGeneration_;
    // Shared with the worker, because the coordinator lets go of its own pointer when it cancels
    // while the search may still read the flag.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    findSearchCancelled_ = cancelled;
    auto* watcher = new QFutureWatcher<QList<EditorRange>>(this);
    // Connected before the future is set, so the end of a very quick search is not missed. The
    // watcher is released whether or not its result is still wanted.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == findSearchGeneration_ && findState_)
            finishFindSearch(watcher->future().result());
    });
    // At the interface's priority, not with the background passes: the user waits for it.
    watcher->setFuture(QtConcurrent::run([text, query = findState_->query, caseSensitive = findState_->isCaseSensitive, cancelled] {
        return text.ranges(query, caseSensitive, *cancelled);
    }));
    return false;
}

// Runs only for the newest search, and only while find is still open.
void EditorCoordinator::finishFindSearch(QList<EditorRange> matches)
{
    findSearching_ = false;
    findSearchCancelled_.reset();
    findState_->updateMatches(matches);
    const bool stepped = pendingFindSteps_ != 0;
    // Replays the steps made during the search: 2 advances twice, -1 goes back once.
    for (qint64 steps = std::exchange(pendingFindSteps_, 0); steps != 0; steps += steps > 0 ? -1 : 1)
        findState_->advanceActiveMatch(steps < 0);
    publish();
    // A step asks for its match to be shown, even if the search was started without selecting.
    if (findSearchSelects_ || stepped)
        selectActiveMatch();
}

void EditorCoordinator::selectActiveMatch()
{
    if (findState_) {
        if (const auto match = findState_->activeMatch())
            selectRange(*match);
    }
}

void EditorCoordinator::openFind(const std::optional<QString>& query)
{
    isGoToLineOpen_ = false;
    QString cleaned = query.value_or(QString());
    // The query is a single line, so a text such as "ab", a line break and "cd" becomes "abcd".
    cleaned.remove(u'\n');
    if (!findState_)
        findState_ = EditorFindState {};
    // Opening find without a query keeps the former one if find was already open.
    if (!cleaned.isEmpty())
        findState_->query = cleaned;
    // Rises even when find is open already, so asking again can move the focus back to it.
    ++findFocusToken_;
    pendingFindSteps_ = 0;
    const bool found = refreshFindMatches();
    publish();
    // Without matches yet there is nothing to select; the worker's result is awaited instead.
    if (found)
        selectActiveMatch();
}

void EditorCoordinator::updateFindQuery(const QString& query)
{
    if (!findState_)
        return;
    findState_->query = query;
    // Steps that waited for the old query are dropped, since refreshFindMatches would carry them
    // over to the new one.
    pendingFindSteps_ = 0;
    const bool found = refreshFindMatches();
    publish();
    if (found)
        selectActiveMatch();
}

void EditorCoordinator::setFindCaseSensitive(bool caseSensitive)
{
    if (!findState_ || findState_->isCaseSensitive == caseSensitive)
        return;
    findState_->isCaseSensitive = caseSensitive;
    pendingFindSteps_ = 0;
    const bool found = refreshFindMatches();
    publish();
    if (found)
        selectActiveMatch();
}

void EditorCoordinator::findNext()
{
    if (!findState_)
        return;
    // Matches of an older text would select the wrong ranges: the step waits for a new search.
    if ((findMatchesStale_ && !refreshFindMatches()) || findSearching_) {
        // The step is kept, not lost, and finishFindSearch applies it once the matches are there.
        ++pendingFindSteps_;
        return;
    }
    findState_->advanceActiveMatch(false);
    publish();
    selectActiveMatch();
}

void EditorCoordinator::findPrevious()
{
    if (!findState_)
        return;
    if ((findMatchesStale_ && !refreshFindMatches()) || findSearching_) {
        // Counts the other way, so a next and a previous step during one search cancel each other
        // out.
        --pendingFindSteps_;
        return;
    }
    findState_->advanceActiveMatch(true);
    publish();
    selectActiveMatch();
}

// A search still running is cancelled as well; its late result meets an older generation and is
// dropped.
void EditorCoordinator::closeFind()
{
    findState_.reset();
    findMatchesStale_ = false;
    cancelFindSearch();
    publish();
}

void EditorCoordinator::closeFindFocusingEditor()
{
    closeFind();
    requestFocus(FocusManagement::FocusReason::userInteraction());
}

// Does not wait for the worker: the new generation voids its result and the flag asks it to end
// early. It may be called with no search running. Waiting steps are lost, so a caller that needs
// them must save them first.
void EditorCoordinator::cancelFindSearch()
{
    findSearching_ = false;
    pendingFindSteps_ = 0;
    ++findSearchGeneration_;
    if (findSearchCancelled_)
        findSearchCancelled_->store(true);
    findSearchCancelled_.reset();
}

void EditorCoordinator::openGoToLine()
{
    // Find and go to line exclude each other; openFind closes this one in turn.
    findState_.reset();
    cancelFindSearch();
    isGoToLineOpen_ = true;
    publish();
}

void EditorCoordinator::closeGoToLine()
{
    isGoToLineOpen_ = false;
    publish();
}

void EditorCoordinator::closeGoToLineFocusingEditor()
{
    closeGoToLine();
    requestFocus(FocusManagement::FocusReason::userInteraction());
}

bool EditorCoordinator::goToLine(const QString& entry)
{
    const qsizetype colon = entry.indexOf(u':');
    QStringList parts;
    for (const QString& part : colon < 0 ? QStringList { entry } : QStringList { entry.left(colon), entry.mid(colon + 1) }) {
        if (!part.isEmpty())
            parts.append(trimmedHorizontally(part));
    }
    if (parts.isEmpty())
        return false;
    const auto line = parseWholeNumber(parts[0]);
    // Entries that are refused leave go to line open and the caret where it was.
    if (!line)
        return false;
    const qint64 column = parts.size() > 1 ? parseWholeNumber(parts[1]).value_or(1) : 1;
    isGoToLineOpen_ = false;
    goToLine(*line, column);
    requestFocus(FocusManagement::FocusReason::navigation());
    return true;
}

void EditorCoordinator::goToLine(qint64 line, qint64 column)
{
    const qint64 target = std::min(std::max<qint64>(buffer().lineCount(), 1), std::max<qint64>(1, line));
    const EditorPosition position(target, std::max<qint64>(1, column));
    selectRange(EditorRange(position, position));
}

// ---- Memory pressure and derived values ----

bool EditorCoordinator::exceedsLargeFilePolicy(const EditorLargeFilePolicy& policy) const
{
    return policy.exceedsLimits(buffer().utf8Length(), buffer().lineCount());
}

// Counts both histories, because the session keeps its own while a store is set.
qint64 EditorCoordinator::undoHistoryByteCount() const
{
    return multibufferUndoManager_.storedTextByteCount() + session_.undoManager().storedTextByteCount();
}

// Both histories get the whole budget, so with 1 MB they may together still hold about 2 MB.
void EditorCoordinator::trimUndoHistory(qint64 byteBudget)
{
    multibufferUndoManager_.trim(byteBudget);
    session_.trimUndoHistory(byteBudget);
}

} // namespace EditorUI
