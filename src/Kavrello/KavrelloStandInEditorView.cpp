#include "Kavrello/KavrelloStandInEditorView.h"

#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/Views/BasicEditorContent.h"

#include <QVBoxLayout>

namespace Kavrello {

namespace {
constexpr int feedbackShownMs = 4000;
} // namespace

KavrelloStandInEditorView::KavrelloStandInEditorView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kavrello.editor"));
    stack_ = new QStackedLayout(this);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("kavrello.editor.error"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    stack_->addWidget(error_);
    page_ = new QWidget(this);
    auto* page = new QVBoxLayout(page_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    feedback_ = new QLabel(page_);
    feedback_->setObjectName(QStringLiteral("kavrello.editor.feedback"));
    feedback_->setContentsMargins(8, 2, 8, 2);
    feedback_->hide();
    page->addWidget(feedback_);
    stack_->addWidget(page_);
    feedbackTimer_.setSingleShot(true);
    feedbackTimer_.setInterval(feedbackShownMs);
    connect(&feedbackTimer_, &QTimer::timeout, feedback_, &QLabel::hide);
}

void KavrelloStandInEditorView::showFeedback(const QString& text)
{
    feedback_->setText(text);
    feedback_->show();
    feedbackTimer_.start();
}

void KavrelloStandInEditorView::show(EditorUI::EditorCoordinator* coordinator, const QString& error)
{
    // The editor view belongs to one coordinator: another one gets a new view.
    if (editor_ && editor_->coordinator() != coordinator) {
        delete editor_;
        editor_.clear();
    }
    if (coordinator != nullptr && !editor_) {
        editor_ = new EditorUI::ZirkoTextEditor(coordinator, true, {}, page_);
        static_cast<QVBoxLayout*>(page_->layout())->insertWidget(0, editor_, 1);
        setFocusProxy(editor_);
    }
    error_->setText(error);
    stack_->setCurrentWidget(error.isEmpty() && editor_ ? page_ : static_cast<QWidget*>(error_));
}

} // namespace Kavrello
