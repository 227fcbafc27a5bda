#pragma once

#include <QPointer>
#include <QWidget>

namespace Shell {

// The bottom panel's container: its content exactly `contentHeight` high across the full width,
// cut off at the slot's bounds.
class ShellBottomPanelSlot : public QWidget {
    Q_OBJECT
public:
    explicit ShellBottomPanelSlot(QWidget* content = nullptr, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    void setContent(QWidget* content);
    double contentHeight() const { return contentHeight_; }
    void setContentHeight(double height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QWidget> content_;
    double contentHeight_ = 0;
};

} // namespace Shell
