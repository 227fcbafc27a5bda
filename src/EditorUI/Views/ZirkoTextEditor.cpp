/*
 * Wraps the editor content of one coordinator and passes light and dark changes on to that
 * coordinator. Later changes arrive by the appearance signal; the scheme in force at the start is
 * passed on at the first show.
 */
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorContent.h"

#include "Shell/ApplicationAppearance.h"

#include <QVBoxLayout>

namespace EditorUI {

namespace {
EditorEngine::ColorScheme editorScheme(Shell::ColorScheme scheme)
{
    return scheme == Shell::ColorScheme::dark ? EditorEngine::ColorScheme::dark : EditorEngine::ColorScheme::light;
}
} // namespace

ZirkoTextEditor::ZirkoTextEditor(EditorCoordinator* coordinator, bool showsBottomBar, std::function<void(QPointF)> onScrollChange, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editor.textEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new BasicEditorContent(coordinator, showsBottomBar, std::move(onScrollChange), this);
    layout->addWidget(content_);
    // Focus given to this widget goes to the content, so callers need not know what is inside.
    setFocusProxy(content_);
    connect(&Shell::ApplicationAppearance::instance(), &Shell::ApplicationAppearance::colorSchemeChanged, this,
        [this](Shell::ColorScheme scheme) { colorSchemeChanged(editorScheme(scheme)); });
}

EditorCoordinator* ZirkoTextEditor::coordinator() const
{
    return content_->coordinator();
}

void ZirkoTextEditor::focusText()
{
    // Without a surface there is no text view to focus, and the call does nothing.
    if (EditorCoordinatorSurface* surface = content_->surface())
        surface->textView()->setFocus(Qt::OtherFocusReason);
}

void ZirkoTextEditor::colorSchemeChanged(EditorEngine::ColorScheme scheme)
{
    if (EditorCoordinator* c = coordinator())
        c->colorSchemeDidChange(scheme);
}

void ZirkoTextEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show goes on: the signal connected in the constructor reports later changes,
    // whether the widget is shown or hidden.
    if (std::exchange(shownOnce_, true))
        return;
    colorSchemeChanged(EditorEngine::ApplicationColorScheme::current());
}

} // namespace EditorUI
