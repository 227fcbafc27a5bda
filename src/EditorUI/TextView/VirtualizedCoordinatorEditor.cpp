/*
 * Hosts a coordinator's surface and follows its caret, so that completionAnchor_ is the caret's
 * bottom left corner.
 */
#include "EditorUI/TextView/VirtualizedCoordinatorEditor.h"

#include "EditorEngine/Themes/EditorMetrics.h"

#include <QVBoxLayout>

namespace EditorUI {

// Until the surface first reports a caret, the anchor stands at x 10, one line height down.
VirtualizedCoordinatorEditor::VirtualizedCoordinatorEditor(EditorCoordinator* coordinator, QWidget* parent)
    : QWidget(parent), completionAnchor_(10, EditorEngine::EditorMetrics::lineHeight())
{
    setObjectName(QStringLiteral("editor.virtualized"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    surface_ = new EditorCoordinatorSurface(coordinator, this);
    layout->addWidget(surface_);
    setFocusProxy(surface_);
    surface_->onCaretRectChange = [this](const QRectF& caret) { completionAnchor_ = QPointF(caret.left(), caret.bottom()); };
}

} // namespace EditorUI
