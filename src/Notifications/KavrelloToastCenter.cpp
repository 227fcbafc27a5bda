/*
 * Shows info toasts and at most one confirmation as small panels owned by a content window. notify
 * picks which earlier toasts go, builds a panel, lays out the stack and starts the toast's time;
 * while the application is away that start is left to applicationBecameActive. notices_ runs from
 * oldest to newest, and stacking, making room and notifyPanel rely on that order. Panels are held
 * through QPointer because their window can destroy them first. Callbacks from toasts and timers
 * check a QPointer to the centre and do nothing once it is gone.
 */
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

// A scheduler passed in is borrowed and must outlive the centre; only the one made here is owned.
KavrelloToastCenter::KavrelloToastCenter(Marrowick::MainLoopScheduler* scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
    if (!scheduler_) {
        ownScheduler_ = std::make_unique<Marrowick::QtMainLoopScheduler>();
        scheduler_ = ownScheduler_.get();
    }
}

// Called when a toast has to wait. The early return keeps one connection per application object;
// when that object is destroyed followedApplication_ clears itself, and a later call connects to
// its successor.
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

// Either starts the countdown or leaves dismissTask empty, which is how applicationBecameActive
// recognises a toast that is still waiting.
void KavrelloToastCenter::startNotifyLifetime(Notice& notice)
{
    notice.dismissTask.reset();
    if (!applicationActive()) {
        followApplicationState();
        return;
    }
    QPointer<KavrelloToastCenter> self(this);
    // Captures the panel and not the Notice, because entries shift inside notices_ when others are
    // added or erased.
    notice.dismissTask = scheduler_->scheduleAfter(notifyLifetimeSeconds, [self, panel = notice.panel] {
        if (self)
            self->removeNotice(panel);
    });
}

void KavrelloToastCenter::applicationBecameActive()
{
    for (Notice& notice : notices_) {
        // A toast whose time is already running keeps what it has left; it does not get a fresh 6
        // s.
        if (!notice.dismissTask)
            startNotifyLifetime(notice);
    }
}

KavrelloToastCenter::~KavrelloToastCenter()
{
    // The panels are children of content windows, not of the centre, so they are deleted by hand.
    // One that went with its window reads as null, and deleting null does nothing.
    delete panel_.data();
    for (Notice& notice : notices_) {
        notice.dismissTask.reset();
        delete notice.panel.data();
    }
}

QWidget* KavrelloToastCenter::notifyPanel() const
{
    return notices_.empty() ? nullptr : notices_.back().panel.data();
}

QList<QWidget*> KavrelloToastCenter::notifyPanels() const
{
    QList<QWidget*> panels;
    for (const Notice& notice : notices_)
        panels.append(notice.panel.data());
    return panels;
}

QWidget* KavrelloToastCenter::chooseWindow() const
{
    // A provider that is set has the last word: if it returns null there is no fallback, and the
    // caller shows no toast.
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

// The layout makes the toast a child of the panel, so deleting the panel deletes both. The caller
// still has to place and show it.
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
        // cardShape reads the card's current size, and the layout may not have run on a panel not
        // yet shown, so the card is sized before the mask is cut.
        toast->resize(panel->size());
        panel->setMask(QRegion(toast->cardShape().toFillPolygon().toPolygon()));
    }
    return panel;
}

// Returns the row just below the stack. For a frame at 0,0 of 800 by 600 that is 582; a 300 by 60
// stack then starts at x 482 and covers rows 522 to 581. A status bar whose top is at 576 is hit,
// so the result becomes 576.
int KavrelloToastCenter::stackBottom(QWidget* window, int width, int height) const
{
    const QRect frame = window->frameGeometry();
    const int x = frame.right() + 1 - width - edgeInset;
    int bottom = frame.bottom() + 1 - edgeInset;
    // The toasts and whatever they stand on rise above each area they would cover.
    const QList<QRect> clear = keepClear ? keepClear(window) : QList<QRect> {};
    // Rising above one area can run into another, so the test repeats, with one round per area as
    // the limit.
    for (qsizetype round = 0; round < clear.size(); ++round) {
        const QRect stack(x, bottom - height, width, height);
        const auto hit = std::find_if(clear.begin(), clear.end(), [&](const QRect& area) { return area.intersects(stack); });
        if (hit == clear.end())
            break;
        bottom = hit->top();
    }
    return bottom;
}

void KavrelloToastCenter::place(QWidget* panel, QWidget* window, int lift) const
{
    const QRect frame = window->frameGeometry();
    const QSize size = panel->size();
    const int bottom = stackBottom(window, size.width(), lift + size.height());
    panel->move(frame.right() + 1 - size.width() - edgeInset, bottom - lift - size.height());
}

void KavrelloToastCenter::stackNotices()
{
    // Each window's toasts, oldest at the bottom; a window closed under its toasts took them along.
    std::erase_if(notices_, [](const Notice& notice) { return !notice.panel; });
    QList<QWidget*> windows;
    for (const Notice& notice : notices_) {
        if (QWidget* window = notice.panel->parentWidget(); window && !windows.contains(window))
            windows.append(window);
    }
    for (QWidget* window : windows) {
        // Only the window that holds the confirmation reserves room for it.
        const int base = panel_ && panel_->parentWidget() == window ? panel_->height() + stackGap : 0;
        // Starts one gap short because each toast adds a gap before its height: without a
        // confirmation, two toasts of 60 px give -6 + 66 + 66 = 126.
        int height = base - stackGap;
        int width = 0;
        for (const Notice& notice : notices_) {
            if (notice.panel->parentWidget() != window)
                continue;
            height += stackGap + notice.panel->height();
            width = std::max(width, notice.panel->width());
        }
        const QRect frame = window->frameGeometry();
        // The stack is tested as one block, as wide as its widest toast, so a window's info toasts
        // all rise by the same amount and keep their gaps.
        const int bottom = stackBottom(window, width, height);
        int lift = base;
        for (const Notice& notice : notices_) {
            if (notice.panel->parentWidget() != window)
                continue;
            const QSize size = notice.panel->size();
            notice.panel->move(frame.right() + 1 - size.width() - edgeInset, bottom - lift - size.height());
            lift += size.height() + stackGap;
        }
    }
}

int KavrelloToastCenter::visibleToastCount() const
{
    return (panel_ ? 1 : 0) + int(notices_.size());
}

void KavrelloToastCenter::reportToastState(const std::optional<QString>& lastToast)
{
    // A removal passes no text, so lastToast_ still names the latest toast after it has gone.
    if (lastToast)
        lastToast_ = *lastToast;
    if (publishToastState)
        publishToastState(lastToast, visibleToastCount());
}

void KavrelloToastCenter::notify(const QString& title, const QString& detail, const QString& icon, const QColor& tint,
    std::function<void()> onTap, KavrelloInfoToast::Detail detailStyle)
{
    // The toast shown to the user goes for the new one; those that waited for the user stay until
    // their own time is up. Away, every toast waits, the oldest making room beyond the limit.
    const bool away = !applicationActive();
    // Collected first and removed afterwards, because removeNotice erases from notices_ and would
    // invalidate the loop's iterators.
    std::vector<QPointer<QWidget>> going;
    qsizetype kept = 0;
    for (const Notice& notice : notices_) {
        if (!notice.held && !away)
            going.push_back(notice.panel);
        else if (notice.held)
            ++kept;
    }
    // Makes room for the toast about to be added: with 8 held, the oldest goes, 7 stay and the new
    // one makes 8 again.
    for (auto it = notices_.begin(); away && kept >= maximumHeldToasts && it != notices_.end(); ++it) {
        if (it->held) {
            going.push_back(it->panel);
            --kept;
        }
    }
    for (const QPointer<QWidget>& panel : going)
        removeNotice(panel);
    QWidget* window = chooseWindow();
    if (!window)
        return;
    QPointer<KavrelloToastCenter> self(this);
    // The toast's callbacks need the panel, which is made only after the toast, so they share a
    // holder that is filled in once the panel exists.
    const auto panelOf = std::make_shared<QPointer<QWidget>>();
    auto* toast = new KavrelloInfoToast(icon, tint, title, detail,
        [self, panelOf, onTap = std::move(onTap)] {
            if (!self)
                return;
            self->removeNotice(*panelOf);
            if (onTap)
                onTap();
        },
        [self, panelOf] {
            if (self)
                self->removeNotice(*panelOf);
        },
        detailStyle);
    QWidget* panel = makePanel(window, toast, false);
    *panelOf = panel;
    // Stored as held, the toast is spared by later calls even after the user is back, until its
    // own time ends.
    notices_.push_back({ panel, nullptr, away });
    // Positioned before it is shown, so it does not first appear somewhere else.
    stackNotices();
    panel->show();
    reportToastState(QStringLiteral("commandFinished:") + title);
    startNotifyLifetime(notices_.back());
}

void KavrelloToastCenter::removeNotice(QWidget* panel)
{
    const auto found = std::find_if(notices_.begin(), notices_.end(), [&](const Notice& notice) { return notice.panel == panel; });
    // A null panel has to be refused explicitly: it would match an entry whose panel was destroyed
    // with its window.
    if (found == notices_.end() || !panel)
        return;
    // Erased before the restack and the report, so neither counts it.
    notices_.erase(found);
    panel->hide();
    // Deletion is deferred because this can run inside a callback of the toast that the panel
    // holds.
    panel->deleteLater();
    stackNotices();
    reportToastState(std::nullopt);
}

void KavrelloToastCenter::showConfirmation(const QString& icon, const QColor& tint, const QString& title,
    const QString& message, const QString& confirmLabel, bool destructive, std::function<void()> onConfirm)
{
    // A confirmation still open is dismissed without running its action.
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
            // Dismissing first gives activation back to the content window, so the action runs
            // with the question gone and may open another confirmation.
            self->dismissConfirmation();
            if (onConfirm)
                onConfirm();
        });
    QWidget* panel = makePanel(window, toast, true);
    place(panel, window, 0);
    panel->show();
    // Unlike an info toast, the confirmation takes the keyboard, so it can be answered with keys.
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
    if (notices_.empty())
        return;
    // Emptied before anything is hidden, so the report at the end counts no info toast.
    std::vector<Notice> going = std::move(notices_);
    notices_.clear();
    for (Notice& notice : going) {
        notice.dismissTask.reset();
        if (notice.panel) {
            notice.panel->hide();
            notice.panel->deleteLater();
        }
    }
    reportToastState(std::nullopt);
}

void KavrelloToastCenter::dismissConfirmation()
{
    if (!panel_)
        return;
    QWidget* panel = panel_;
    // Cleared before the panel is hidden, so a nested call returns early and the count leaves it
    // out.
    panel_ = nullptr;
    panel->hide();
    panel->deleteLater();
    // The panel had taken activation, so the window it belonged to gets it back if it still
    // exists.
    if (parentWindow_)
        parentWindow_->activateWindow();
    reportToastState(std::nullopt);
}

} // namespace Notifications
