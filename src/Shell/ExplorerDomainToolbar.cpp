/*
 * Builds a toolbar band from two rows of buttons around a stretch of empty space, and turns clicks
 * into the callbacks of the stored Configuration. A toggle click only calls out: the button's look
 * changes when the caller passes the new panel state to configure. Callbacks are looked up by
 * member pointer at the time of the click, so replacing the Configuration redirects the existing
 * buttons without reconnecting them.
 */
#include "Shell/ExplorerDomainToolbar.h"

#include "Shell/ShellChromeButton.h"
#include "Shell/ShellChromeMenuButton.h"
#include "Shell/ShellTheme.h"
#include "Shell/ShellToolbarView.h"
#include "Shell/ToolbarPill.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace Shell {

namespace {

// A line 1 wide and 18 high in the theme's divider colour, 4 from its neighbours.
class ToolbarSeparator : public QWidget {
public:
    // 1 + 2 * 4 gives a widget 9 wide; the line is painted at x = 4, which leaves 4 on either
    // side.
    ToolbarSeparator() { setFixedSize(1 + 2 * 4, 18); }

protected:
    // The divider colour is resolved at paint time, so a repaint after a scheme change picks up
    // the other value.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(4, 0, 1, height()), ShellTheme::divider().resolved(this)); }
};

// Adding an item to the layout makes it a child of the group, which then owns it. The items keep
// the order of the list.
QWidget* row(std::initializer_list<QWidget*> items)
{
    auto* group = new QWidget;
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget* item : items)
        layout->addWidget(item, 0, Qt::AlignVCenter);
    return group;
}

} // namespace

ExplorerDomainToolbar::ExplorerDomainToolbar(Configuration configuration, QWidget* parent)
    : QWidget(parent), configuration_(std::move(configuration))
{
    // Captures which member to call, not the function itself: a copy taken here would keep running
    // the first Configuration's callback after configure.
    const auto button = [this](ShellIcon icon, const char* help, const std::function<void()> Configuration::* action) {
        return new ShellChromeButton({ icon, QString::fromLatin1(help), true, false, false, [this, action] { call(action); } });
    };
    openFolder_ = button(ShellIcon::folder, "Open Folder", &Configuration::onOpenFolder);
    back_ = button(ShellIcon::back, "Back", &Configuration::onBack);
    forward_ = button(ShellIcon::forward, "Forward", &Configuration::onForward);
    // Neither the pill nor search has an action of its own yet.
    pill_ = new ToolbarPill(QStringLiteral("square.grid.2x2"), configuration_.title, {});
    search_ = new ShellChromeButton({ ShellIcon::search, QStringLiteral("Search"), true, false, false, {} });
    // The entries are worded from configuration_ at the time this function runs: with leftVisible
    // true the first reads "Hide Left Panel", otherwise "Show Left Panel". They run the same
    // callbacks as the toggle buttons.
    layoutMenu_ = new ShellChromeMenuButton({ ShellIcon::layout, QStringLiteral("Layout"), false, [this](QMenu& menu) {
                                                 const auto item = [&](bool visible, const QString& hide, const QString& show,
                                                                       const std::function<void()> Configuration::* action) {
                                                     menu.addAction(visible ? hide : show, this, [this, action] { call(action); });
                                                 };
                                                 item(configuration_.leftVisible, tr("Hide Left Panel"), tr("Show Left Panel"),
                                                     &Configuration::onToggleLeft);
                                                 item(configuration_.rightVisible, tr("Hide Right Panel"), tr("Show Right Panel"),
                                                     &Configuration::onToggleRight);
                                                 menu.addSeparator();
                                                 item(configuration_.bottomVisible, tr("Hide Bottom Panel"), tr("Show Bottom Panel"),
                                                     &Configuration::onToggleBottom);
                                             } });
    toggleLeft_ = button(ShellIcon::panelLeft, "Toggle Left Panel", &Configuration::onToggleLeft);
    toggleRight_ = button(ShellIcon::panelRight, "Toggle Right Panel", &Configuration::onToggleRight);
    toggleBottom_ = button(ShellIcon::panelBottom, "Toggle Bottom Panel", &Configuration::onToggleBottom);

    auto* spacer = new QWidget;
    spacer->setMinimumWidth(24);
    // Presses on the spacer pass through to the widget beneath it, which can then treat them as
    // presses on the band.
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    band_ = new ShellToolbarView(row({ openFolder_, back_, forward_, new ToolbarSeparator, pill_, search_ }), spacer,
        row({ layoutMenu_, toggleLeft_, toggleRight_, toggleBottom_ }), { ShellHeaderStyle::toolbar(), true, true }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(band_);
    // The buttons were made enabled and inactive; this brings in the real flags. The argument is a
    // copy, so configure does not move the member into itself.
    configure(configuration_);
}

void ExplorerDomainToolbar::configure(Configuration configuration)
{
    configuration_ = std::move(configuration);
    const auto update = [](ShellChromeButton* button, bool enabled, bool active) {
        // Starts from the button's present values, so its icon, help text and action survive and
        // only the two flags change.
        ShellChromeButton::Configuration values = button->configuration();
        values.isEnabled = enabled;
        values.isActive = active;
        button->configure(std::move(values));
    };
    // Back and forward can be disabled but are never shown active; the panel toggles below are the
    // reverse, always enabled and active while their panel is visible.
    update(back_, configuration_.canBack, false);
    update(forward_, configuration_.canForward, false);
    update(toggleLeft_, true, configuration_.leftVisible);
    update(toggleRight_, true, configuration_.rightVisible);
    update(toggleBottom_, true, configuration_.bottomVisible);
    pill_->setTitle(configuration_.title);
}

void ExplorerDomainToolbar::call(const std::function<void()> Configuration::* action) const
{
    // An empty function tests false, so an action the caller left unset does nothing.
    if (const auto& callback = configuration_.*action)
        callback();
}

} // namespace Shell
