/*
 * Keeps one frameless, always-on-top tool window alive for the controller's lifetime and only
 * changes its visibility.
 */
#include "Shell/FloatingGlassPanel.h"

#include <QVBoxLayout>

namespace Shell {

FloatingGlassPanel::FloatingGlassPanel(const QRect& contentRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
{
    setGeometry(contentRect);
}

// The factory runs once, here. The layout makes its widget a child of the panel, so destroying
// window_ deletes the content too; without a factory or a widget the panel stays empty.
FloatingGlassPanelController::FloatingGlassPanelController(QSize size, const std::function<QWidget*()>& content)
    : window_(std::make_unique<FloatingGlassPanel>(QRect(QPoint(0, 0), size))), content_(content ? content() : nullptr)
{
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (content_ != nullptr)
        layout->addWidget(content_);
}

FloatingGlassPanelController::~FloatingGlassPanelController() = default;

void FloatingGlassPanelController::show()
{
    // Shown first, since raising and activating are meant for a visible window.
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void FloatingGlassPanelController::hide()
{
    window_->hide();
}

void FloatingGlassPanelController::toggle()
{
    if (window_->isVisible())
        hide();
    else
        show();
}

} // namespace Shell
