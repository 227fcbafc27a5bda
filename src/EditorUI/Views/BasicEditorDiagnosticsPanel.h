#pragma once

#include "EditorDomain/EditorDiagnostic.h"
#include "EditorEngine/Themes/EditorTheme.h"

#include <QLabel>
#include <QListWidget>
#include "EditorUI/Views/BasicEditorResizablePanel.h"

#include <functional>
#include <optional>

namespace EditorUI {

class BasicEditorIconButton;

// The problems panel at the foot of an editor: the document's diagnostics, most severe first,
// then by line and column; a click on a row reveals it, the close button hides the panel, and
// dragging the top edge asks for a new height, measured from the height the drag started at.
// The owner applies and limits the height. Main thread.
class BasicEditorDiagnosticsPanel final : public BasicEditorResizablePanel {
    Q_OBJECT
public:
    explicit BasicEditorDiagnosticsPanel(QWidget* parent = nullptr);

    void setContent(const QList<EditorDomain::EditorDiagnostic>& diagnostics, const EditorEngine::EditorThemeRef& theme);
    std::function<void(const EditorDomain::EditorDiagnostic&)> onOpen;
    std::function<void()> onClose;

    // Stable: equal keys keep their given order.
    static QList<EditorDomain::EditorDiagnostic> sorted(QList<EditorDomain::EditorDiagnostic> diagnostics);
    static QString positionText(const EditorDomain::EditorDiagnostic& diagnostic);

    const QList<EditorDomain::EditorDiagnostic>& rows() const { return rows_; }
    QListWidget* list() const { return list_; }
    QLabel* countBadge() const { return count_; }
    QLabel* emptyLabel() const { return empty_; }
    BasicEditorIconButton* closeButton() const { return close_; }

private:
    QList<EditorDomain::EditorDiagnostic> rows_;
    EditorEngine::EditorThemeRef theme_;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    QListWidget* list_ = nullptr;
    BasicEditorIconButton* close_ = nullptr;
    Header header_;
};

} // namespace EditorUI
