#pragma once

#include <QWidget>

namespace WorkspacePanel {

// The outline of a text field in the panel: a rounded rectangle in the text background, stroked
// in the text colour at a given strength, around one frameless field. Standard frames vanish
// against a dark panel; this one reads in both schemes.
class WorkspacePanelFieldFrame : public QWidget {
    Q_OBJECT
public:
    // Takes `field` as its child; `inset` is the room between the outline and the field.
    WorkspacePanelFieldFrame(QWidget* field, qreal radius, qreal strokeOpacity, QMargins inset, QWidget* parent = nullptr);

    QWidget* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* field_;
    qreal radius_;
    qreal strokeOpacity_;
};

} // namespace WorkspacePanel
