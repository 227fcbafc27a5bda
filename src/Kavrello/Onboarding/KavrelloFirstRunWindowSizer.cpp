#include "Kavrello/Onboarding/KavrelloFirstRunWindowSizer.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

namespace Kavrello {

KavrelloFirstRunWindowSizer::KavrelloFirstRunWindowSizer(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Never a window of its own while it has no parent.
    if (parent == nullptr)
        hide();
    applyWindowSize();
}

void KavrelloFirstRunWindowSizer::applyWindowSize()
{
    // Without a parent this widget is its own window, not the one to size: try again later.
    if (parentWidget() == nullptr) {
        QTimer::singleShot(0, [sizer = QPointer<KavrelloFirstRunWindowSizer>(this)] {
            if (sizer)
                sizer->applyWindowSize();
        });
        return;
    }
    followWindow();
    QWidget* window = this->window();
    window->setMinimumSize(minimumContentSize);
    window->setMaximumSize(maximumContentSize);
    const QSize size = window->size();
    if (std::abs(size.width() - targetContentSize.width()) <= tolerance && std::abs(size.height() - targetContentSize.height()) <= tolerance)
        return;
    resizeCentred(*window, targetContentSize);
}

void KavrelloFirstRunWindowSizer::resizeCentred(QWidget& window, QSize size)
{
    window.resize(size);
    // Compositors that place windows themselves (Wayland) ignore the move.
    if (QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

bool KavrelloFirstRunWindowSizer::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        applyWindowSize();
    return QWidget::event(event);
}

bool KavrelloFirstRunWindowSizer::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own set-up (a remembered frame, its limits) comes before it shows: size it then.
    if (watched == observedWindow_ && event->type() == QEvent::Show)
        applyWindowSize();
    return QWidget::eventFilter(watched, event);
}

void KavrelloFirstRunWindowSizer::followWindow()
{
    QWidget* window = this->window();
    if (window == observedWindow_)
        return;
    if (observedWindow_)
        observedWindow_->removeEventFilter(this);
    observedWindow_ = window;
    observedWindow_->installEventFilter(this);
}

} // namespace Kavrello
