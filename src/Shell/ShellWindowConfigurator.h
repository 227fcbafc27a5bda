#pragma once

#include <QSize>
#include <QWidget>

namespace Shell {

// An invisible, zero-size child that makes its window a content window (ShellWindowChrome): at
// once when it is made inside a window, else as soon as it is placed in one. Changing its values
// configures the window again.
class ShellWindowConfigurator : public QWidget {
    Q_OBJECT
public:
    explicit ShellWindowConfigurator(QSize minSize, double titlebarHeight, QWidget* parent = nullptr);

    QSize minSize() const { return minSize_; }
    double titlebarHeight() const { return titlebarHeight_; }
    void setValues(QSize minSize, double titlebarHeight);

protected:
    bool event(QEvent* event) override;

private:
    void configureWindowIfPossible();

    QSize minSize_;
    double titlebarHeight_;
};

} // namespace Shell
