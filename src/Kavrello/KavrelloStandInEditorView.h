#pragma once

#include "EditorUI/TextView/VirtualizedCoordinatorEditor.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

namespace Kavrello {

// One workspace's editor area for the stand-in editor store: the file in a virtualized editor,
// or why it could not be shown.
class KavrelloStandInEditorView final : public QWidget {
    Q_OBJECT
public:
    explicit KavrelloStandInEditorView(QWidget* parent = nullptr);

    void show(EditorUI::EditorCoordinator* coordinator, const QString& error);
    EditorUI::VirtualizedCoordinatorEditor* editor() const { return editor_; }
    QLabel* errorLabel() const { return error_; }

private:
    QStackedLayout* stack_ = nullptr;
    QLabel* error_ = nullptr;
    QPointer<EditorUI::VirtualizedCoordinatorEditor> editor_;
};

} // namespace Kavrello
