#pragma once

#include "EditorUI/Model/EditorCompletionSourceStatus.h"

#include "EditorEngine/CompletionProvider.h"
#include "EditorEngine/DefinitionProvider.h"
#include "EditorEngine/CompletionState.h"
#include "EditorEngine/CompletionTriggerPolicy.h"
#include "EditorEngine/EditorDocumentSession.h"
#include "EditorEngine/EditorFindState.h"
#include "EditorEngine/EditorIndentationPolicy.h"
#include "EditorEngine/EditorLargeFilePolicy.h"
#include "EditorEngine/EditorReferencesState.h"
#include "EditorEngine/FileEditorState.h"
#include "EditorEngine/FoldingRange.h"
#include "EditorEngine/GutterContributor.h"
#include "EditorEngine/MultibufferTextStore.h"
#include "EditorEngine/ReferenceProvider.h"
#include "EditorEngine/TextProcessor.h"
#include "EditorEngine/Themes/ColorScheme.h"
#include "EditorEngine/Themes/EditorLineLayoutMode.h"
#include "EditorEngine/Themes/EditorTheme.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EditorDomain/EditorDeletionBlock.h"
#include "EditorDomain/EditorDiagnostic.h"
#include "EditorDomain/EditorDocumentDescriptor.h"
#include "EditorDomain/EditorHostCommand.h"
#include "EditorDomain/EditorLineDecoration.h"
#include "EditorDomain/EditorSyntaxToken.h"
#include "EditorDomain/EditorWidgetRow.h"
#include "EditorDomain/EditorWindowState.h"
#include "EditorDomain/GutterItem.h"

#include "FocusManagement/FocusableTarget.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace EditorUI {

// The model behind one editor surface: the document session with its undo history, the text as
// the views see it, selection and scroll, theme, find and go-to-line, completion, definitions and
// references, gutter glyphs, folding, diagnostics, the diff views' rows and the Markdown refresh.
// Main thread. Every change of what a view shows emits `changed()`; hosts compare the revision
// counters and one-shot requests with what they pushed last and push only what differs.
//
// Edits from a view arrive as offsets (`applyEdit`): the view's line model and the session's
// differ at a final line break, so lines and columns would land text on the wrong side of it.
class EditorCoordinator final : public QObject, public FocusManagement::FocusableTarget {
    Q_OBJECT
public:
    using EditorDocumentDescriptor = EditorDomain::EditorDocumentDescriptor;
    using EditorSelection = EditorDomain::EditorSelection;
    using HostCommandHandler = std::function<void(const EditorDomain::EditorHostCommand&)>;
    using Clock = std::function<QDateTime()>;

    struct ChangeJump {
        qint64 line = 1;
        qint64 token = 0;
        bool operator==(const ChangeJump&) const = default;
    };

    EditorCoordinator(const QString& text, const EditorDocumentDescriptor& document, EditorEngine::EditorThemeMode themeMode, bool isEditable,
        HostCommandHandler hostCommandHandler = {}, QObject* parent = nullptr);
    // Adopts a decoded snapshot without copying it.
    EditorCoordinator(const EditorEngine::TextBuffer& buffer, const EditorDocumentDescriptor& document, EditorEngine::EditorThemeMode themeMode,
        bool isEditable, HostCommandHandler hostCommandHandler = {}, QObject* parent = nullptr);
    ~EditorCoordinator() override;

    // Undo grouping and request stamps read this; tests give a fake clock.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // ---- Text (edits, undo, replacement) ----
    // The text; built from the session's storage when read, never kept per keystroke.
    QString text();
    void setText(const QString& text);
    const EditorEngine::TextBuffer& buffer() const { return session_.buffer(); }
    qint64 documentVersion() const { return session_.version(); }
    const EditorEngine::EditorDocumentSession& documentSession() const { return session_; }
    const EditorEngine::DefaultTextProcessor& textProcessor() const { return textProcessor_; }

    // An edit the view made to its own copy of the text, as offsets in the text before it.
    void applyEdit(const EditorDomain::Utf16Range& range, const QString& replacement, const EditorSelection& selection);
    // An edit the view made in the shared multi-file store itself: recorded, not applied again.
    void recordStoreEdit(const EditorDomain::TextChange& change, const EditorDomain::Utf16Range& range, const EditorSelection& selection);
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    void replaceDocument(const EditorEngine::TextBuffer& buffer, const EditorDocumentDescriptor& document);
    EditorEngine::TextEditResult applySmartEdit(EditorEngine::EditorSmartEditCommand command, const EditorSelection& selection);
    void jumpToChange(qint64 line);
    void clearRequestedChangeJump();
    EditorDomain::EditorRange selectionRange() const;

    // ---- Multi-file buffer ----
    void setMultibufferTextStore(std::shared_ptr<EditorEngine::MultibufferTextStore> store);
    const std::shared_ptr<EditorEngine::MultibufferTextStore>& multibufferTextStore() const { return multibufferTextStore_; }
    const EditorEngine::EditorUndoManager& multibufferUndoManager() const { return multibufferUndoManager_; }
    qint64 multibufferReloadToken() const { return multibufferReloadToken_; }

    // ---- Selection, view state, focus ----
    void updateSelection(qint64 location, qint64 length);
    void select(qint64 location, qint64 length);
    // Where the editor shows a selection that lies out of sight: at the nearest edge, or near the
    // top with two lines above it for a jump to another place (a definition, a symbol, a reference).
    enum class RevealPlacement { nearest, top };
    void selectRange(const EditorDomain::EditorRange& range, RevealPlacement placement = RevealPlacement::nearest);
    void updateScrollOffset(double horizontal, double vertical);
    void setScrollPosition(std::optional<double> horizontal, std::optional<double> vertical);
    void restoreViewState(const EditorDomain::EditorViewState& state);
    void requestScroll(QPointF point);
    void clearRequestedSelection();
    void clearRequestedViewState();
    void clearRequestedScroll();
    void updateVisibleLineRange(std::optional<std::pair<qint64, qint64>> range);
    void setStickyHeaderDiagnostic(const QString& text);
    void setExternalTokens(std::optional<QList<EditorDomain::EditorSyntaxToken>> tokens);
    void focus(const FocusManagement::FocusRequest& request) override;
    void requestFocus(const FocusManagement::FocusReason& reason);
    void requestFocus(const FocusManagement::FocusTargetID& target, const FocusManagement::FocusReason& reason);
    const FocusManagement::FocusTargetID& localFocusTargetID() const { return localFocusTargetID_; }

    // ---- Theme, layout, descriptor, commands ----
    void applyThemeMode(EditorEngine::EditorThemeMode mode);
    void applyThemeSelection(const QString& raw, std::optional<EditorEngine::ColorScheme> colorScheme);
    void colorSchemeDidChange(EditorEngine::ColorScheme scheme);
    void setEditable(bool editable);
    void setLineLayoutMode(EditorEngine::EditorLineLayoutMode mode);
    void toggleLineLayoutMode();
    void updateDocumentDescriptor(const EditorDocumentDescriptor& document);
    bool handleEditorCommand(const EditorDomain::EditorCommand& command);
    void setUsesInlineGutter(bool uses);

    // ---- Find bar and go to line ----
    void openFind(const std::optional<QString>& query);
    void updateFindQuery(const QString& query);
    void setFindCaseSensitive(bool caseSensitive);
    void findNext();
    void findPrevious();
    void closeFind();
    void closeFindFocusingEditor();
    void openGoToLine();
    void closeGoToLine();
    void closeGoToLineFocusingEditor();
    bool goToLine(const QString& entry);
    void goToLine(qint64 line, qint64 column);

    // ---- Completion ----
    // Installs or removes the provider; without a status one is derived from the provider.
    void setCompletionProvider(std::shared_ptr<EditorEngine::CompletionProvider> provider,
        std::optional<EditorCompletionSourceStatus> sourceStatus = std::nullopt);
    void setCompletionSourceStatus(const EditorCompletionSourceStatus& status);
    void requestCompletion(qint64 offset, EditorEngine::CompletionTriggerKind kind, const std::optional<QString>& triggerCharacter);
    void scheduleAutomaticCompletion(qint64 offset, EditorEngine::CompletionTriggerKind kind, const std::optional<QString>& triggerCharacter);
    void refreshCompletionQuery(qint64 offset);
    // Asks the provider for the selected item's details once; they are used when it is accepted.
    void resolveSelectedCompletion();
    enum class CompletionKeyResult { ignored, consumed };
    struct CompletionKeyOutcome {
        CompletionKeyResult result = CompletionKeyResult::ignored;
        std::optional<EditorEngine::TextEditResult> edit; // an accepted item's edit, already applied
    };
    CompletionKeyOutcome handleCompletionKey(const QString& name);
    // A click on the filtered item at the index: its edit, already applied; none otherwise.
    std::optional<EditorEngine::TextEditResult> acceptCompletion(qsizetype index);
    std::optional<EditorEngine::TextEditResult> applyCompletion(const EditorEngine::CompletionAcceptance& acceptance);
    EditorEngine::CompletionAcceptance mergingResolvedCompletion(EditorEngine::CompletionAcceptance acceptance) const;
    const QHash<QString, EditorEngine::CompletionItem>& resolvedCompletions() const { return resolvedCompletions_; }
    void closeCompletion();
    qint64 completionRequestGeneration() const { return completionRequestGeneration_; }
    // Provider answers that came back, taken or dropped as stale.
    qint64 completionAnswerCount() const { return completionAnswerCount_; }
    // Automatic requests whose caret was weighed once their delay was over, asked for or not.
    qint64 automaticCompletionChecks() const { return automaticCompletionChecks_; }
    void setAutomaticCompletionDelay(int milliseconds) { automaticCompletionTimer_.setInterval(milliseconds); }

    // ---- Definitions and references ----
    void setDefinitionProvider(std::shared_ptr<EditorEngine::DefinitionProvider> provider);
    const std::shared_ptr<EditorEngine::DefinitionProvider>& definitionProvider() const { return definitionProvider_; }
    void setReferenceProvider(std::shared_ptr<EditorEngine::ReferenceProvider> provider);
    void requestDefinition(qint64 offset);
    void goToDefinitionAtCaret();
    void requestReferences(qint64 offset, bool includeDeclaration);
    void findReferencesAtCaret();
    void closeReferences();
    // Escape in the references panel: closed, and the keys go back to the editor's text.
    void closeReferencesFocusingEditor();
    void openDefinitionLocation(const EditorDomain::EditorDefinitionLocation& location);
    void openReferenceLocation(const EditorDomain::EditorReferenceLocation& location);
    void sendHostCommand(const EditorDomain::EditorHostCommand& command);
    // The identifier around an offset; "symbol" where there is none.
    QString symbol(qint64 offset) const;
    // Folders whose files reference previews may read; a location elsewhere is previewed from an
    // empty text. A language server names the files, so none are read until the owner says where.
    // The owner's folders can change while the editor is open: they are asked at every request.
    void setReferencePreviewRoots(std::function<QStringList()> folders) { referencePreviewRoots_ = std::move(folders); }
    void setReferencePreviewRoots(const QStringList& folders)
    {
        setReferencePreviewRoots([folders] { return folders; });
    }
    QStringList referencePreviewRoots() const { return referencePreviewRoots_ ? referencePreviewRoots_() : QStringList(); }
    // A referenced file's text as previews read it (a file url inside the roots, at most 4 MiB,
    // UTF-8); none otherwise. Reads the file, so it runs on a worker.
    static std::optional<EditorEngine::TextBuffer> referencedFileText(const std::optional<QString>& uri, const QStringList& roots);
    // The excerpts around references; reads files, so it runs on a worker. Stops early (and
    // answers nothing) once `cancelled` holds.
    static QHash<QString, EditorEngine::EditorReferencePreview> referencePreviews(const QList<EditorDomain::EditorReferenceLocation>& locations,
        const EditorDomain::EditorDocumentID& currentDocumentID, const EditorEngine::TextBuffer& buffer, const QStringList& roots,
        const std::function<bool()>& cancelled = {});
    const QList<EditorDomain::EditorDefinitionLocation>& definitionLocations() const { return definitionLocations_; }
    const EditorEngine::EditorReferencesState& referencesState() const { return referencesState_; }
    qint64 definitionRequestGeneration() const { return definitionRequestGeneration_; }
    qint64 referenceRequestGeneration() const { return referenceRequestGeneration_; }

    // ---- Decorations, folding, diagnostics, diff rows, Markdown ----
    // The debounced pass, 90 ms after the last text change.
    void scheduleDecorations();
    // The pass at once: gutter glyphs here, folding ranges of the text on a worker. True when
    // the glyphs or supplied ranges changed.
    bool recomputeDecorations();
    qint64 toggleFold(qint64 line);
    qint64 toggleBreakpoint(qint64 line);
    qint64 setState(const EditorEngine::FileEditorState& state);
    void setGutterContributors(QList<std::shared_ptr<EditorEngine::GutterContributor>> contributors);
    const QList<std::shared_ptr<EditorEngine::GutterContributor>>& gutterContributors() const { return gutterContributors_; }
    // Ranges from outside (the diff views) in place of the text's own; optionally all folded.
    void setExternalFoldingRanges(const QList<EditorEngine::FoldingRange>& ranges, bool collapseAll);
    QList<EditorDomain::GutterItem> gutterItems(const EditorEngine::GutterLines& lines, bool includeFolding) const;
    QList<EditorDomain::GutterItem> decorationGlyphs(const EditorEngine::GutterLines& lines) const;
    const QList<EditorDomain::GutterItem>& cachedDecorationGlyphs() const { return cachedDecorationGlyphs_; }
    void setDiagnostics(const QList<EditorDomain::EditorDiagnostic>& diagnostics);
    const QList<EditorDomain::EditorDiagnostic>& diagnostics() const { return diagnostics_; }
    qsizetype errorCount() const;
    qsizetype warningCount() const;
    bool isDiagnosticsPanelOpen() const { return isDiagnosticsPanelOpen_; }
    void openDiagnosticsPanel();
    void closeDiagnosticsPanel();
    void toggleDiagnosticsPanel();
    void revealDiagnostic(const EditorDomain::EditorDiagnostic& diagnostic);
    qint64 setLineDecorations(const QList<EditorDomain::EditorLineDecoration>& decorations);
    qint64 setDeletionBlocks(const QList<EditorDomain::EditorDeletionBlock>& blocks);
    qint64 setWidgetRows(const QList<EditorDomain::EditorWidgetRow>& rows);
    const QList<EditorDomain::EditorLineDecoration>& lineDecorations() const { return lineDecorations_; }
    const QList<EditorDomain::EditorDeletionBlock>& deletionBlocks() const { return deletionBlocks_; }
    const QList<EditorDomain::EditorWidgetRow>& widgetRows() const { return widgetRows_; }
    qint64 decorationRevision() const { return decorationRevision_; }
    qint64 deletionBlockRevision() const { return deletionBlockRevision_; }
    qint64 widgetRowRevision() const { return widgetRowRevision_; }
    bool showsFoldGutter() const { return showsFoldGutter_; }
    void setShowsFoldGutter(bool shows);
    bool showsDeletionBlockText() const { return showsDeletionBlockText_; }
    void setShowsDeletionBlockText(bool shows);
    // A diff's editor shows its Markdown as the text it compares: no style toggle, no preview.
    bool showsMarkdownViews() const { return showsMarkdownViews_; }
    void setShowsMarkdownViews(bool shows);
    void setMarkdownViewStyle(EditorDomain::MarkdownViewStyle style);
    EditorDomain::MarkdownViewStyle markdownViewStyle() const { return markdownViewStyle_; }
    qint64 markdownRenderRevision() const { return markdownRenderRevision_; }
    // The folder of a file document, against which the preview resolves relative links and
    // images; empty for any other document.
    QString markdownDocumentDirectory() const;
    // Where the reader left the preview; kept for the next preview of this document, unpublished.
    double markdownPreviewScrollY() const { return markdownPreviewScrollY_; }
    void setMarkdownPreviewScrollY(double y) { markdownPreviewScrollY_ = y; }
    // Re-renders the Markdown preview 150 ms after the last text change, unless shown as source.
    void scheduleMarkdownRefresh();
    void setDecorationsDebounce(int milliseconds) { decorationsTimer_.setInterval(milliseconds); }
    void setMarkdownDebounce(int milliseconds) { markdownTimer_.setInterval(milliseconds); }

    // ---- Memory pressure and derived values ----
    bool exceedsLargeFilePolicy(const EditorEngine::EditorLargeFilePolicy& policy) const;
    qint64 undoHistoryByteCount() const;
    void trimUndoHistory(qint64 byteBudget);

    // ---- Published state (read) ----
    const EditorDocumentDescriptor& document() const { return document_; }
    const EditorEngine::FileEditorState& state() const { return state_; }
    EditorEngine::EditorThemeMode themeMode() const { return themeMode_; }
    const QString& themeSelectionRaw() const { return themeSelectionRaw_; }
    const EditorEngine::EditorThemeRef& theme() const { return theme_; }
    bool isEditable() const { return isEditable_; }
    EditorEngine::EditorLineLayoutMode lineLayoutMode() const { return lineLayoutMode_; }
    const EditorEngine::CompletionState& completionState() const { return completionState_; }
    const EditorCompletionSourceStatus& completionSourceStatus() const { return completionSourceStatus_; }
    const std::optional<EditorEngine::EditorFindState>& findState() const { return findState_; }
    // While a search of a large text runs on a worker: the state has the new query and still the
    // matches of the previous search until its results arrive.
    bool isFindSearching() const { return findSearching_; }
    // Moves on every opening of the find bar (Ctrl+F again included): the bar then gives its
    // field the keyboard with the query selected, so typing replaces the query, never the text.
    qint64 findFocusToken() const { return findFocusToken_; }
    // Texts up to this many UTF-16 units are searched at once; longer ones on a worker.
    static constexpr qint64 synchronousFindLength = 1'048'576;
    bool isGoToLineOpen() const { return isGoToLineOpen_; }
    const std::optional<EditorSelection>& requestedSelection() const { return requestedSelection_; }
    RevealPlacement requestedSelectionPlacement() const { return requestedSelectionPlacement_; }
    const std::optional<EditorDomain::EditorViewState>& requestedViewState() const { return requestedViewState_; }
    const std::optional<FocusManagement::FocusRequest>& requestedFocus() const { return requestedFocus_; }
    const std::optional<QPointF>& requestedScroll() const { return requestedScroll_; }
    const std::optional<ChangeJump>& requestedChangeJump() const { return requestedChangeJump_; }
    const QList<EditorEngine::FoldingRange>& foldingRanges() const { return foldingRanges_; }
    bool usesInlineGutter() const { return usesInlineGutter_; }
    const std::optional<QList<EditorDomain::EditorSyntaxToken>>& externalTokens() const { return externalTokens_; }
    qint64 externalTokensRevision() const { return externalTokensRevision_; }
    const QString& stickyHeaderDiagnostic() const { return stickyHeaderDiagnostic_; }
    qint64 caretOffsetDiagnostic() const { return caretOffsetDiagnostic_; }
    double scrollVerticalDiagnostic() const { return scrollVerticalDiagnostic_; }
    const std::optional<std::pair<qint64, qint64>>& visibleLineRangeDiagnostic() const { return visibleLineRange_; }

    qint64 contentRevision() const { return contentRevision_; }
    qint64 renderRevision() const { return renderRevision_; }
    qint64 decorationRecomputeCount() const { return decorationRecomputeCount_; }
    const EditorDomain::EditorViewState& viewState() const { return viewState_; }

    // ---- Owners' callbacks; an empty one does nothing ----
    std::function<void(const EditorEngine::EditorDocumentSessionChange&, const EditorEngine::TextBuffer&)> documentChangeHandler;
    std::function<void(const EditorEngine::EditorDocumentSessionChange&)> onAppliedEdit;
    std::function<void(const EditorDomain::EditorViewState&)> viewStateChangeHandler;
    std::function<void(const QString&)> navigationFeedbackHandler;
    std::function<void()> onFindShortcut;
    std::function<void()> onFocusAdopted;
    // Asks the owner of a diff to show a collapsed stretch (the gap's fold range).
    std::function<void(const EditorDomain::HalfOpenRange&)> onExpandGap;
    // Asks the owner of a buffer of several files for one file's own diff (its header's path).
    std::function<void(const QString&)> onOpenFileDiff;
    // The number the inline gutter shows for a line; none shows nothing.
    std::function<std::optional<qint64>(qint64)> inlineGutterLineNumber;
    std::function<bool(QPointF)> immediateScrollApplier;
    HostCommandHandler hostCommandHandler;

Q_SIGNALS:
    void changed();

private:
    void construct(const EditorDocumentDescriptor& document, EditorEngine::EditorThemeMode themeMode, bool isEditable);
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }
    EditorSelection clamped(const EditorSelection& selection) const;
    void updateViewStateSelection(const EditorSelection& selection);
    void scheduleViewStateNotification();
    void notifyViewStateNow();
    void contentChanged();
    void runCompletionFollowUp(const EditorDomain::TextChange& change, qint64 caret);
    bool languageServerConnecting() const;
    void clearPendingNavigation();
    // What a decoration pass works from and what it finds.
    struct DecorationInputs;
    struct Decorations {
        std::optional<QList<EditorEngine::FoldingRange>> foldingRanges; // none: found on a worker
        QList<EditorDomain::GutterItem> glyphs;
    };
    DecorationInputs makeDecorationInputs();
    static Decorations computeDecorations(const DecorationInputs& inputs);
    bool applyDecorations(const Decorations& decorations);
    void startFoldingPass();
    // Searches the query again: at once in a small text, else on a worker, the running search
    // given up; false when the matches come later (they are then published and selected).
    // `selects`: the active match is selected when they land (not after an edit of the text,
    // where the caret stays with the typing).
    bool refreshFindMatches(bool selects = true);
    void finishFindSearch(QList<EditorDomain::EditorRange> matches);
    void cancelFindSearch();
    void selectActiveMatch();
    void applyStoreStep(const EditorDomain::EditorEditOperation& step);
    // One undo (backward) or redo step of whichever history is in use.
    void step(bool backward);
    void publish() { Q_EMIT changed(); }

    Clock clock_;
    EditorEngine::EditorDocumentSession session_;
    EditorEngine::DefaultTextProcessor textProcessor_;
    EditorEngine::FileEditorState state_;
    // The composed text of a multi-file buffer, rebuilt on the next read after it changed.
    QString composedText_;
    bool composedTextIsStale_ = false;
    EditorDocumentDescriptor document_;
    EditorEngine::EditorThemeMode themeMode_ = EditorEngine::EditorThemeMode::system;
    QString themeSelectionRaw_;
    EditorEngine::EditorThemeRef theme_;
    bool isEditable_ = true;
    EditorEngine::EditorLineLayoutMode lineLayoutMode_ = EditorEngine::EditorLineLayoutMode::horizontalScroll;
    EditorEngine::CompletionState completionState_;
    EditorCompletionSourceStatus completionSourceStatus_;
    std::optional<EditorEngine::EditorFindState> findState_;
    bool findMatchesStale_ = false;
    bool findSearching_ = false;
    qint64 findSearchGeneration_ = 0;
    std::shared_ptr<std::atomic<bool>> findSearchCancelled_;
    // Next (+1) and previous (-1) steps asked for while a search ran, taken when it ends.
    qint64 pendingFindSteps_ = 0;
    bool findSearchSelects_ = true;
    qint64 findFocusToken_ = 0;
    bool isGoToLineOpen_ = false;
    std::optional<EditorSelection> requestedSelection_;
    RevealPlacement requestedSelectionPlacement_ = RevealPlacement::nearest;
    std::optional<EditorDomain::EditorViewState> requestedViewState_;
    std::optional<FocusManagement::FocusRequest> requestedFocus_;
    std::optional<QPointF> requestedScroll_;
    std::optional<ChangeJump> requestedChangeJump_;
    qint64 changeJumpToken_ = 0;
    std::shared_ptr<EditorEngine::MultibufferTextStore> multibufferTextStore_;
    EditorEngine::EditorUndoManager multibufferUndoManager_;
    qint64 multibufferReloadToken_ = 0;
    QList<EditorEngine::FoldingRange> foldingRanges_;
    bool usesInlineGutter_ = false;
    std::optional<QList<EditorDomain::EditorSyntaxToken>> externalTokens_;
    qint64 externalTokensRevision_ = 0;
    QString stickyHeaderDiagnostic_;
    qint64 caretOffsetDiagnostic_ = 0;
    double scrollVerticalDiagnostic_ = 0;
    std::optional<std::pair<qint64, qint64>> visibleLineRange_;

    qint64 contentRevision_ = 0;
    qint64 renderRevision_ = 0;
    qint64 decorationRecomputeCount_ = 0;
    qint64 decorationGeneration_ = 0;
    bool foldingPassRunning_ = false;
    bool foldingPassPending_ = false;
    EditorDomain::EditorViewState viewState_;
    bool suppressAutomaticCompletion_ = false;

    std::shared_ptr<EditorEngine::CompletionProvider> completionProvider_;
    qint64 completionRequestGeneration_ = 0;
    qint64 completionAnswerCount_ = 0;
    struct PendingCompletionRequest {
        qint64 offset = 0;
        EditorEngine::CompletionTriggerKind triggerKind = EditorEngine::CompletionTriggerKind::invoked;
        std::optional<QString> triggerCharacter;
    };
    std::optional<PendingCompletionRequest> pendingCompletionRequest_;
    EditorEngine::CompletionTriggerPolicy completionTriggerPolicy_;
    EditorEngine::EditorIndentationPolicy indentationPolicy_;
    QTimer automaticCompletionTimer_;
    std::optional<PendingCompletionRequest> automaticCompletion_;
    // Bumped by every schedule: a check still running for an older one is dropped.
    qint64 automaticCompletionSchedule_ = 0;
    qint64 automaticCompletionChecks_ = 0;
    // The request a typed trigger scheduled, once its delay is over and the caret is found to
    // stand where typing asks for completions.
    void requestAutomaticCompletion(const PendingCompletionRequest& request);
    QHash<QString, EditorEngine::CompletionItem> resolvedCompletions_;
    // Bumped to cancel a resolve on its way.
    qint64 completionResolveGeneration_ = 0;

    std::shared_ptr<EditorEngine::DefinitionProvider> definitionProvider_;
    std::shared_ptr<EditorEngine::ReferenceProvider> referenceProvider_;
    QList<EditorDomain::EditorDefinitionLocation> definitionLocations_;
    EditorEngine::EditorReferencesState referencesState_;
    qint64 definitionRequestGeneration_ = 0;
    qint64 referenceRequestGeneration_ = 0;
    std::optional<qint64> pendingDefinitionOffset_;
    struct PendingReferenceRequest {
        qint64 offset = 0;
        bool includeDeclaration = true;
    };
    std::optional<PendingReferenceRequest> pendingReferenceRequest_;
    // Set while a preview build runs; the worker polls it to stop early.
    std::shared_ptr<std::atomic_bool> referencePreviewCancelled_;
    std::function<QStringList()> referencePreviewRoots_;

    QList<std::shared_ptr<EditorEngine::GutterContributor>> gutterContributors_;
    QList<EditorEngine::FoldingRange> externalFoldingRanges_;
    QList<EditorDomain::GutterItem> cachedDecorationGlyphs_;
    QList<EditorDomain::EditorDiagnostic> diagnostics_;
    QList<EditorDomain::GutterItem> diagnosticGlyphs_;
    bool isDiagnosticsPanelOpen_ = false;
    QList<EditorDomain::EditorLineDecoration> lineDecorations_;
    QList<EditorDomain::EditorDeletionBlock> deletionBlocks_;
    QList<EditorDomain::EditorWidgetRow> widgetRows_;
    qint64 decorationRevision_ = 0;
    qint64 deletionBlockRevision_ = 0;
    qint64 widgetRowRevision_ = 0;
    bool showsFoldGutter_ = true;
    bool showsMarkdownViews_ = true;
    bool showsDeletionBlockText_ = true;
    EditorDomain::MarkdownViewStyle markdownViewStyle_ = EditorDomain::MarkdownViewStyle::source;
    qint64 markdownRenderRevision_ = 0;
    double markdownPreviewScrollY_ = 0;
    QTimer markdownTimer_;

    QTimer viewStateTimer_;
    QTimer decorationsTimer_;
    FocusManagement::FocusTargetID localFocusTargetID_;
    QMetaObject::Connection memoryPressure_;
};

} // namespace EditorUI
