#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace Shell {

class ShellWindowConfigurator;

// The root of a further content window: its content fills it edge to edge, and a configurator
// makes its window a content window with `minSize` and a 44-point title band.
class ShellWindowRoot : public QWidget {
    Q_OBJECT
public:
    explicit ShellWindowRoot(QSize minSize, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> content_;
    ShellWindowConfigurator* configurator_;
};

} // namespace Shell
