/*
 * Turns posted status maps into the look and behaviour of one toolbar button. A status arrives in
 * apply, which replaces the stored state, version, progress and message and then calls refresh.
 * That sets the widget properties and queues a repaint, and paintEvent draws from the same fields.
 * Clicks go the other way, as an install request to the center; the stored state stays as it is
 * until a status comes back.
 */
#include "OstrelDirectUpdateUI/DirectUpdateToolbarButton.h"

#include "OstrelDirectUpdateUI/DirectUpdateNotificationCenter.h"

#include <QPainter>
#include <QProgressBar>
#include <QStyle>

#include <cmath>

namespace OstrelDirectUpdateUI {

namespace Key = DirectUpdateNotificationKey;

DirectUpdateToolbarButton::DirectUpdateToolbarButton(int size, QColor accent, QColor failedColor, DirectUpdateNotificationCenter& center,
    QWidget* parent)
    : QToolButton(parent)
    , size_(size)
    , accent_(std::move(accent))
    , failedColor_(std::move(failedColor))
{
    setObjectName(QStringLiteral("kavrello.toolbar.update.button"));
    setAutoRaise(true);
    setFixedSize(size_, size_);
    // A child of the button, so Qt deletes it with the button. It has to exist before the refresh
    // at the end of this constructor, which uses it.
    busy_ = new QProgressBar(this);
    // No range: the platform's indeterminate indicator.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    // Four pixels stay free on each side: with a size of 28 the bar is 20 wide and sits at x 4, y
    // 11.
    busy_->setFixedSize(size_ - 8, 6);
    busy_->move(4, (size_ - 6) / 2);
    // Lets the mouse reach the button beneath, which carries the tooltip.
    busy_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&center, &DirectUpdateNotificationCenter::statusDidChange, this, &DirectUpdateToolbarButton::apply);
    // The center is held by address, so it has to outlive this button's clicks.
    connect(this, &QToolButton::clicked, this, [this, center = &center] {
        if (state_ == DirectUpdateState::available || state_ == DirectUpdateState::failed)
            center->postInstallRequest();
    });
    refresh();
}

void DirectUpdateToolbarButton::apply(const QVariantMap& userInfo)
{
    // A value that is missing or of another type counts as absent; nothing is converted, so a
    // number under the message key does not become text.
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QVariant value = userInfo.value(QString::fromLatin1(key));
        return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
    };
    // A missing state and an unknown one both end as idle, which hides the button.
    state_ = text(Key::state).and_then(directUpdateState).value_or(DirectUpdateState::idle);
    version_ = text(Key::version);
    const QVariant progress = userInfo.value(QString::fromLatin1(Key::progress));
    // An integer does not count as progress: a download posted with one shows the busy indicator
    // instead of a percentage.
    progress_ = progress.typeId() == QMetaType::Double ? std::optional(progress.toDouble()) : std::nullopt;
    message_ = text(Key::message);
    refresh();
}

bool DirectUpdateToolbarButton::showsBusyIndicator() const
{
    return state_ == DirectUpdateState::checking || state_ == DirectUpdateState::installing
        || (state_ == DirectUpdateState::downloading && !progress_);
}

QString DirectUpdateToolbarButton::percentText(double progress)
{
    // The bound below also keeps the cast to qint64 defined, as a double outside its range must
    // not be converted. Within it nothing is clamped: 0.426 gives "42%" and 1.5 gives "150%".
    const double percent = progress * 100;
    // A value no download gives (not finite, or beyond any count) shows as a whole download.
    if (!std::isfinite(percent) || std::abs(percent) > 1e15)
        return QStringLiteral("100%");
    return QString::number(qint64(std::trunc(percent))) + u'%';
}

void DirectUpdateToolbarButton::refresh()
{
    setVisible(state_ != DirectUpdateState::idle);
    setEnabled(state_ == DirectUpdateState::available || state_ == DirectUpdateState::failed);
    busy_->setVisible(showsBusyIndicator());
    switch (state_) {
    case DirectUpdateState::idle:
        setToolTip({});
        break;
    case DirectUpdateState::checking:
        setToolTip(QStringLiteral("Checking for updates"));
        break;
    case DirectUpdateState::available:
        // Nothing is installed from here: a click opens the release's page.
        setToolTip(version_ ? QStringLiteral("Update %1 is available: open its release page").arg(*version_)
                            : QStringLiteral("An update is available: open its release page"));
        break;
    case DirectUpdateState::downloading:
        setToolTip(QStringLiteral("Downloading update"));
        break;
    case DirectUpdateState::installing:
        setToolTip(QStringLiteral("Installing and relaunching"));
        break;
    case DirectUpdateState::failed:
        setToolTip(message_.value_or(QStringLiteral("Update failed")));
        break;
    }
    // The label is only painted: a screen reader says what the tooltip says.
    setAccessibleName(toolTip());
    // Property changes alone may not cause a repaint, for example when only the percentage moved.
    update();
}

void DirectUpdateToolbarButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (showsBusyIndicator())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 6 pixels on each side: a 28 pixel button leaves a 16 pixel square for the symbol.
    const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (state_ == DirectUpdateState::downloading && progress_) {
        QFont font = QFont(QStringLiteral("monospace"));
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        // Centred in the whole button and not in the inset box, which gives the text more width.
        painter.drawText(rect(), Qt::AlignCenter, percentText(*progress_));
        return;
    }
    if (state_ == DirectUpdateState::available) {
        // A filled circle with a downward arrow.
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent_);
        painter.drawEllipse(box);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // All arrow points scale with the radius: at r = 8 the shaft runs from 4 above the centre
        // to 3.6 below it, and the head spreads 3.2 to each side.
        const QPointF c = box.center();
        const double r = box.width() / 2;
        painter.drawLine(QPointF(c.x(), c.y() - r * 0.5), QPointF(c.x(), c.y() + r * 0.45));
        painter.drawPolyline(QPolygonF { QPointF(c.x() - r * 0.4, c.y() + r * 0.05), QPointF(c.x(), c.y() + r * 0.45),
            QPointF(c.x() + r * 0.4, c.y() + r * 0.05) });
    } else if (state_ == DirectUpdateState::failed) {
        // A filled triangle with an exclamation mark.
        painter.setPen(Qt::NoPen);
        painter.setBrush(failedColor_);
        painter.drawPolygon(QPolygonF { QPointF(box.center().x(), box.top()), box.bottomRight(), box.bottomLeft() });
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(box.center().x(), box.top() + box.height() * 0.35), QPointF(box.center().x(), box.top() + box.height() * 0.68));
        // The round cap of the pen turns this single point into the mark's dot.
        painter.drawPoint(QPointF(box.center().x(), box.top() + box.height() * 0.84));
    }
}

} // namespace OstrelDirectUpdateUI
