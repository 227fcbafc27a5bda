/*
 * Turns plain top-level widgets into content windows and decides where they open. The identity,
 * band height and frame-saving choice live as dynamic properties on the widget, so there is no
 * separate registry: contentWindows finds windows by reading the property back. configure sets the
 * properties and limits, then installs a frame observer once, after placing the window by cascade
 * or from the stored frame. The geometry functions at the end work on plain rectangles and need no
 * windows.
 */
#include "Shell/ShellWindowChrome.h"

#include "Settings/SettingsStore.h"
#include "Shell/RectString.h"
#include "Shell/ShellWindowFrameObserver.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Shell::ShellWindowChrome {

namespace {

constexpr const char* titlebarHeightProperty = "tolva.titlebarHeight";
constexpr const char* keepsFrameUnsavedProperty = "tolva.keepsFrameUnsaved";

// The guarded pointer turns null when the store is destroyed, and settingsStore() then falls back
// to the standard one.
QPointer<Settings::SettingsStore>& storeSlot()
{
    static QPointer<Settings::SettingsStore> store;
    return store;
}

// The content window a new one opens over: the active one, else the last one shown.
QWidget* cascadeSource(const QWidget* opening)
{
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != opening && active->property(identifierProperty).toString() == QLatin1StringView(contentWindowIdentifier))
        return active;
    QWidget* last = nullptr;
    for (QWidget* each : contentWindows()) {
        if (each != opening && each->isVisible() && !each->isMinimized())
            last = each;
    }
    return last;
}

void installFrameAutosave(QWidget* window)
{
    // The observer is a direct child of the window and doubles as the mark that this has run. A
    // second configure stops here, so a window the user has moved is not put back.
    if (window->findChild<ShellWindowFrameObserver*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    if (const QWidget* source = cascadeSource(window)) {
        const QRect from = ShellWindowFrameObserver::frameOf(source);
        const QScreen* screen = source->screen();
        // Without a screen the empty rectangle tells cascadedFrame to skip fitting.
        const QRect frame = cascadedFrame(from, screen != nullptr ? screen->availableGeometry() : QRect());
        ShellWindowFrameObserver::applyFrame(window, frame);
        new ShellWindowFrameObserver(window, Settings::SettingsKeys::contentWindowFrame.key(), frame);
        return;
    }
    const QString key = Settings::SettingsKeys::contentWindowFrame.key();
    std::optional<QRect> restored;
    const QString stored = settingsStore().read(Settings::SettingsKeys::contentWindowFrame);
    if (const QRectF frame = RectString::parse(stored); !stored.isEmpty() && frameIsRestorable(frame)) {
        QList<QRect> areas;
        int primary = 0;
        for (QScreen* screen : QGuiApplication::screens()) {
            // Taken before the append, so the size is the index this screen is about to get.
            if (screen == QGuiApplication::primaryScreen())
                primary = static_cast<int>(areas.size());
            areas.append(screen->availableGeometry());
        }
        restored = fittedToScreens(frame.toRect(), areas, primary);
        ShellWindowFrameObserver::applyFrame(window, *restored);
    }
    // With nothing usable stored, `restored` stays empty and the window's position is left alone.
    new ShellWindowFrameObserver(window, key, restored);
}

} // namespace

void configure(QWidget* window, QSize minSize, double titlebarHeight)
{
    window->setProperty(identifierProperty, QString::fromLatin1(contentWindowIdentifier));
    // Window switchers show the title; the band itself draws none.
    if (window->windowTitle().isEmpty())
        window->setWindowTitle(QStringLiteral("Tolva"));
    // Never see-through: without a blur behind it the desktop would show under text.
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    window->setMinimumSize(minSize);
    // Lifts any earlier maximum, including one left by a fixed size, so the window can grow.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setProperty(titlebarHeightProperty, titlebarHeight);
    installFrameAutosave(window);
}

void setSavesFrame(QWidget* window, bool saves)
{
    // Stored negated because an unset property reads as false: a window that never called this
    // saves its frame.
    window->setProperty(keepsFrameUnsavedProperty, !saves);
}

bool savesFrame(const QWidget* window)
{
    return !window->property(keepsFrameUnsavedProperty).toBool();
}

double titlebarHeight(const QWidget* window)
{
    return window->property(titlebarHeightProperty).toDouble();
}

QList<QWidget*> contentWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->property(identifierProperty).toString() == QLatin1StringView(contentWindowIdentifier))
            windows.append(widget);
    }
    return windows;
}

bool bringContentWindowToFront()
{
    const QList<QWidget*> windows = contentWindows();
    if (windows.isEmpty())
        return false;
    const auto first = [&](auto&& accept) {
        const auto found = std::find_if(windows.begin(), windows.end(), accept);
        return found == windows.end() ? nullptr : *found;
    };
    QWidget* chosen = first([](QWidget* w) { return w->isVisible() && !w->isMinimized(); });
    if (chosen == nullptr)
        chosen = first([](QWidget* w) { return !w->isMinimized(); });
    if (chosen == nullptr)
        chosen = windows.first();
    // Clears only the minimised bit, so a window that was maximised before keeps that state.
    if (chosen->isMinimized())
        chosen->setWindowState(chosen->windowState() & ~Qt::WindowMinimized);
    chosen->show();
    chosen->raise();
    chosen->activateWindow();
    return true;
}

void setSettingsStore(Settings::SettingsStore* store)
{
    storeSlot() = store;
}

Settings::SettingsStore& settingsStore()
{
    if (auto* store = storeSlot().data())
        return *store;
    return Settings::SettingsStore::standard();
}

// In an area of 1920 × 1080 at (0, 0), a window at (100, 100) sized 800 × 600 gives (132, 132).
// One at (0, 0) sized 1900 × 1070 does not fit once offset; the corner is where it already stands,
// so it is offset again and fitting pulls it back to (20, 10).
QRect cascadedFrame(const QRect& from, const QRect& availableArea)
{
    QRect frame = from.translated(cascadeOffset, cascadeOffset);
    if (availableArea.isEmpty() || availableArea.contains(frame))
        return frame;
    frame.moveTopLeft(availableArea.topLeft());
    if (frame.topLeft() == from.topLeft())
        frame.translate(cascadeOffset, cascadeOffset);
    return fittedToScreens(frame, { availableArea }, 0);
}

bool frameIsRestorable(const QRectF& frame)
{
    return frame.width() > 300 && frame.height() > 200;
}

QRect fittedToScreens(const QRect& frame, const QList<QRect>& availableAreas, int primary)
{
    if (availableAreas.isEmpty())
        return frame;
    const auto overlap = [&frame](const QRect& area) {
        const QRect common = area.intersected(frame);
        // Widened before multiplying so that large areas cannot overflow an int.
        return common.isEmpty() ? 0LL : static_cast<long long>(common.width()) * common.height();
    };
    if (std::any_of(availableAreas.begin(), availableAreas.end(), [&frame](const QRect& area) { return area.contains(frame); }))
        return frame;
    // An index out of range falls back to the first screen. This target stands when the frame
    // overlaps no screen; on equal overlaps the earlier screen wins, as the comparison is strict.
    QRect target = availableAreas.value(primary, availableAreas.first());
    long long best = 0;
    for (const QRect& area : availableAreas) {
        if (const long long covered = overlap(area); covered > best) {
            best = covered;
            target = area;
        }
    }
    // The size is bounded first, which keeps each upper limit below from dropping under its lower
    // one, as std::clamp requires. On a 1920 × 1080 screen at (0, 0), an 800 × 600 frame at (1800,
    // 900) moves to (1120, 480). The limits use left plus width because QRect::right() is one less
    // than that.
    const QSize size = frame.size().boundedTo(target.size());
    const int x = std::clamp(frame.x(), target.left(), target.left() + target.width() - size.width());
    const int y = std::clamp(frame.y(), target.top(), target.top() + target.height() - size.height());
    return { QPoint(x, y), size };
}

// Button 1, 12.5 high, in a flipped band of 44 starting at 0: the centre is 22, the raw y is
// 15.75, doubled 31.5 rounds to 32, so y is 16 and x is 34. Unflipped, the band hangs from the
// largest y instead.
QPointF windowButtonOrigin(int index, double buttonHeight, const QRectF& superviewBounds, bool flipped, double bandHeight)
{
    const double half = bandHeight * 0.5;
    const double centre = flipped ? superviewBounds.top() + half : superviewBounds.bottom() - half;
    // Halves round away from zero, as std::round does.
    const double y = std::round(2 * (centre - buttonHeight * 0.5)) / 2;
    return { 14.0 + 20.0 * index, y };
}

} // namespace Shell::ShellWindowChrome
