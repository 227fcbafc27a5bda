/*
 * Shows the plug-in offer's state as a floating capsule and sends the user's clicks back to the
 * offer. A change in the offer runs follow(), which has render() fill in the texts, icon and
 * buttons and animate() slide the capsule in or out. The slide drives a single number,
 * appearance_, from which both the opacity and the position in place() follow. anchor() finds the
 * terminal to sit over and keeps an event filter on it, so that the capsule moves along with it.
 * shown_ decides what a click does and whether the spinner is drawn.
 */
#include "Kavrello/Agents/KavrelloClaudePluginBanner.h"

#include "Marrowick/View/QtMainLoopScheduler.h"
#include "Notifications/KavrelloToastCard.h"
#include "Terminal/ShellCommandRunner.h"
#include "Terminal/TerminalProcesses.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

namespace Kavrello {

namespace {

using State = ClaudePluginInstallState;
using Kind = State::Kind;
using Notifications::KavrelloToastCard;
using TerminalDomain::TerminalPaneID;

constexpr int iconSize = 11;
// The widget is larger than the capsule it draws by this much on each side. The layout margins,
// place() and paintEvent() all count on that, so they have to change together.
constexpr int shadowRadius = 5;
// Between the top of the pane's terminal and the capsule.
constexpr int gap = 10;

// Sized in pixels, like the margins and fixed sizes around the text, and not in points, which
// depend on the screen's resolution.
QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Scales the opacity the colour already has: a colour at 0.5 with an alpha of 0.92 ends at 0.46.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Null pointers carry meaning here. No icon means busy, with the spinner in its place; no tooltip
// means that the state's own message is shown; no action hides the button.
struct Content {
    const char* icon;
    // Icon colour: 0 secondary, 1 green, 2 orange.
    int tint;
    const char* title;
    const char* tooltip;
    const char* action;
    bool closes;
};

Content content(Kind kind)
{
    switch (kind) {
    case Kind::suggested:
        return { "puzzle", 0, "Install the plugin so Tolva can follow Claude",
            "Tolva detected Claude Code without the integration. The plugin shows the spinner while it works and an alert when it needs you.",
            "Install", true };
    case Kind::updateAvailable:
        return { "refresh-cw", 0, "Updated Tolva hooks available",
            "This Tolva ships newer Claude Code hooks than the ones installed. Update to get the latest integration; you’ll restart Claude "
            "afterwards to load them.",
            "Update", true };
    case Kind::installing:
        // Neither this state nor `restarting` has an action or a close button, so a second install
        // or restart cannot be started from the capsule while one is running.
        return { nullptr, 0, "Installing the Claude Code plugin…", "Registering the plugin with the Claude Code CLI.", nullptr, false };
    case Kind::installed:
        return { "circle-check", 1, "Plugin installed. Restart Claude to activate it",
            "Hooks only load when Claude starts. “Restart Claude” closes the session and resumes it with claude --resume.",
            "Restart Claude", true };
    case Kind::restarting:
        return { nullptr, 0, "Restarting Claude (resuming your session)…",
            "Closing and reopening Claude with claude --resume to load the hooks.", nullptr, false };
    case Kind::failed:
        // The tooltip is left null so that the message carried by the state, which differs from
        // one failure to the next, is shown instead.
        return { "triangle-alert", 2, "Couldn’t install the plugin", nullptr, "Retry", true };
    }
    return {};
}

// The action: light on dark in a light window, dark on light in a dark one; dimmer while held.
class PrimaryCapsuleButton final : public QPushButton {
public:
    explicit PrimaryCapsuleButton(QWidget* parent)
        : QPushButton(parent)
    {
        setObjectName(QStringLiteral("claudePluginBanner.action"));
        setCursor(Qt::PointingHandCursor);
        // Keeps the keyboard focus where it was, in the terminal for instance, when the button is
        // clicked.
        setFocusPolicy(Qt::NoFocus);
        setFont(pixelFont(font(), 11, QFont::DemiBold));
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // 11 pixels on each side and 4 above and below: a text 50 wide in a font 14 high asks for
        // 72 by 22.
        return { metrics.horizontalAdvance(text()) + 22, metrics.height() + 8 };
    }
    // The same as the preferred size, so the layout cannot squeeze the button and cut off its
    // text, which is drawn without an ellipsis.
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The fill's opacity: 0.92, 0.65 while pressed.
    double fillOpacity() const { return isDown() ? 0.65 : 0.92; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the smoothed edge is not cut off by the widget's
        // border.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(shape, withAlpha(palette().color(QPalette::WindowText), fillOpacity()));
        painter.setPen(palette().color(QPalette::Window));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    // Only the rounded shape takes clicks; the corners outside it belong to the widget but look
    // like empty space.
    bool hitButton(const QPoint& position) const override
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        return shape.contains(position);
    }
};

} // namespace

KavrelloClaudePluginBanner::KavrelloClaudePluginBanner(ClaudePluginOffer& offer, QWidget* parent)
    : QWidget(parent)
    , offer_(&offer)
    , icon_(new QLabel(this))
    , title_(new QLabel(this))
    , action_(new PrimaryCapsuleButton(this))
    , close_(new QToolButton(this))
    , spin_(new QTimer(this))
    , slide_(new QVariantAnimation(this))
    , scheduler_(std::make_unique<Marrowick::QtMainLoopScheduler>())
{
    setObjectName(QStringLiteral("kavrello.claudePluginBanner"));
    setAccessibleName(objectName());
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    // Inside the shadow's margin: 11 leading, 7 trailing, 6 above and below.
    row->setContentsMargins(shadowRadius + 11, shadowRadius + 6, shadowRadius + 7, shadowRadius + 6);
    row->setSpacing(8);
    icon_->setFixedSize(iconSize + 2, iconSize + 2);
    icon_->setAlignment(Qt::AlignCenter);
    title_->setObjectName(QStringLiteral("claudePluginBanner.title"));
    title_->setFont(pixelFont(font(), 11, QFont::Medium));
    title_->setTextFormat(Qt::PlainText);
    close_->setObjectName(QStringLiteral("claudePluginBanner.close"));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setToolTip(QStringLiteral("Not now"));
    close_->setFixedSize(14, 14);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addWidget(action_, 0, Qt::AlignVCenter);
    row->addWidget(close_, 0, Qt::AlignVCenter);

    // The indeterminate indicator turns only while it is shown.
    spin_->setInterval(80);
    // 30 degrees every 80 ms makes twelve steps, a full turn in 960 ms. The arc is drawn by the
    // capsule's own paintEvent(), so the capsule itself has to be repainted.
    connect(spin_, &QTimer::timeout, this, [this] {
        spinAngle_ = (spinAngle_ + 30) % 360;
        icon_->update();
        update();
    });
    slide_->setDuration(300);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    auto* fade = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant& value) {
        appearance_ = value.toDouble();
        fade->setOpacity(appearance_);
        place();
    });
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        // The end of a slide-in arrives here as well, and appearance_ tells the two apart. Hiding
        // waits until now so that the slide-out can be seen.
        if (appearance_ <= 0) {
            hide();
            spin_->stop();
        }
    });

    connect(action_, &QPushButton::clicked, this, &KavrelloClaudePluginBanner::runAction);
    connect(close_, &QToolButton::clicked, this, [this] {
        if (offer_)
            offer_->dismiss();
    });
    connect(&offer, &ClaudePluginOffer::changed, this, &KavrelloClaudePluginBanner::follow);
    // Hidden first, then matched to the offer, which may already have a state by now. follow()
    // uses the child widgets, the animation and its connections, so it has to come last.
    hide();
    follow();
}

// Defined here and not in the header, because destroying the unique_ptr needs the complete
// scheduler type, which the header only declares.
KavrelloClaudePluginBanner::~KavrelloClaudePluginBanner() = default;

QSize KavrelloClaudePluginBanner::sizeHint() const
{
    return layout()->sizeHint();
}

// Does two jobs: it moves the event filter to the pane's current terminal, and it returns that
// terminal only if it is visible inside the parent. A null result therefore does not mean that
// nothing is being watched.
QWidget* KavrelloClaudePluginBanner::anchor()
{
    QWidget* host = parentWidget();
    const std::optional<TerminalPaneID> pane = offer_ ? offer_->paneID() : std::nullopt;
    QWidget* view = pane ? offer_->terminalProcesses().view(*pane) : nullptr;
    // Watched while hidden too: a split moves it, hidden for a moment, into a new container.
    if (view != anchor_) {
        if (anchor_)
            anchor_->removeEventFilter(this);
        anchor_ = view;
        if (view)
            view->installEventFilter(this);
    }
    // The ancestor test is also what allows place() to call mapTo(), which requires the target to
    // be an ancestor of the view.
    return view && host && host->isAncestorOf(view) && view->isVisible() ? view : nullptr;
}

// Fully shown, the widget's top lands 10 below a terminal's top: for one at 100, `over` covers 100
// to 114 and y is 115 - 5 = 110. Without a terminal y is 42 - 5 = 37, which puts the drawn capsule
// at 42. At appearance_ 0 it sits higher by the gap plus its own height.
void KavrelloClaudePluginBanner::place()
{
    const QWidget* host = parentWidget();
    if (!host)
        return;
    const QSize size = sizeHint();
    QRect over(0, 0, host->width(), topPadding);
    if (const QWidget* view = anchor())
        over = QRect(view->mapTo(host, QPoint(0, 0)), QSize(view->width(), gap + shadowRadius));
    // Slides in from above its place.
    const int y = over.bottom() + 1 - shadowRadius - int((1 - appearance_) * (gap + size.height()));
    setGeometry(over.left() + (over.width() - size.width()) / 2, y, size.width(), size.height());
}

// Only listens: the event still goes on to the terminal. While the capsule is hidden nothing is
// placed, as render() does that before it is shown again.
bool KavrelloClaudePluginBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == anchor_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            if (isVisible())
                place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KavrelloClaudePluginBanner::follow()
{
    const std::optional<State> state = offer_ ? offer_->state() : std::nullopt;
    if (!state) {
        if (shown_) {
            // Cleared before the slide-out has ended, so runAction() ignores a click on the
            // leaving capsule. The texts stay until the next render().
            shown_.reset();
            animate(false);
        }
        return;
    }
    // Must be read before shown_ is set. Only the step from no state to some state slides the
    // capsule in; a change from one state to another redraws it where it is.
    const bool arriving = !shown_;
    shown_ = state;
    render(*state);
    if (arriving)
        animate(true);
}

void KavrelloClaudePluginBanner::render(const State& state)
{
    const Content c = content(state.kind);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const bool busy = c.icon == nullptr;
    if (busy) {
        // Empties the label, because paintEvent() draws the spinner over the same spot.
        icon_->clear();
        spin_->start();
    } else {
        spin_->stop();
        const QColor tint = c.tint == 1 ? QColor(52, 199, 89) : c.tint == 2 ? QColor(255, 149, 0) : secondary;
        // Rendered anew for each state, since the colour comes from the palette and the pixel size
        // from the screen the window is on.
        icon_->setPixmap(KavrelloToastCard::icon(QString::fromLatin1(c.icon), tint, iconSize, devicePixelRatioF()));
    }
    title_->setText(QString::fromUtf8(c.title));
    setToolTip(c.tooltip ? QString::fromUtf8(c.tooltip) : state.message);
    action_->setVisible(c.action != nullptr);
    if (c.action)
        action_->setText(QString::fromUtf8(c.action));
    close_->setVisible(c.closes);
    close_->setIcon(QIcon(KavrelloToastCard::icon(QStringLiteral("x"), secondary, 9, devicePixelRatioF())));
    // Brings the layout up to date at once. place() takes the size from it, and would otherwise
    // centre the capsule by the width of the previous text and buttons.
    layout()->activate();
    place();
    raise();
    update();
}

void KavrelloClaudePluginBanner::animate(bool in)
{
    slide_->stop();
    // Starts from wherever the last slide had got to: a capsule dismissed at 0.4 leaves from 0.4
    // without a jump. Stopping a slide early does not emit finished(), so the hiding step cannot
    // run in between.
    slide_->setStartValue(appearance_);
    slide_->setEndValue(in ? 1.0 : 0.0);
    if (in)
        show();
    slide_->start();
}

void KavrelloClaudePluginBanner::runAction()
{
    if (!offer_ || !shown_)
        return;
    // Only the `installed` state restarts Claude. The other states with a button (a first install,
    // an update, a retry) all call install().
    if (shown_->kind == Kind::installed)
        restartClaude();
    else
        offer_->install();
}

void KavrelloClaudePluginBanner::restartClaude()
{
    if (!offer_)
        return;
    const std::optional<TerminalPaneID> pane = offer_->paneID();
    Terminal::TerminalProcesses& terminals = offer_->terminalProcesses();
    // Only Claude is ended: a program the user started since in that pane keeps running, and
    // nothing is typed into it.
    if (!pane || (terminals.hasForegroundJob(*pane) && terminals.foregroundProcessName(*pane) != QStringLiteral("claude"))) {
        // With no state left, the capsule goes away and the pane is left as it is.
        offer_->setState(std::nullopt);
        return;
    }
    // Asked while Claude still runs: its session is found through its process.
    const QString command = offer_->restartCommand(*pane);
    offer_->setState(State::of(Kind::restarting));
    // The two callbacks can run after the terminals or the offer are gone, so they hold guarded
    // pointers and do not capture the banner. The view is looked up at each call instead of being
    // kept, which also covers a pane closed in the meantime.
    const QPointer<Terminal::TerminalProcesses> processes(&terminals);
    const QPointer<ClaudePluginOffer> offer = offer_;
    Terminal::ShellCommandRunner::runCommandLine(
        command,
        [processes, pane = *pane]() -> Terminal::ShellCommandTarget* { return processes ? processes->view(pane) : nullptr; }, *scheduler_,
        [offer] {
            if (offer)
                offer->clearRestartNotice();
        });
}

void KavrelloClaudePluginBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(shadowRadius, shadowRadius, -shadowRadius, -shadowRadius);
    const double radius = capsule.height() / 2;
    // Shadow: black at 14 %, 5 wide, 1 down.
    for (int step = 1; step <= shadowRadius; ++step) {
        QPainterPath ring;
        ring.addRoundedRect(capsule.translated(0, 1).adjusted(-step, -step, step, step), radius + step, radius + step);
        // The opacity falls with each step outwards: 17, 11, 8, 7 and 5 of 255. Every ring is a
        // filled shape, so the layers add up and the shadow is darkest next to the capsule, whose
        // surface is painted over them afterwards.
        painter.fillPath(ring, QColor(0, 0, 0, int(0.14 * 255 / (step + 1))));
    }
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, withAlpha(KavrelloToastCard::surfaceColor(palette()), 0.96));
    QPen border(withAlpha(palette().color(QPalette::WindowText), 0.14 * 0.6), 1);
    border.setMiterLimit(10);
    painter.setPen(border);
    painter.drawPath(shape);
    // The same test as `busy` in render(), which keeps the arc in step with the cleared icon and
    // the running timer.
    if (shown_ && content(shown_->kind).icon == nullptr) {
        // The mini indeterminate indicator where the icon stands.
        const QRectF dial = QRectF(icon_->geometry()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 1.5, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, and counter-clockwise. The minus sign makes
        // the arc turn clockwise: at 30 degrees it starts at -480 and spans 4320, which leaves a
        // quarter of the circle open.
        painter.drawArc(dial, -spinAngle_ * 16, 270 * 16);
    }
}

} // namespace Kavrello
