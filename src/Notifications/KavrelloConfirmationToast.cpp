/*
 * Builds the card that asks for a confirmation and turns mouse and keyboard input into one of two
 * callbacks. Hovering and the arrow or Tab keys go through choose(), which moves the highlight;
 * clicks, Return, Space and Escape go through run(), which calls the callback. The card keeps the
 * keyboard focus itself and the buttons never take it, so choice_ stands in for focus and
 * styleButtons() has to draw it. Running a choice does not hide the card here; that is left to the
 * callbacks.
 */
#include "Notifications/KavrelloConfirmationToast.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Notifications {

namespace {

QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

KavrelloConfirmationToast::KavrelloConfirmationToast(const QString& iconName, const QColor& tint, const QString& title,
    const QString& message, const QString& confirmLabel, bool destructiveConfirm, std::function<void()> onCancel,
    std::function<void()> onConfirm, QWidget* parent)
    : KavrelloToastCard(parent)
    , onCancel_(std::move(onCancel))
    , onConfirm_(std::move(onConfirm))
    , destructive_(destructiveConfirm)
{
    setObjectName(QStringLiteral("kavrello.toast.confirmation"));
    setFocusPolicy(Qt::StrongFocus);
    body()->setFixedWidth(cardWidth);

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(11);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* disc = new QLabel(body());
    // Allocated in device pixels and then given the ratio, so the painting below works in logical
    // units: at a ratio of 2 the pixmap is 40 by 40 but is still drawn on as 20 by 20.
    QPixmap badge(QSize(20, 20) * devicePixelRatioF());
    badge.setDevicePixelRatio(devicePixelRatioF());
    // A new pixmap holds undefined pixels, which would show around the disc.
    badge.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(withAlpha(tint, 0.12));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(0, 0, 20, 20));
        // A 12 wide icon in a disc of 20 leaves 8, hence the offset of 4 on each side.
        painter.drawPixmap(QPointF(4, 4), icon(iconName, tint, 12, devicePixelRatioF()));
    }
    disc->setPixmap(badge);
    disc->setFixedSize(20, 20);
    top->addWidget(disc, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, body());
    titleLabel->setObjectName(QStringLiteral("kavrello.toast.confirmation.title"));
    // A title may name a file: shown as written, never as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(12);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    auto* messageLabel = new QLabel(message, body());
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    QFont messageFont = messageLabel->font();
    messageFont.setPixelSize(11);
    messageLabel->setFont(messageFont);
    QPalette secondary = messageLabel->palette();
    secondary.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    messageLabel->setPalette(secondary);
    texts->addWidget(titleLabel);
    texts->addWidget(messageLabel);
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), body());
    confirm_ = new QPushButton(confirmLabel, body());
    for (QPushButton* button : { cancel_, confirm_ }) {
        // A button that took the focus on a click would draw the keys away from keyPressEvent().
        button->setFocusPolicy(Qt::NoFocus);
        button->setFlat(true);
        // Lets eventFilter() see the pointer enter a button.
        button->installEventFilter(this);
        buttons->addWidget(button);
    }
    cancel_->setObjectName(QStringLiteral("kavrello.toast.confirmation.cancel"));
    confirm_->setObjectName(QStringLiteral("kavrello.toast.confirmation.confirm"));
    // A click runs the choice of the button that was clicked, whatever choice_ holds.
    connect(cancel_, &QPushButton::clicked, this, [this] { run(Choice::cancel); });
    connect(confirm_, &QPushButton::clicked, this, [this] { run(Choice::confirm); });
    column->addLayout(buttons);
    // Needs both buttons to exist, and gives Cancel its highlight before the card is first shown.
    styleButtons();
    setFixedWidth(cardWidth + 2 * margin);
}

void KavrelloConfirmationToast::showEvent(QShowEvent* event)
{
    KavrelloToastCard::showEvent(event);
    // Taken at each show, so that Return and Escape work without a click on the card first.
    setFocus(Qt::OtherFocusReason);
}

void KavrelloConfirmationToast::choose(Choice choice)
{
    // Setting a style sheet makes Qt restyle the button, so entering the button already chosen
    // costs nothing.
    if (choice_ == choice)
        return;
    choice_ = choice;
    styleButtons();
}

void KavrelloConfirmationToast::run(Choice choice)
{
    // Either callback may be empty; the choice then has no effect.
    const auto& action = choice == Choice::confirm ? onConfirm_ : onCancel_;
    if (action)
        action();
}

void KavrelloConfirmationToast::styleButtons()
{
    const QColor label = palette().color(QPalette::WindowText);
    const QColor red(255, 59, 48);
    // The selected button gets a stronger fill and a visible ring: a plain one goes from 0.06 to
    // 0.14 opacity, a destructive one from 0.75 to 1. The unselected ring is fully transparent
    // rather than absent, so its 1px border still takes up space and the buttons do not change
    // size as the choice moves.
    const auto face = [&](QPushButton* button, bool destructive, bool selected) {
        const QColor colour = destructive ? red : label;
        const QColor text = destructive ? QColor(Qt::white) : label;
        const QColor fill = destructive ? withAlpha(red, selected ? 1.0 : 0.75) : withAlpha(label, selected ? 0.14 : 0.06);
        const QColor ring = withAlpha(colour, selected ? 0.8 : 0.0);
        button->setStyleSheet(QStringLiteral("QPushButton { font-size: 11px; font-weight: 600; color: %1;"
                                             " background: %2; border: 1px solid %3; border-radius: 6px;"
                                             " padding: 4px 12px; }")
                                  .arg(rgba(text), rgba(fill), rgba(ring)));
    };
    // Cancel is never drawn as destructive, even when the confirm button is.
    face(cancel_, false, choice_ == Choice::cancel);
    face(confirm_, destructive_, choice_ == Choice::confirm);
}

bool KavrelloConfirmationToast::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        if (watched == cancel_)
            choose(Choice::cancel);
        else if (watched == confirm_)
            choose(Choice::confirm);
    }
    // The event is only observed: the base class still decides whether it goes on to the button.
    return KavrelloToastCard::eventFilter(watched, event);
}

void KavrelloConfirmationToast::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Tab arrives here because focusNextPrevChild() returns false. With two choices, forward and
    // backward come to the same toggle.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        choose(choice_ == Choice::cancel ? Choice::confirm : Choice::cancel);
        break;
    case Qt::Key_Left:
        choose(Choice::cancel);
        break;
    case Qt::Key_Right:
        choose(Choice::confirm);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        run(choice_);
        break;
    case Qt::Key_Escape:
        run(Choice::cancel);
        break;
    default:
        // Keys the card does not use go to the base class, and the early return leaves accepting
        // them to it.
        KavrelloToastCard::keyPressEvent(event);
        return;
    }
    // Keeps a handled key from travelling on to the parent widget.
    event->accept();
}

} // namespace Notifications
