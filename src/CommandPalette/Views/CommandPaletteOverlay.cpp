#include "CommandPalette/Views/CommandPaletteOverlay.h"

#include "CommandPalette/Views/CommandPaletteView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <map>
#include <vector>

namespace CommandPalette {

namespace {

// A box blur of the alpha channel, three passes each way: close to a Gaussian.
void blurAlpha(QImage& image, int radius)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    const int box = std::max(1, radius / 3);
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int outer = horizontal ? h : w;
            const int inner = horizontal ? w : h;
            for (int o = 0; o < outer; ++o) {
                const auto at = [&](int i) -> uchar& {
                    const int x = horizontal ? i : o;
                    const int y = horizontal ? o : i;
                    return image.scanLine(y)[x * 4 + 3];
                };
                for (int i = 0; i < inner; ++i)
                    line[size_t(i)] = at(i);
                int sum = 0;
                for (int i = -box; i <= box; ++i)
                    sum += (i >= 0 && i < inner) ? line[size_t(i)] : 0;
                for (int i = 0; i < inner; ++i) {
                    at(i) = uchar(sum / (2 * box + 1));
                    const int leaving = i - box;
                    const int entering = i + box + 1;
                    sum += (entering < inner ? line[size_t(entering)] : 0) - (leaving >= 0 ? line[size_t(leaving)] : 0);
                }
            }
        }
    }
}

} // namespace

// The dimming layer and the panel's shadow; during the open and close animations it also draws
// the panel's picture faded and scaled.
class CommandPaletteBackdrop : public QWidget {
public:
    CommandPaletteBackdrop(CommandPaletteStore& store, QWidget* parent)
        : QWidget(parent)
        , store_(store)
    {
        setObjectName(QStringLiteral("commandPalette.backdrop"));
        setAttribute(Qt::WA_NoSystemBackground);
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            progress_ = value.toDouble();
            // The first frame shows nothing of the panel yet: it is pictured from the second on.
            if (panel_ && opening_ && progress_ > 0)
                picture_ = panel_->grab();
            update();
        });
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            if (!opening_) {
                // Gone from the screen now; the object goes on the next turn.
                hide();
                deleteLater();
                return;
            }
            picture_ = {};
            if (panel_)
                panel_->move(panelPosition());
            update();
        });
    }

    QPoint panelPosition() const
    {
        const int x = (width() - CommandPaletteView::panelWidth) / 2;
        return { std::max(0, x), CommandPaletteOverlay::panelTop };
    }

    void startOpening(QWidget* panel)
    {
        panel_ = panel;
        opening_ = true;
        // The panel takes keys at once but shows as a picture until the animation ends.
        panel_->move(-20000, panelPosition().y());
        animation_->setDuration(CommandPaletteOverlay::openMilliseconds);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->start();
    }

    void startClosing()
    {
        if (panel_ && !panel_->isHidden() && picture_.isNull())
            picture_ = panel_->grab();
        opening_ = false;
        setAttribute(Qt::WA_TransparentForMouseEvents);
        animation_->stop();
        animation_->setDuration(CommandPaletteOverlay::closeMilliseconds);
        animation_->setStartValue(progress_);
        animation_->setEndValue(0.0);
        animation_->start();
    }

    void placePanel()
    {
        if (panel_ && animation_->state() != QAbstractAnimation::Running)
            panel_->move(panelPosition());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(0.24 * 255 * progress_))));
        if (progress_ <= 0)
            return;
        const QPoint at = panelPosition();
        const QSize size = panel_ ? panel_->size() : picture_.deviceIndependentSize().toSize();
        if (size.isEmpty())
            return;
        // Grows from 0.98 about the panel's top edge.
        const double scale = 0.98 + 0.02 * progress_;
        painter.setOpacity(progress_);
        painter.translate(at.x() + size.width() / 2.0, at.y());
        painter.scale(scale, scale);
        painter.translate(-size.width() / 2.0, 0);
        const QImage& shadow = CommandPaletteOverlay::shadowImage(size, devicePixelRatioF());
        painter.drawImage(QPointF(-CommandPaletteOverlay::shadowRadius, -CommandPaletteOverlay::shadowRadius + CommandPaletteOverlay::shadowOffsetY), shadow);
        if (!picture_.isNull())
            painter.drawPixmap(QPointF(0, 0), picture_);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // The panel takes its own clicks; one anywhere else closes the palette.
        event->accept();
        // A forwarded press the panel left unhandled comes back here through its parents.
        if (!opening_ || forwarding_)
            return;
        // While it opens the panel is only pictured here: a press on the picture is the panel's,
        // which takes its place at once and gets the press and the rest of the click.
        if (panel_ && QRect(panelPosition(), panel_->size()).contains(event->position().toPoint())) {
            if (animation_->state() != QAbstractAnimation::Stopped)
                animation_->setCurrentTime(animation_->duration());
            const QPoint at = panel_->mapFrom(this, event->position().toPoint());
            QWidget* child = panel_->childAt(at);
            clickTarget_ = child ? child : panel_.data();
            forward(event);
            return;
        }
        store_.dismiss(true);
    }
    void mouseMoveEvent(QMouseEvent* event) override { forward(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { forward(event); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        forward(event);
        clickTarget_ = nullptr;
    }

private:
    void forward(QMouseEvent* event)
    {
        event->accept();
        if (!clickTarget_ || forwarding_)
            return;
        QMouseEvent forwarded(event->type(), clickTarget_->mapFrom(this, event->position()), event->scenePosition(), event->globalPosition(),
            event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
        forwarding_ = true;
        QCoreApplication::sendEvent(clickTarget_, &forwarded);
        forwarding_ = false;
    }

    CommandPaletteStore& store_;
    QPointer<QWidget> panel_;
    // The panel's control a press on its picture went to: the rest of that click goes there too.
    QPointer<QWidget> clickTarget_;
    bool forwarding_ = false;
    QVariantAnimation* animation_;
    QPixmap picture_;
    double progress_ = 0;
    bool opening_ = true;
};

CommandPaletteOverlay::CommandPaletteOverlay(CommandPaletteStore& store, QWidget* content)
    : QObject(content)
    , store_(store)
    , content_(content)
{
    content->installEventFilter(this);
    connect(&store_, &CommandPaletteStore::stateChanged, this, &CommandPaletteOverlay::follow);
    follow();
}

CommandPaletteOverlay::~CommandPaletteOverlay()
{
    // The panel and the backdrop go with the overlay, before the store they draw.
    delete view_.data();
    delete backdrop_.data();
}

QWidget* CommandPaletteOverlay::backdrop() const { return backdrop_ && !backdrop_->isHidden() ? backdrop_.data() : nullptr; }

CommandPaletteView* CommandPaletteOverlay::view() const { return view_; }

const QImage& CommandPaletteOverlay::shadowImage(QSize panelSize, qreal devicePixelRatio)
{
    static std::map<std::tuple<int, int, int>, QImage> cache;
    const auto key = std::make_tuple(panelSize.width(), panelSize.height(), int(std::lround(devicePixelRatio * 100)));
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    const QSize size = panelSize + QSize(2 * shadowRadius, 2 * shadowRadius);
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(shadowRadius, shadowRadius, panelSize.width(), panelSize.height()), CommandPaletteView::cornerRadius,
            CommandPaletteView::cornerRadius);
        painter.fillPath(shape, QColor(0, 0, 0, int(std::lround(0.36 * 255))));
    }
    // Premultiplied black: the colour channels are zero, only the alpha blurs.
    blurAlpha(image, int(std::lround(shadowRadius * devicePixelRatio)));
    return cache.emplace(key, std::move(image)).first->second;
}

void CommandPaletteOverlay::follow()
{
    const bool presented = store_.state().isPresented;
    if (presented && !view_)
        open();
    else if (!presented && view_)
        close();
}

void CommandPaletteOverlay::open()
{
    if (!content_)
        return;
    if (backdrop_) {
        // A palette reopened while the last one fades: that picture goes at once.
        backdrop_->deleteLater();
        backdrop_ = nullptr;
    }
    auto* backdrop = new CommandPaletteBackdrop(store_, content_);
    backdrop->setGeometry(content_->rect());
    auto* view = new CommandPaletteView(store_, backdrop);
    view->adjustSize();
    backdrop_ = backdrop;
    view_ = view;
    backdrop->show();
    backdrop->raise();
    view->show();
    backdrop->startOpening(view);
    view->searchField().setFocus(Qt::OtherFocusReason);
}

void CommandPaletteOverlay::close()
{
    CommandPaletteBackdrop* backdrop = backdrop_;
    if (backdrop)
        backdrop->startClosing();
    // Nothing of the panel takes input any more; it goes once the event that closed it (a key
    // in its own field, perhaps) is over.
    CommandPaletteView* view = view_;
    view_ = nullptr;
    view->hide();
    view->deleteLater();
}

bool CommandPaletteOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize && backdrop_) {
        backdrop_->setGeometry(content_->rect());
        backdrop_->placePanel();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace CommandPalette
