/*
 * Puts an EditorTextViewRepresentable on a widget filled with the theme's background, and passes
 * text, language and theme through to it.
 */
#include "EditorUI/TextView/VirtualizedCodeView.h"

#include <QVBoxLayout>

namespace EditorUI {

VirtualizedCodeView::VirtualizedCodeView(const QString& text, const QString& languageID, EditorEngine::EditorThemeRef theme, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Has to come before the theme is moved into the code view. The theme is dereferenced here, so
    // it must not be null.
    applyBackground(*theme);
    codeView_ = new EditorTextViewRepresentable(text, languageID, std::move(theme), this);
    layout->addWidget(codeView_);
    setFocusProxy(codeView_);
}

void VirtualizedCodeView::updateView(const QString& text, const QString& languageID, EditorEngine::EditorThemeRef theme)
{
    applyBackground(*theme);
    codeView_->updateView(text, languageID, std::move(theme));
}

void VirtualizedCodeView::applyBackground(const EditorEngine::EditorTheme& theme)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.editorBackground());
    setPalette(palette);
    // Without this, a child widget doesn't fill itself with its palette's window colour.
    setAutoFillBackground(true);
}

} // namespace EditorUI
