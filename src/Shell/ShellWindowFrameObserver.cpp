/*
 * Tracks a window through an event filter and stores its frame as a string in the settings store.
 * Moves and resizes of the visible window restart a single-shot timer, so a burst of them ends in
 * one write; a close writes at once. The first show queues the restored frame, if there is one.
 */
#include "Shell/ShellWindowFrameObserver.h"

#include "Settings/SettingsStore.h"
#include "Shell/RectString.h"
#include "Shell/ShellWindowChrome.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace Shell {

ShellWindowFrameObserver::ShellWindowFrameObserver(QWidget* window, QString key, std::optional<QRect> restored)
    : QObject(window), window_(window), key_(std::move(key)), restored_(restored)
{
    settle_.setSingleShot(true);
    settle_.setInterval(ShellWindowChrome::frameSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &ShellWindowFrameObserver::persist);
    // The window is also the parent, so the filter stays installed until the window destroys this
    // object.
    window->installEventFilter(this);
}

QRect ShellWindowFrameObserver::frameOf(const QWidget* window)
{
    return { window->pos(), window->size() };
}

void ShellWindowFrameObserver::applyFrame(QWidget* window, const QRect& frame)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1StringView("wayland")))
        window->move(frame.topLeft());
    window->resize(frame.size());
}

void ShellWindowFrameObserver::persist()
{
    if (window_.isNull() || !ShellWindowChrome::savesFrame(window_))
        return;
    if (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    (void)ShellWindowChrome::settingsStore().setString(key_, RectString::format(frameOf(window_)));
}

bool ShellWindowFrameObserver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // Geometry set before the window is visible starts no timer.
        if (window_->isVisible())
            settle_.start();
        break;
    case QEvent::Show:
        if (restored_) {
            // The lambda holds its own copy of the frame, since `restored_` is emptied below
            // before it runs; a later show then finds nothing to apply.
            QTimer::singleShot(0, this, [this, frame = *restored_] {
                if (!window_.isNull())
                    applyFrame(window_, frame);
            });
            restored_.reset();
        }
        break;
    case QEvent::Close:
        // Drops a pending write, as the close writes the current frame itself.
        settle_.stop();
        persist();
        break;
    default:
        break;
    }
    return false;
}

} // namespace Shell
