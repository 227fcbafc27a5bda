/*
 * Supplies the panel's colours, fonts, palettes and check boxes for the dark and light schemes.
 * Adaptive colours are built on first use and returned by reference, and a caller resolves them
 * for its scheme. schemePalette combines them into a whole QPalette, which a widget can take once
 * through palette() or keep current through followColorScheme. Check boxes are painted from the
 * same colours but kept as pixmaps in Qt's global cache.
 */
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellTheme.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

namespace WorkspacePanel::WorkspacePanelTheme {

namespace {

Shell::AdaptiveColor rgb(quint32 dark, quint32 light) { return Shell::ShellTheme::adaptiveColor(dark, light); }

// `alpha` is a share of the full label strength, which is itself a little below opaque: 0.55 gives
// white at 0.506 in the dark and black at 0.484 in the light.
Shell::AdaptiveColor text(qreal alpha) { return { withAlpha(Qt::white, alpha * 0.92), withAlpha(Qt::black, alpha * 0.88) }; }

QPalette schemePalette(Shell::ColorScheme scheme)
{
    const QColor base = textBackground().resolved(scheme);
    const QColor window = controlBackground().resolved(scheme);
    const QColor label = primary().resolved(scheme);
    QPalette palette;
    // Each group is set in full, so a window losing focus changes no colour. Disabled differs only
    // in its window, text and button text, which take the tertiary colour.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::WindowText, disabled ? tertiary().resolved(scheme) : label);
        palette.setColor(group, QPalette::Text, disabled ? tertiary().resolved(scheme) : label);
        palette.setColor(group, QPalette::ButtonText, disabled ? tertiary().resolved(scheme) : label);
        palette.setColor(group, QPalette::PlaceholderText, tertiary().resolved(scheme));
        palette.setColor(group, QPalette::Highlight, accent());
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, label);
        // The bevel shades derive from the window colour. On the light scheme's white, lighter()
        // stays white, while darker(160) divides 255 by 1.6 and gives a grey of about 159.
        palette.setColor(group, QPalette::Light, window.lighter(130));
        palette.setColor(group, QPalette::Midlight, window.lighter(115));
        palette.setColor(group, QPalette::Mid, secondary().resolved(scheme));
        palette.setColor(group, QPalette::Dark, window.darker(160));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    return palette;
}

// Re-applies the palette when the widget's scheme changes.
class SchemeFollower : public QObject {
public:
    // A child of the widget it follows, so it is deleted with it and the plain pointer stays valid
    // for as long as it is used.
    explicit SchemeFollower(QWidget* widget)
        : QObject(widget)
        , widget_(widget)
    {
        // Gives the widget its palette at once, without waiting for the first event.
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new parent can put the widget under another scheme without a change event of its own,
        // so that move is checked too.
        if (watched == widget_ && (event->type() == Shell::ShellEnvironment::changeEventType() || event->type() == QEvent::ParentChange))
            apply();
        // Only watches: the widget still has to receive the event itself.
        return false;
    }

private:
    void apply()
    {
        const Shell::ColorScheme scheme = Shell::ShellEnvironment::colorScheme(widget_);
        // Most useful on moves between parents of one scheme, where setting the palette again
        // would be wasted work. The first call gets past it because `applied_` is still empty.
        if (applied_ == scheme)
            return;
        // Recorded before the palette is set, so an event arriving from within setPalette finds
        // the scheme already applied.
        applied_ = scheme;
        widget_->setPalette(schemePalette(scheme));
    }

    QWidget* widget_;
    std::optional<Shell::ColorScheme> applied_;

};

} // namespace

const Shell::AdaptiveColor& controlBackground()
{
    static const Shell::AdaptiveColor color = rgb(0x1E1E1E, 0xFFFFFF);
    return color;
}

const Shell::AdaptiveColor& textBackground()
{
    static const Shell::AdaptiveColor color = rgb(0x1B1B1D, 0xFFFFFF);
    return color;
}

const Shell::AdaptiveColor& primary()
{
    static const Shell::AdaptiveColor color = text(1);
    return color;
}

const Shell::AdaptiveColor& secondary()
{
    static const Shell::AdaptiveColor color = text(0.55);
    return color;
}

const Shell::AdaptiveColor& tertiary()
{
    static const Shell::AdaptiveColor color = text(0.3);
    return color;
}

const Shell::AdaptiveColor& blue()
{
    static const Shell::AdaptiveColor color = rgb(0x0A84FF, 0x007AFF);
    return color;
}

const Shell::AdaptiveColor& green()
{
    static const Shell::AdaptiveColor color = rgb(0x30D158, 0x28A745);
    return color;
}

const Shell::AdaptiveColor& red()
{
    static const Shell::AdaptiveColor color = rgb(0xFF453A, 0xFF3B30);
    return color;
}

const Shell::AdaptiveColor& orange()
{
    static const Shell::AdaptiveColor color = rgb(0xFF9F0A, 0xFF9500);
    return color;
}

// The light variant serves both schemes, which is why this returns a plain colour with nothing to
// resolve.
QColor accent() { return Shell::ShellTheme::accent().light; }

// The result can be `edited` itself, by reference, so that colour must outlive the use of the
// result; a temporary would not.
const Shell::AdaptiveColor& changeColor(GitDomain::GitChangeStatus status, const Shell::AdaptiveColor& edited)
{
    using GitDomain::GitChangeStatus;
    switch (status) {
    case GitChangeStatus::added:
    case GitChangeStatus::untracked:
        return green();
    case GitChangeStatus::deleted:
        return red();
    case GitChangeStatus::renamed:
    case GitChangeStatus::copied:
        return blue();
    case GitChangeStatus::conflict:
        return orange();
    case GitChangeStatus::modified:
    case GitChangeStatus::typeChanged:
    case GitChangeStatus::ignored:
        // These take the caller's own colour for an edited file, as does a value outside the cases
        // above.
        break;
    }
    return edited;
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 scaled by 0.35 gives
    // 0.175.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QFont font(qreal pixelSize, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    // Rounds to the nearest whole pixel, 11.5 to 12 and 11.4 to 11. The size must be at least 0.5,
    // since Qt refuses a pixel size of 0.
    font.setPixelSize(int(pixelSize + 0.5));
    font.setWeight(weight);
    return font;
}

void drawCheckBox(QPainter& painter, const QRectF& rect, bool on, Shell::ColorScheme scheme)
{
    // Drawn once per look and size, then copied: lists draw a box on every row of every frame.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSize size = rect.size().toSize();
    // Names what the picture varies by: state, scheme, size and pixel ratio. Another input to the
    // drawing has to join the key, or a box cached for a different value would be shown.
    const QString key = QStringLiteral("workspacePanel.checkBox.%1.%2.%3x%4@%5")
                            .arg(on)
                            .arg(int(scheme))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap box;
    // The cache may drop entries when it is full, so a miss can happen at any time and simply
    // draws the box again.
    if (!QPixmapCache::find(key, &box)) {
        // Allocated in device pixels, then given the ratio so that drawing below uses logical
        // units: a 14-point box at ratio 2 has 28 pixels a side.
        box = QPixmap((QSizeF(size) * ratio).toSize());
        box.setDevicePixelRatio(ratio);
        box.fill(Qt::transparent);
        QPainter draw(&box);
        draw.setRenderHint(QPainter::Antialiasing);
        // The half-unit inset keeps the 1-wide outline inside the pixmap: a 14-point box has its
        // frame from 0.5 to 13.5.
        const QRectF frame = QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
        if (on) {
            draw.setPen(Qt::NoPen);
            draw.setBrush(accent());
            draw.drawRoundedRect(frame, 3.5, 3.5);
            QPainterPath tick;
            // The tick's points are fractions of the frame, so it scales with the box. In a
            // 13-wide frame at 0.5 it starts at x 3.62, turns at 5.96 and ends at 10.38.
            tick.moveTo(frame.left() + frame.width() * 0.24, frame.top() + frame.height() * 0.52);
            tick.lineTo(frame.left() + frame.width() * 0.42, frame.top() + frame.height() * 0.70);
            tick.lineTo(frame.left() + frame.width() * 0.76, frame.top() + frame.height() * 0.32);
            draw.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            draw.setBrush(Qt::NoBrush);
            draw.drawPath(tick);
        } else {
            draw.setPen(QPen(withAlpha(primary().resolved(scheme), 0.4), 1));
            draw.setBrush(textBackground().resolved(scheme));
            draw.drawRoundedRect(frame, 3.5, 3.5);
        }
        // Painting has to end before the pixmap is shared with the cache and drawn.
        draw.end();
        QPixmapCache::insert(key, box);
    }
    painter.drawPixmap(rect.topLeft(), box);
}

// A snapshot for the widget's present scheme; it does not change later.
QPalette palette(const QWidget* widget) { return schemePalette(Shell::ShellEnvironment::colorScheme(widget)); }

// Call it once per widget: each call adds another follower and event filter.
void followColorScheme(QWidget* widget)
{
    auto* follower = new SchemeFollower(widget);
    widget->installEventFilter(follower);
}

} // namespace WorkspacePanel::WorkspacePanelTheme
