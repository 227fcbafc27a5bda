#pragma once

#include "EditorUI/Views/ZirkoTextEditor.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace Kavrello {

// One workspace's editor area for the stand-in editor store: the file in the editor view (gutter,
// find and go-to-line bars, bottom bar), or why it could not be shown, with a line for the editor's short navigation messages.
class KavrelloStandInEditorView final : public QWidget {
    Q_OBJECT
public:
    explicit KavrelloStandInEditorView(QWidget* parent = nullptr);

    void show(EditorUI::EditorCoordinator* coordinator, const QString& error);
    // Shows a comparison in the editor's place, under a bar with its title and a button that
    // switches it between unified and side by side; the view takes the widget, and drops the
    // diff shown before.
    void showDiff(QWidget* diff, const QString& title, bool sideBySide, std::function<void()> toggleMode);
    QWidget* diff() const { return diff_; }
    void setDiffTitle(const QString& title);
    // Shows a navigation message ("No definition found for x") for a few seconds.
    void showFeedback(const QString& text);
    EditorUI::ZirkoTextEditor* editor() const { return editor_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* feedbackLabel() const { return feedback_; }

private:
    QStackedLayout* stack_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* page_ = nullptr;
    QLabel* feedback_ = nullptr;
    QTimer feedbackTimer_;
    QPointer<EditorUI::ZirkoTextEditor> editor_;
    QWidget* diffPage_ = nullptr;
    QLabel* diffTitle_ = nullptr;
    QPushButton* diffMode_ = nullptr;
    std::function<void()> toggleMode_;
    QPointer<QWidget> diff_;
};

} // namespace Kavrello
