/*
 * Stacks three pages in one layout, an error label, a text page and a diff page, and shows one at
 * a time. show() picks between the error and the text and drops any diff, while showDiff()
 * installs a new diff widget and brings its page forward. Both move the focus proxy along, so
 * focus given to this widget lands in the content on screen.
 */
#include "Kavrello/KavrelloStandInEditorView.h"

#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/Views/BasicEditorContent.h"

#include <QHBoxLayout>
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
    // The first widget added becomes the current one, so an empty error label shows until content
    // arrives.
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
    diffPage_ = new QWidget(this);
    auto* diffPage = new QVBoxLayout(diffPage_);
    diffPage->setContentsMargins(0, 0, 0, 0);
    diffPage->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 2, 10, 2);
    diffTitle_ = new QLabel(diffPage_);
    diffTitle_->setObjectName(QStringLiteral("kavrello.editor.diffTitle"));
    diffMode_ = new QPushButton(diffPage_);
    diffMode_->setObjectName(QStringLiteral("kavrello.editor.diffMode"));
    diffMode_->setFlat(true);
    connect(diffMode_, &QPushButton::clicked, this, [this] {
        // The toggle replaces the diff this button sits above: run it after the click.
        QMetaObject::invokeMethod(this, [this] { if (toggleMode_) toggleMode_(); }, Qt::QueuedConnection);
    });
    bar->addWidget(diffTitle_, 1);
    bar->addWidget(diffMode_);
    diffPage->addLayout(bar);
    stack_->addWidget(diffPage_);
    feedbackTimer_.setSingleShot(true);
    feedbackTimer_.setInterval(feedbackShownMs);
    connect(&feedbackTimer_, &QTimer::timeout, feedback_, &QLabel::hide);
}

void KavrelloStandInEditorView::showFeedback(const QString& text)
{
    feedback_->setText(text);
    feedback_->show();
    // Starting a running timer restarts it: a message that comes 3000 ms after another stays its
    // full 4000 ms.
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
        // Index 0 puts the editor above the feedback label, and the stretch of 1 gives it the
        // spare height.
        static_cast<QVBoxLayout*>(page_->layout())->insertWidget(0, editor_, 1);
        setFocusProxy(editor_);
    }
    // Deleting null is harmless, and the QPointer clears itself, so diff() returns null from here
    // on.
    delete diff_;
    if (editor_)
        setFocusProxy(editor_);
    error_->setText(error);
    // An error wins over an existing editor. With neither an error nor an editor, the empty label
    // shows.
    stack_->setCurrentWidget(error.isEmpty() && editor_ ? page_ : static_cast<QWidget*>(error_));
}

} // namespace Kavrello

namespace Kavrello {

void KavrelloStandInEditorView::showDiff(QWidget* diff, const QString& title, bool sideBySide, std::function<void()> toggleMode)
{
    // The old diff is deleted first, so the widget passed in must not be the one already shown.
    delete diff_;
    diff_ = diff;
    static_cast<QVBoxLayout*>(diffPage_->layout())->addWidget(diff, 1);
    setDiffTitle(title);
    // The button names the mode a click leads to, not the present one.
    diffMode_->setText(sideBySide ? tr("Unified") : tr("Side by Side"));
    toggleMode_ = std::move(toggleMode);
    setFocusProxy(diff);
    stack_->setCurrentWidget(diffPage_);
}

void KavrelloStandInEditorView::setDiffTitle(const QString& title)
{
    diffTitle_->setText(title);
}

} // namespace Kavrello
