#pragma once

#include "EditorUI/TextView/EditorTextViewRepresentable.h"

#include <QWidget>

namespace EditorUI {

// A standalone code view on its theme's editor background, edge to edge. Main thread.
class VirtualizedCodeView final : public QWidget {
    Q_OBJECT
public:
    VirtualizedCodeView(const QString& text, const QString& languageID, EditorEngine::EditorThemeRef theme, QWidget* parent = nullptr);

    // The host's current inputs (EditorTextViewRepresentable::updateView).
    void updateView(const QString& text, const QString& languageID, EditorEngine::EditorThemeRef theme);
    EditorTextViewRepresentable* codeView() const { return codeView_; }

private:
    void applyBackground(const EditorEngine::EditorTheme& theme);

    EditorTextViewRepresentable* codeView_ = nullptr;
};

} // namespace EditorUI
