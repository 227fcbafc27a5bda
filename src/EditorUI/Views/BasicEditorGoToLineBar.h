#pragma once

#include "EditorUI/Views/BasicEditorFloatingBar.h"

#include <QLineEdit>
#include <QPointer>

namespace EditorUI {

class BasicEditorIconButton;
class EditorCoordinator;

// The editor's go-to-line bar: one "line[:column]" field whose placeholder is the line count.
// Return hands the text to the coordinator, which moves the caret and closes the bar, or refuses
// it and the field keeps its text and the keyboard. Escape closes it.
class BasicEditorGoToLineBar final : public BasicEditorFloatingBar {
    Q_OBJECT
public:
    explicit BasicEditorGoToLineBar(EditorCoordinator* coordinator, QWidget* parent = nullptr);

    // Follows the coordinator: the placeholder shows its current line count.
    void refresh();

    QLineEdit* field() const { return field_; }
    BasicEditorIconButton* closeButton() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    void close();

    QPointer<EditorCoordinator> coordinator_;
    QLineEdit* field_ = nullptr;
    BasicEditorIconButton* close_ = nullptr;
};

} // namespace EditorUI
