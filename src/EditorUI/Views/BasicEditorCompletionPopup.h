#pragma once

#include "EditorEngine/CompletionState.h"
#include "EditorEngine/Themes/EditorTheme.h"

#include <QWidget>

#include <functional>

namespace EditorUI {

// The floating list of the first seven completion proposals under the caret, with kind icons;
// a click on a row reports its index. It shows the coordinator's completion state and keeps
// none: keys move and accept through the text. Hidden without a session or proposals.
class BasicEditorCompletionPopup final : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleRowLimit = 7;
    static constexpr int rowHeight = 28;
    static constexpr int popupWidth = 260;

    explicit BasicEditorCompletionPopup(QWidget* parent = nullptr);

    void setContent(const EditorEngine::CompletionState& state, const EditorEngine::EditorThemeRef& theme);
    std::function<void(qsizetype)> onSelect;

    const QList<EditorEngine::CompletionItem>& rows() const { return rows_; }
    // The highlighted row; none when the selection lies outside the rows shown.
    std::optional<qsizetype> highlightedRow() const { return highlighted_; }
    static QString symbolName(EditorEngine::CompletionItemKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<EditorEngine::CompletionItem> rows_;
    std::optional<qsizetype> highlighted_;
    EditorEngine::EditorThemeRef theme_;
};

} // namespace EditorUI
