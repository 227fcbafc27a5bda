/*
 * Builds a row of buttons in two groups and hands both groups to one band widget that fills the
 * toolbar. Control leaves through the send function: a button's action passes on a fixed command,
 * and nothing here alters the button in answer. State comes back separately through setState,
 * which rewrites a button only when one of its flags differs. The two groups also serve as
 * measuring points: their moves and resizes raise a signal, and the two edge methods give the
 * positions to read after it.
 */
#include "Kavrello/Window/KavrelloToolbar.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "OstrelDirectUpdateUI/DirectUpdateNotificationCenter.h"
#include "OstrelDirectUpdateUI/DirectUpdateToolbarButton.h"

#include "Shell/ShellChromeButton.h"
#include "Shell/ShellHeaderStyle.h"
#include "Shell/ShellToolbarView.h"

#include <QEvent>
#include <QHBoxLayout>

#include <limits>

namespace Kavrello {

namespace {

using C = KavrelloCommand;
using Shell::ShellChromeButton;
using ShellDomain::ShellLayoutCommand;

// Adding the items to a layout that already belongs to the new widget makes them its children, so
// each group owns its buttons and moves them as one.
QWidget* group(const QList<QWidget*>& items)
{
    auto* widget = new QWidget();
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (QWidget* item : items)
        row->addWidget(item, 0, Qt::AlignVCenter);
    return widget;
}

} // namespace

KavrelloToolbar::KavrelloToolbar(std::function<void(KavrelloCommand)> send, QWidget* parent)
    : QWidget(parent)
    , send_(std::move(send))
{
    setObjectName(QStringLiteral("kavrello.toolbar"));
    // The inner closure runs long after this constructor has returned, so it holds the command by
    // value. It looks up send_ at the time of the call, and an empty function turns the button
    // into one that does nothing.
    const auto sending = [this](KavrelloCommand command) {
        return [this, command] {
            if (send_)
                send_(command);
        };
    };
    sidebar_ = new ShellChromeButton({ Shell::ShellIcon::panelLeft, QStringLiteral("Toggle Sidebar"), true, false, false,
        sending(C::Shell { ShellLayoutCommand::ToggleLeftPanel {} }) });
    back_ = new ShellChromeButton({ Shell::ShellIcon::back, QStringLiteral("Back"), false, false, false, sending(C::NavigateBack {}) });
    forward_ = new ShellChromeButton(
        { Shell::ShellIcon::forward, QStringLiteral("Forward"), false, false, false, sending(C::NavigateForward {}) });
    updateSlot_ = new QWidget();
    updateSlot_->setObjectName(QStringLiteral("kavrello.toolbar.update"));
    auto* updateRow = new QHBoxLayout(updateSlot_);
    updateRow->setContentsMargins(0, 0, 0, 0);
    updateButton_ = new OstrelDirectUpdateUI::DirectUpdateToolbarButton(
        28, KavrelloColors::updateAccent(), QColor(255, 59, 48), OstrelDirectUpdateUI::DirectUpdateNotificationCenter::shared(), updateSlot_);
    updateRow->addWidget(updateButton_);
    search_ = new ShellChromeButton({ Shell::ShellIcon::search, QStringLiteral("Search"), true, false, false,
        sending(C::OpenCommandPalette { CommandPaletteDomain::CommandPaletteMode::files }) });
    rightPanel_ = new ShellChromeButton({ Shell::ShellIcon::panelRight, QStringLiteral("Toggle Workspace Panel"), true, false, false,
        sending(C::Shell { ShellLayoutCommand::ToggleRightPanel {} }) });
    sidebar_->setObjectName(QStringLiteral("kavrello.toolbar.toggleSidebar"));
    back_->setObjectName(QStringLiteral("kavrello.toolbar.back"));
    forward_->setObjectName(QStringLiteral("kavrello.toolbar.forward"));
    search_->setObjectName(QStringLiteral("kavrello.toolbar.search"));
    rightPanel_->setObjectName(QStringLiteral("kavrello.toolbar.toggleRightPanel"));
    // The accessible name is a copy of the object name, so this loop has to come after the names
    // are set; earlier, it would copy empty strings.
    for (QWidget* button : { static_cast<QWidget*>(sidebar_), static_cast<QWidget*>(back_), static_cast<QWidget*>(forward_),
             static_cast<QWidget*>(search_), static_cast<QWidget*>(rightPanel_) })
        button->setAccessibleName(button->objectName());

    leftGroup_ = group({ sidebar_, back_, forward_ });
    rightGroup_ = group({ updateSlot_, search_, rightPanel_ });
    Shell::ShellToolbarView::Configuration configuration;
    configuration.style.height = height;
    band_ = new Shell::ShellToolbarView(leftGroup_, nullptr, rightGroup_, configuration, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(band_);
    setFixedHeight(height);
    // The filter compares against both group pointers, so it goes on once they are assigned.
    leftGroup_->installEventFilter(this);
    rightGroup_->installEventFilter(this);
}

void KavrelloToolbar::setState(const ShellDomain::ShellLayoutState& layout, const NavigationHistoryDomain::NavigationHistorySnapshot& history)
{
    // Starting from the button's present configuration keeps its icon, title and action; only the
    // two flags are replaced. Equal flags return early, so repeated calls with the same state
    // don't configure the button again.
    const auto apply = [](ShellChromeButton* button, bool enabled, bool active) {
        ShellChromeButton::Configuration configuration = button->configuration();
        if (configuration.isEnabled == enabled && configuration.isActive == active)
            return;
        configuration.isEnabled = enabled;
        configuration.isActive = active;
        button->configure(configuration);
    };
    apply(sidebar_, true, layout.leftPanel.isVisible);
    apply(back_, history.canGoBack(), false);
    apply(forward_, history.canGoForward(), false);
    apply(rightPanel_, true, layout.rightPanel.isVisible);
}

double KavrelloToolbar::leftControlsMaxX() const
{
    // A hidden group, or one inside a hidden parent, counts as taking no room. Otherwise the
    // result is one past the last pixel: a group starting at 12 and 90 wide gives 102.
    if (!leftGroup_->isVisible() || leftGroup_->width() == 0)
        return 0;
    return leftGroup_->mapTo(window(), QPoint(leftGroup_->width(), 0)).x();
}

double KavrelloToolbar::rightControlsMinX() const
{
    // Infinity is the matching "nothing in the way" value for a left edge, so a caller taking a
    // minimum needs no special case.
    if (!rightGroup_->isVisible() || rightGroup_->width() == 0)
        return std::numeric_limits<double>::infinity();
    return rightGroup_->mapTo(window(), QPoint(0, 0)).x();
}

bool KavrelloToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // The signal carries no values, so a receiver reads the edges afresh. The event itself is only
    // watched: the base class's result is returned and the group still handles it.
    if ((watched == leftGroup_ || watched == rightGroup_) && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Q_EMIT controlsExtentChanged();
    return QWidget::eventFilter(watched, event);
}

} // namespace Kavrello
