#include "Notifications/KavrelloToastCenter.h"

#include "Marrowick/View/QtMainLoopScheduler.h"
#include "Notifications/KavrelloConfirmationToast.h"
#include "Notifications/KavrelloInfoToast.h"
#include "Shell/WindowCompositing.h"

#include <QApplication>
#include <QPointer>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>

namespace Notifications {

const QString KavrelloToastCenter::finishedIcon = QStringLiteral("circle-check");
const QString KavrelloToastCenter::attentionIcon = QStringLiteral("hand");

QColor KavrelloToastCenter::finishedTint()
{
    return QColor(52, 199, 89);
}

QColor KavrelloToastCenter::attentionTint()
{
    return QColor(255, 149, 0);
}

KavrelloToastCenter& KavrelloToastCenter::shared()
{
    // Never destroyed while the process runs.
    static KavrelloToastCenter* center = new KavrelloToastCenter;
    return *center;
}

KavrelloToastCenter::KavrelloToastCenter(Marrowick::MainLoopScheduler* scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
    if (!scheduler_) {
        ownScheduler_ = std::make_unique<Marrowick::QtMainLoopScheduler>();
        scheduler_ = ownScheduler_.get();
    }
}

void KavrelloToastCenter::followApplicationState()
{
    // The application object of the moment: the centre outlives the one it was made under.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || application == followedApplication_)
        return;
    followedApplication_ = application;
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationBecameActive();
    });
}

bool KavrelloToastCenter::applicationActive() const
{
    if (isApplicationActive)
        return isApplicationActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void KavrelloToastCenter::startNotifyLifetime()
{
    notifyDismissTask_.reset();
    if (!notifyPanel_)
        return;
    if (!applicationActive()) {
        followApplicationState();
        return;
    }
    QPointer<KavrelloToastCenter> self(this);
    notifyDismissTask_ = scheduler_->scheduleAfter(notifyLifetimeSeconds, [self] {
        if (self)
            self->dismissNotify();
    });
}

void KavrelloToastCenter::applicationBecameActive()
{
    if (notifyPanel_ && !notifyDismissTask_)
        startNotifyLifetime();
}

KavrelloToastCenter::~KavrelloToastCenter()
{
    notifyDismissTask_.reset();
    delete panel_.data();
    delete notifyPanel_.data();
}

QWidget* KavrelloToastCenter::chooseWindow() const
{
    if (windowProvider)
        return windowProvider();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // By type: Qt::Tool's bits include Qt::Window's, so a flag test would refuse every window.
        if (top->isVisible() && top->isWindow() && top->windowType() != Qt::Tool && top->windowType() != Qt::Popup)
            return top;
    }
    return nullptr;
}

QWidget* KavrelloToastCenter::makePanel(QWidget* window, KavrelloToastCard* toast, bool keyable)
{
    // A frameless tool window owned by the content window: it stays above it and goes with it. An
    // info toast never takes the keyboard, not even when clicked: the window keeps it.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (!keyable)
        flags |= Qt::WindowDoesNotAcceptFocus;
    auto* panel = new QWidget(window, flags);
    // Without a compositor a see-through margin comes out black over the window: the panel then
    // takes the card's own shape.
    const bool composited = Shell::WindowCompositing::isActive();
    panel->setAttribute(Qt::WA_TranslucentBackground, composited);
    toast->setWindowComposited(composited);
    panel->setAttribute(Qt::WA_ShowWithoutActivating, !keyable);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toast);
    // Sized once from the content, never again.
    panel->setFixedSize(panel->sizeHint());
    if (!composited) {
        toast->resize(panel->size());
        panel->setMask(QRegion(toast->cardShape().toFillPolygon().toPolygon()));
    }
    return panel;
}

void KavrelloToastCenter::place(QWidget* panel, QWidget* window, int lift) const
{
    const QRect frame = window->frameGeometry();
    const QSize size = panel->size();
    const int x = frame.right() + 1 - size.width() - edgeInset;
    int bottom = frame.bottom() + 1 - edgeInset;
    // The toast and whatever it stands on rise above each area they would cover.
    const QList<QRect> clear = keepClear ? keepClear(window) : QList<QRect> {};
    for (qsizetype round = 0; round < clear.size(); ++round) {
        const QRect stack(x, bottom - lift - size.height(), size.width(), lift + size.height());
        const auto hit = std::find_if(clear.begin(), clear.end(), [&](const QRect& area) { return area.intersects(stack); });
        if (hit == clear.end())
            break;
        bottom = hit->top();
    }
    panel->move(x, bottom - lift - size.height());
}

int KavrelloToastCenter::visibleToastCount() const
{
    return (panel_ ? 1 : 0) + (notifyPanel_ ? 1 : 0);
}

void KavrelloToastCenter::reportToastState(const std::optional<QString>& lastToast)
{
    if (lastToast)
        lastToast_ = *lastToast;
    if (publishToastState)
        publishToastState(lastToast, visibleToastCount());
}

void KavrelloToastCenter::notify(const QString& title, const QString& detail, const QString& icon, const QColor& tint,
    std::function<void()> onTap, KavrelloInfoToast::Detail detailStyle)
{
    dismissNotify();
    QWidget* window = chooseWindow();
    if (!window)
        return;
    QPointer<KavrelloToastCenter> self(this);
    auto* toast = new KavrelloInfoToast(icon, tint, title, detail,
        [self, onTap = std::move(onTap)] {
            if (!self)
                return;
            self->dismissNotify();
            if (onTap)
                onTap();
        },
        [self] {
            if (self)
                self->dismissNotify();
        },
        detailStyle);
    QWidget* panel = makePanel(window, toast, false);
    const int lift = panel_ ? panel_->height() + stackGap : 0;
    place(panel, window, lift);
    panel->show();
    notifyPanel_ = panel;
    reportToastState(QStringLiteral("commandFinished:") + title);
    startNotifyLifetime();
}

void KavrelloToastCenter::showConfirmation(const QString& icon, const QColor& tint, const QString& title,
    const QString& message, const QString& confirmLabel, bool destructive, std::function<void()> onConfirm)
{
    dismissConfirmation();
    QWidget* window = chooseWindow();
    if (!window)
        return;
    parentWindow_ = window;
    QPointer<KavrelloToastCenter> self(this);
    auto* toast = new KavrelloConfirmationToast(icon, tint, title, message, confirmLabel, destructive,
        [self] {
            if (self)
                self->dismissConfirmation();
        },
        [self, onConfirm = std::move(onConfirm)] {
            if (!self)
                return;
            self->dismissConfirmation();
            if (onConfirm)
                onConfirm();
        });
    QWidget* panel = makePanel(window, toast, true);
    place(panel, window, 0);
    panel->show();
    panel->activateWindow();
    toast->setFocus(Qt::OtherFocusReason);
    panel_ = panel;
}

void KavrelloToastCenter::confirmDelete(const QString& title, std::function<void()> onConfirm)
{
    showConfirmation(QStringLiteral("trash"), QColor(255, 59, 48), title, QStringLiteral("This can’t be undone."),
        QStringLiteral("Delete"), true, std::move(onConfirm));
}

void KavrelloToastCenter::confirmPaste(int lineCount, std::function<void()> onConfirm)
{
    showConfirmation(QStringLiteral("clipboard-paste"), attentionTint(),
        lineCount == 1 ? QStringLiteral("Paste 1 line?") : QStringLiteral("Paste %1 lines?").arg(lineCount),
        QStringLiteral("Each line will run immediately in the shell."),
        QStringLiteral("Paste"), false, std::move(onConfirm));
}

void KavrelloToastCenter::dismissNotify()
{
    notifyDismissTask_.reset();
    if (!notifyPanel_)
        return;
    QWidget* panel = notifyPanel_;
    notifyPanel_ = nullptr;
    panel->hide();
    panel->deleteLater();
    reportToastState(std::nullopt);
}

void KavrelloToastCenter::dismissConfirmation()
{
    if (!panel_)
        return;
    QWidget* panel = panel_;
    panel_ = nullptr;
    panel->hide();
    panel->deleteLater();
    if (parentWindow_)
        parentWindow_->activateWindow();
    reportToastState(std::nullopt);
}

} // namespace Notifications
