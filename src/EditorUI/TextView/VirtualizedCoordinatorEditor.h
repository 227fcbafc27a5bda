#pragma once

#include "EditorUI/TextView/EditorCoordinatorSurface.h"

#include <QPointF>
#include <QWidget>

namespace EditorUI {

// The host that shows one coordinator: its surface filling the space, and the place the
// completion popup opens at (the caret, one line below it). Main thread.
class VirtualizedCoordinatorEditor final : public QWidget {
    Q_OBJECT
public:
    explicit VirtualizedCoordinatorEditor(EditorCoordinator* coordinator, QWidget* parent = nullptr);

    EditorCoordinatorSurface* surface() const { return surface_; }
    EditorTextView* textView() const { return surface_->textView(); }
    QPointF completionAnchor() const { return completionAnchor_; }
    double referencesPanelHeight() const { return referencesPanelHeight_; }

private:
    EditorCoordinatorSurface* surface_ = nullptr;
    QPointF completionAnchor_;
    double referencesPanelHeight_ = 300;
};

} // namespace EditorUI
