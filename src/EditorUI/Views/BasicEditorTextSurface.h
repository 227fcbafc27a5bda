#pragma once

#include "EditorUI/Views/BasicEditorSyntaxTokenCache.h"
#include "EditorUI/Views/BasicEditorTextRenderConfiguration.h"

#include "EditorEngine/EditorIndentationPolicy.h"
#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"
#include "EditorEngine/TextBuffer.h"
#include "EditorEngine/TextEditResult.h"

#include "EditorDomain/EditorSelection.h"
#include "EditorDomain/EditorWindowState.h"
#include "FocusManagement/FocusRequest.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;

namespace EditorUI {

class BasicEditorFixedLineLayout;
class EditorCoordinator;

// The compact editor's editable text: a QPlainTextEdit kept in step with an editor coordinator's
// text. Its own edits go to the coordinator and come back as a revision it knows as its own echo;
// a revision made elsewhere replaces the changed stretch. It colours only the lines around the
// viewport (per-block layout formats, so colouring never enters any undo history), again when the
// scroll offset enters another 16-line bucket and after edits, with the last 24 windows' tokens
// cached. Keys, Ctrl+click and its two-item context menu become the callbacks; input methods are
// the widget's own. Undo and redo are the coordinator's. The view shows a CR LF pair as one
// break where the text holds two units: offsets pass between the two through lines and columns.
// Main thread.
class BasicEditorTextSurface final : public QPlainTextEdit {
    Q_OBJECT
public:
    // What the composer hands the surface on every update.
    struct Inputs {
        QPointer<EditorCoordinator> coordinator;
        EditorEngine::TextBuffer buffer;
        EditorEngine::EditorLineLayoutMode mode = EditorEngine::EditorLineLayoutMode::horizontalScroll;
        EditorEngine::EditorThemeRef theme;
        bool isEditable = true;
        EditorDomain::EditorLanguageIdentifier language = EditorDomain::EditorLanguageIdentifier::plaintext;
        qint64 contentRevision = 0;
        bool isCompletionVisible = false;
        double viewportWidth = 0;
        double horizontalContentWidth = 0;
        QList<EditorEngine::FoldingRange> foldedRanges;
        std::optional<EditorDomain::EditorSelection> requestedSelection;
        std::optional<EditorDomain::EditorViewState> requestedViewState;
        std::optional<FocusManagement::FocusRequest> requestedFocus;
    };

    enum class CompletionKeyResult { ignored, consumed };
    struct CompletionKeyAnswer {
        CompletionKeyResult result = CompletionKeyResult::ignored;
        std::optional<EditorEngine::TextEditResult> edit;
    };

    static constexpr int syntaxContextLines = 12;
    static constexpr int linesPerBucket = 16;

    explicit BasicEditorTextSurface(QWidget* parent = nullptr);
    ~BasicEditorTextSurface() override;

    // The composer's update: text synchronisation, styling, requests, focus, reports.
    void update(const Inputs& inputs);

    std::function<void(QPointF)> onScrollChange;
    std::function<void(qint64)> onCompletionRequest;
    std::function<CompletionKeyAnswer(const QString&)> onCompletionKey;
    std::function<std::optional<EditorEngine::TextEditResult>(EditorEngine::EditorSmartEditCommand, const EditorDomain::EditorSelection&)> onSmartEdit;
    std::function<void(qint64)> onDefinitionRequest;
    std::function<void(qint64)> onReferencesRequest;
    std::function<void(qint64)> onTextDidChange;
    std::function<void(QPointF)> onCaretRectChange;
    std::function<void(const EditorDomain::EditorSelection&)> onSelectionChange;
    std::function<void()> onSelectionApplied;
    std::function<void()> onViewStateApplied;

    // The context menu for a point of the viewport: "Go to Definition" and "Find References" over
    // text, nothing elsewhere. The caller owns it.
    QMenu* contextMenuAt(QPoint viewportPoint);
    // The character under a point of the viewport, when there is one.
    std::optional<qint64> characterAt(QPoint viewportPoint) const;

    // The 1-based lines the next refresh colours: the visible ones and the context around them.
    std::pair<qint64, qint64> visibleLineWindow() const;
    QPointF scrollOrigin() const;
    const BasicEditorSyntaxTokenCache& tokenCache() const { return tokenCache_; }
    qint64 refreshCount() const { return refreshCount_; }
    qint64 restyleCount() const { return restyleCount_; }
    const std::optional<BasicEditorTextRenderConfiguration>& renderedConfiguration() const { return renderedConfiguration_; }
    // The colours a refresh left on a line, as (start, length, colour) in the line.
    QList<std::tuple<int, int, QColor>> lineColors(qint64 line) const;

    // A whole refresh of the window now, as a restyle runs it.
    void refreshVisibleAttributes();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void synchronizeText(bool& forceRestyle);
    void replaceText(const QString& text);
    void restyle();
    void applyLayoutWidths();
    void hideFoldedLines();
    void applyEditResult(const EditorEngine::TextEditResult& result);
    void noteLocalEdit();
    void textEdited();
    void noteViewChange(int position, int removed, int added);
    // The text with every line break a line feed, as the view holds it; and what the view holds.
    static QString inViewForm(QString text);
    QString shownText() const;
    // Between an offset of the shown text and a position of the view.
    int viewPosition(qint64 offset) const;
    qint64 textOffset(int position) const;
    void applyViewState(const EditorDomain::EditorViewState& state);
    void selectClamped(const EditorDomain::EditorSelection& selection);
    void applyFocus();
    bool runKeyCommand(const QString& name);
    bool runTextCommand(const QString& name);
    void scrollSelectionIntoView();
    void reportSelection();
    void reportScrollOrigin();
    void reportCaretPoint(bool force);
    void bucketCheck();
    void scheduleRender(bool afterEdit);
    EditorDomain::EditorSelection currentSelection() const;
    qint64 caretOffset() const;

    Inputs inputs_;
    BasicEditorFixedLineLayout* layout_ = nullptr;
    // The text the view shows.
    EditorEngine::TextBuffer currentBuffer_;
    // What the view's changes since its last edit was taken left alone, at its start and its end.
    struct ViewChange {
        int prefix = 0;
        int suffix = 0;
    };
    std::optional<ViewChange> viewChange_;
    qint64 appliedContentRevision_ = 0;
    // The revision the view's own last edit produced, until an update brings a new one.
    std::optional<qint64> pendingLocalRevision_;
    std::optional<BasicEditorTextRenderConfiguration> renderedConfiguration_;
    std::optional<QPointF> lastEmittedScrollOrigin_;
    std::optional<QPointF> lastEmittedCaretPoint_;
    std::optional<EditorDomain::EditorSelection> lastEmittedSelection_;
    std::optional<QUuid> lastAppliedFocusRequestID_;
    std::optional<qint64> lastRenderedVisibleLineBucket_;
    bool isVisibleRenderScheduled_ = false;
    bool created_ = false;
    bool applyingToView_ = false;
    BasicEditorSyntaxTokenCache tokenCache_;
    EditorEngine::EditorSyntaxTokenizer syntaxTokenizer_;
    QSet<qint64> hiddenLines_;
    qint64 refreshCount_ = 0;
    qint64 restyleCount_ = 0;
};

} // namespace EditorUI
