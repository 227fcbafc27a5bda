#pragma once

#include "Shell/ShellHoverButton.h"
#include "Shell/ShellIconImage.h"

#include <functional>
#include <optional>

namespace Shell {

// A capsule button 26 high: a system symbol (11 points) and a one-line title shortened in the
// middle, on the pill background (primary at 8 % while hovered), edged with a half-point line.
class ToolbarPill : public ShellHoverButton {
    Q_OBJECT
public:
    ToolbarPill(QString systemName, QString title, std::function<void()> action, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    // The title as it fits the pill's width now.
    QString displayedTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF titleRect() const;

    std::optional<ShellIconImage> symbol_;
    QString title_;
    std::function<void()> action_;
};

} // namespace Shell
