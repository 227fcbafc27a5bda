#include "Marrowick/View/BackingStoreSettle.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QRegion>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <utility>

namespace Marrowick::BackingStoreSettle {

namespace {

int settled = 0;

// One a window, made at its first paint: what was painted since the last settle, and the timer.
class Pending final : public QObject {
    Q_OBJECT
public:
    explicit Pending(QWidget& window) : QObject(&window), window_(&window)
    {
        setObjectName(QStringLiteral("tolva.backingStoreSettle"));
        timer_.setSingleShot(true);
        timer_.setInterval(delayMs);
        timer_.callOnTimeout(this, &Pending::settle);
    }

    void add(const QRegion& region)
    {
        region_ += region;
        if (!timer_.isActive())
            timer_.start();
    }

private:
    void settle()
    {
        const QRegion region = std::exchange(region_, QRegion());
        QBackingStore* store = window_->backingStore();
        if (region.isEmpty() || store == nullptr || store->paintDevice() == nullptr
            || store->paintDevice()->paintingActive())
            return;
        // Beginning a paint of what was put makes the backing store wait for the server now; nothing
        // is painted, and nothing more is put.
        store->beginPaint(region);
        store->endPaint();
        ++settled;
    }

    QWidget* window_;
    QRegion region_;
    QTimer timer_;
};

// A window with an alpha channel: its backing store clears what a paint begins with. (The image
// of an opaque one may have an alpha channel too, for faster painting.)
bool hasAlpha(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle == nullptr || handle->format().hasAlpha() || window.testAttribute(Qt::WA_TranslucentBackground);
}

} // namespace

void afterPaint(QWidget& widget, const QRegion& region)
{
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!x11 || region.isEmpty())
        return;
    // Only where the next keystroke paints: settling waits for the server on this thread, and a
    // pane streaming output elsewhere would make every settle wait for its last screenful.
    // The window's own focus widget: keys reach it on a display with no window manager to make
    // the window active too.
    QWidget* window = widget.window();
    const QWidget* focus = window->focusWidget();
    if (focus == nullptr || !(focus == &widget || focus->isAncestorOf(&widget) || widget.isAncestorOf(focus)))
        return;
    QBackingStore* store = window->backingStore();
    if (store == nullptr || store->paintDevice() == nullptr || hasAlpha(*window))
        return;
    auto* pending = window->findChild<Pending*>(QStringLiteral("tolva.backingStoreSettle"), Qt::FindDirectChildrenOnly);
    if (pending == nullptr)
        pending = new Pending(*window);
    pending->add(region.translated(widget.mapTo(window, QPoint(0, 0))));
}

int settledCount()
{
    return settled;
}

} // namespace Marrowick::BackingStoreSettle

#include "BackingStoreSettle.moc"
