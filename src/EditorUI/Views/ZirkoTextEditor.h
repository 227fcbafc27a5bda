#pragma once

#include "EditorEngine/Themes/ColorScheme.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace EditorUI {

class BasicEditorContent;
class EditorCoordinator;

// The view every editable document is shown through: the editor content for one coordinator,
// whose theme it keeps in step with the application's light or dark appearance (a named theme
// stays as it is: the coordinator decides). Main thread.
class ZirkoTextEditor final : public QWidget {
    Q_OBJECT
public:
    ZirkoTextEditor(EditorCoordinator* coordinator, bool showsBottomBar, std::function<void(QPointF)> onScrollChange = {},
        QWidget* parent = nullptr);

    BasicEditorContent* content() const { return content_; }
    EditorCoordinator* coordinator() const;
    // The application's appearance changed; what the appearance signal calls.
    void colorSchemeChanged(EditorEngine::ColorScheme scheme);
    // Gives this view's text the keyboard, as the coordinator's focus request does in every view
    // of it: a file open in two groups has one coordinator.
    void focusText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    BasicEditorContent* content_ = nullptr;
    bool shownOnce_ = false;
};

} // namespace EditorUI
