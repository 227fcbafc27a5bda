#pragma once

#include "EditorEngine/EditorReferencesState.h"
#include "EditorEngine/Themes/EditorTheme.h"

#include "EditorDomain/EditorDocumentID.h"
#include "EditorDomain/EditorSelection.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace EditorUI {

class BasicEditorEmbeddedCodeSurface;
class EditorCoordinator;

// The right side of the references panel: the whole document of the chosen reference in a
// compact read-only editor of its own, the reference's range selected and in view. The text is
// the owning editor's live text for its own document, else the referenced file (read on a worker,
// within the preview limits), else the lines the request collected. Moving between references of
// one document only moves the selection. Main thread.
class BasicEditorReferenceEditorPreview final : public QWidget {
    Q_OBJECT
public:
    explicit BasicEditorReferenceEditorPreview(QWidget* parent = nullptr);
    ~BasicEditorReferenceEditorPreview() override;

    void setContent(EditorCoordinator* owner, const std::optional<EditorDomain::EditorReferenceLocation>& location,
        const std::optional<EditorEngine::EditorReferencePreview>& preview, const EditorEngine::EditorThemeRef& theme);

    EditorCoordinator* externalCoordinator() const { return external_.get(); }
    BasicEditorEmbeddedCodeSurface* codeSurface() const { return surface_; }
    QLabel* placeholder() const { return placeholder_; }
    const std::optional<EditorDomain::EditorSelection>& requestedSelection() const { return requestedSelection_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void prepare();
    void adopt(const EditorEngine::TextBuffer& text, const EditorDomain::EditorReferenceLocation& location);
    void selectLocation(const EditorDomain::EditorReferenceLocation& location);
    void showSurface();

    QPointer<EditorCoordinator> owner_;
    std::optional<EditorDomain::EditorReferenceLocation> location_;
    std::optional<EditorEngine::EditorReferencePreview> preview_;
    EditorEngine::EditorThemeRef theme_;
    std::optional<EditorDomain::EditorSelection> requestedSelection_;
    std::optional<QString> lastPreparedLocationID_;
    std::unique_ptr<EditorCoordinator> external_;
    std::optional<EditorDomain::EditorDocumentID> externalDocumentID_;
    // The document a file read is under way for; a newer choice drops its result.
    std::optional<EditorDomain::EditorDocumentID> readingDocumentID_;
    qint64 readGeneration_ = 0;
    BasicEditorEmbeddedCodeSurface* surface_ = nullptr;
    QLabel* placeholder_ = nullptr;
};

} // namespace EditorUI
