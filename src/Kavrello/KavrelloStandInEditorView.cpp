#include "Kavrello/KavrelloStandInEditorView.h"

#include "EditorUI/TextView/VirtualizedCoordinatorEditor.h"

namespace Kavrello {

KavrelloStandInEditorView::KavrelloStandInEditorView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kavrello.editor"));
    stack_ = new QStackedLayout(this);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("kavrello.editor.error"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    stack_->addWidget(error_);
}

void KavrelloStandInEditorView::show(EditorUI::EditorCoordinator* coordinator, const QString& error)
{
    if (coordinator != nullptr && !editor_) {
        editor_ = new EditorUI::VirtualizedCoordinatorEditor(coordinator, this);
        stack_->addWidget(editor_);
        setFocusProxy(editor_);
    } else if (coordinator != nullptr && editor_->surface()->coordinator() != coordinator) {
        editor_->surface()->setCoordinator(coordinator);
    }
    error_->setText(error);
    stack_->setCurrentWidget(error.isEmpty() && editor_ ? static_cast<QWidget*>(editor_) : error_);
}

} // namespace Kavrello
