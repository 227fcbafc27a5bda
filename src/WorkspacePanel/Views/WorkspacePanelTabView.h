#pragma once

#include <QPointer>
#include <QWidget>

namespace WorkspacePanel {

class WorkspacePanelKeyboardFocus;

// A tab of the right panel (Files, Search, Source Control): a widget whose keyboard focus its
// `WorkspacePanelKeyboardFocus` keeps, made by the tab once its list exists. Main thread only.
class WorkspacePanelTabView : public QWidget {
public:
    using QWidget::QWidget;

    bool hasKeyboardFocus() const;
    void setHasKeyboardFocus(bool focused);
    // A click into the panel: it has the keyboard, and the host is told.
    void tapped();

protected:
    // After each change the tab shows.
    void refreshKeyboardFocus();

    QPointer<WorkspacePanelKeyboardFocus> keyboardFocus_;
};

} // namespace WorkspacePanel
