/*
 * Builds the tab bar and swaps in one panel widget for the tab the model has selected. A click or
 * a menu choice goes through pickTab to the model, whose selectedTabChanged signal leads back to
 * showSelectedTab; that marks the chooser and replaces the panel. The buttons, the menu items and
 * the tooltips all come from one table and share its order. Focus requests are posted to the event
 * loop instead of being made at once. The model is also told whether Source Control is on screen,
 * and is first asked for roots when the host is first shown.
 */
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Diagnostics/KavrelloDiagnostics.h"
#include "Kavrello/Keys/KavrelloKeyBinding.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/WindowDragSurface.h"
#include "WorkspacePanel/Views/CodiconView.h"
#include "WorkspacePanel/Views/FileTreePanelView.h"
#include "WorkspacePanel/Views/GitPanelView.h"
#include "WorkspacePanel/Views/SearchPanelView.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "Kavrello/Worktrees/WorktreesPanelView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace Kavrello {

namespace {

using WorkspacePanel::Codicon;
using WorkspacePanelDomain::WorkspacePanelTab;

struct TabEntry {
    WorkspacePanelTab tab;
    // A plain literal keeps the table constexpr; it becomes a QString where it is used.
    const char* title;
    Codicon icon;
};

// The position in this table is also the position in buttons_ and in the menu, and code below
// indexes one by the other, so all three must keep the same order. The header's minimumTabRowWidth
// counts four entries too and has to follow a change in their number.
constexpr std::array<TabEntry, 4> tabEntries { {
    { WorkspacePanelTab::files, "Files", Codicon::files },
    { WorkspacePanelTab::search, "Search", Codicon::search },
    { WorkspacePanelTab::sourceControl, "Source Control", Codicon::sourceControl },
    // Its own glyph: a branch would look like Source Control's beside it.
    { WorkspacePanelTab::worktrees, "Worktrees", Codicon::worktree },
} };

QString glyphText(Codicon icon)
{
    const char32_t glyph = WorkspacePanel::glyph(icon);
    // The glyph is a single code point without a terminator, hence the explicit length of 1. The
    // result may still be two QChars long when the code point lies above U+FFFF.
    return QString::fromUcs4(&glyph, 1);
}

QFont iconFont()
{
    // The font is looked up by family name, so it has to be registered before the QFont is used.
    WorkspacePanel::CodiconView::registerFontIfNeeded();
    QFont font(WorkspacePanel::CodiconView::fontName);
    font.setPixelSize(13);
    return font;
}

// One tab's icon button: the glyph in a 26 × 24 frame, on a rounded backdrop while selected.
class TabButton : public QAbstractButton {
public:
    TabButton(const TabEntry& entry, QWidget* parent)
        : QAbstractButton(parent)
        , entry_(entry)
    {
        setObjectName(QStringLiteral("rightPanel.tab.") + rawValue(entry.tab));
        setAccessibleName(objectName());
        setToolTip(KavrelloWorkspacePanelHost::helpText(entry.tab));
        setFixedSize(26, 24);
        // A click must not pull keyboard focus onto the button; focus is moved by the host's own
        // requests.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setSelected(false);
    }

    void setSelected(bool selected)
    {
        selected_ = selected;
        // Selection is otherwise only painted, so the description carries it to accessibility
        // clients.
        setAccessibleDescription(selected ? QStringLiteral("selected") : QStringLiteral("notSelected"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Shell::ColorScheme scheme = Shell::ShellEnvironment::colorScheme(this);
        if (selected_) {
            QColor backdrop = KavrelloColors::primaryText().resolved(scheme);
            backdrop.setAlphaF(0.12f);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 5, 5);
            painter.fillPath(path, backdrop);
        }
        painter.setFont(iconFont());
        painter.setPen(selected_ ? KavrelloColors::panelText().resolved(scheme) : KavrelloColors::panelMutedText().resolved(scheme));
        painter.drawText(rect(), Qt::AlignCenter, glyphText(entry_.icon));
    }

private:
    TabEntry entry_;
    bool selected_ = false;
};

} // namespace

// The panel is handed this id when it is made and requestPanelFocus asks for the same id, so both
// must go through here or the request would not find its target.
FocusManagement::FocusTargetID KavrelloWorkspacePanelHost::focusTargetID(WorkspacePanelTab tab)
{
    return { QStringLiteral("kavrello.rightPanel.") + rawValue(tab) };
}

QString KavrelloWorkspacePanelHost::helpText(WorkspacePanelTab tab)
{
    // The chord as this desktop's menus write it, from the binding table.
    QString title;
    for (const TabEntry& entry : tabEntries) {
        if (entry.tab == tab)
            title = QString::fromLatin1(entry.title);
    }
    // Without a bound chord the tooltip is the bare title, such as "Files"; with one, the chord
    // follows in brackets.
    const std::optional<QString> chord = KavrelloKeyBinding::shortcutDisplay(KavrelloCommand::SelectRightWorkspacePanelTab { tab });
    return chord ? QStringLiteral("%1 (%2)").arg(title, *chord) : title;
}

KavrelloWorkspacePanelHost::KavrelloWorkspacePanelHost(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("kavrello.rightPanel"));
    setAccessibleName(objectName());
    auto* column = new QVBoxLayout(this);
    // The 2 pixels on the left keep the children off the leading line, which paintEvent draws up
    // to 2 pixels wide.
    column->setContentsMargins(2, 0, 0, 0);
    column->setSpacing(0);

    // The bar's empty part moves the window; the chooser sits on it.
    auto* bar = new Shell::WindowDragSurface(this);
    bar->setDoubleClickZooms(true);
    bar->setFixedHeight(tabBarHeight);
    tabBar_ = bar;
    auto* row = new QHBoxLayout(bar);
    // The bottom pixel is left free for the hairline that the host paints at the bar's last row, y
    // = 33.
    row->setContentsMargins(8, 0, 0, 1);
    row->setSpacing(4);
    for (const TabEntry& entry : tabEntries) {
        auto* button = new TabButton(entry, bar);
        connect(button, &QAbstractButton::clicked, this, [this, tab = entry.tab] { pickTab(tab); });
        buttons_.append(button);
        row->addWidget(button);
    }
    menu_ = new QComboBox(bar);
    menu_->setObjectName(QStringLiteral("rightPanel.tabMenu"));
    menu_->setAccessibleName(QStringLiteral("Panel"));
    menu_->setFocusPolicy(Qt::NoFocus);
    for (const TabEntry& entry : tabEntries)
        menu_->addItem(QString::fromLatin1(entry.title), QVariant::fromValue(int(entry.tab)));
    menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so
    // showSelectedTab can set the index without starting another pick.
    connect(menu_, &QComboBox::activated, this, [this](int index) { pickTab(tabEntries[std::size_t(index)].tab); });
    row->addWidget(menu_);
    row->addStretch(1);
    column->addWidget(bar);
    WorkspacePanel::WorkspacePanelTheme::followColorScheme(this);

    KavrelloWorkspacePanelModel& model = *inputs_.model;
    // The new panel has to exist before focus is requested for it. The request is needed because
    // replacing the panel destroys the widget that held the keys; when the host is not focused, a
    // tab change leaves focus alone.
    connect(&model, &KavrelloWorkspacePanelModel::selectedTabChanged, this, [this] {
        showSelectedTab();
        if (isFocused_)
            requestPanelFocus();
    });
    showSelectedTab();
    refreshTabChooser();
}

KavrelloWorkspacePanelHost::~KavrelloWorkspacePanelHost()
{
    // Child widgets are destroyed later, in QWidget's destructor, so the filter comes off while
    // this object is still whole. The model is shared and may outlive the host, which is why it is
    // told that Source Control is gone.
    if (panel_)
        panel_->removeEventFilter(this);
    inputs_.model->setSourceControlShown(false);
}

QAbstractButton* KavrelloWorkspacePanelHost::tabButton(WorkspacePanelTab tab) const
{
    for (std::size_t i = 0; i < tabEntries.size(); ++i) {
        if (tabEntries[i].tab == tab)
            return buttons_[qsizetype(i)];
    }
    return nullptr;
}

// isHidden reports the explicit hide set by refreshTabChooser, so the answer holds even while the
// window itself is not shown; isVisible would then be false in either case.
bool KavrelloWorkspacePanelHost::showsTabMenu() const { return !menu_->isHidden(); }

void KavrelloWorkspacePanelHost::setWorkspaceArea(const std::optional<KavrelloWorkspaceArea>& area)
{
    // Only the terminal layout matters for the roots, and no workspace counts as a layout of its
    // own. Going from none to some is therefore a change, while an area that differs only in other
    // fields is stored without an update.
    const auto layout = [](const std::optional<KavrelloWorkspaceArea>& a) {
        return a ? std::optional(a->terminalLayout) : std::nullopt;
    };
    const bool layoutChanged = layout(area) != layout(area_);
    area_ = area;
    // Before the first show the area is just kept; showEvent schedules the update with the latest
    // one.
    if (hasAppeared_ && layoutChanged)
        inputs_.model->scheduleRootsUpdate(area_);
}

void KavrelloWorkspacePanelHost::setFocused(bool focused)
{
    if (focused == isFocused_)
        return;
    isFocused_ = focused;
    update();
    if (!focused)
        return;
    // The file tree gets a selection before it gets the keys, so that keyboard movement has a
    // starting row.
    if (inputs_.model->selectedTab() == WorkspacePanelTab::files)
        inputs_.model->fileTreeStore().selectFirstItemIfNeeded();
    requestPanelFocus();
}

void KavrelloWorkspacePanelHost::pickTab(WorkspacePanelTab tab)
{
    inputs_.model->selectTab(tab);
    // A search is typed: picking its tab brings the keys to the panel, and so to its field,
    // before the window's focus is applied again.
    if (tab == WorkspacePanelTab::search && inputs_.onFocus)
        inputs_.onFocus();
    // Posted so that the current click is finished first. With this as context the call is dropped
    // if the host is destroyed meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (inputs_.onReconcileFocus)
            inputs_.onReconcileFocus();
    });
}

void KavrelloWorkspacePanelHost::requestPanelFocus()
{
    // The tab is the one selected now, even if another is picked before the request runs.
    const FocusManagement::FocusTargetID id = focusTargetID(inputs_.model->selectedTab());
    // The lambda holds a weak registry, so a pending request does not keep it alive and does
    // nothing once it is gone.
    QTimer::singleShot(0, this, [registry = inputs_.focusRegistry, id] {
        if (const auto locked = registry.lock())
            locked->requestFocus(id, FocusManagement::FocusReason::navigation());
    });
}

void KavrelloWorkspacePanelHost::showSelectedTab()
{
    if (inputs_.diagnostics)
        inputs_.diagnostics->countRender(QStringLiteral("KavrelloWorkspacePanelHost"));
    KavrelloWorkspacePanelModel& model = *inputs_.model;
    const WorkspacePanelTab tab = model.selectedTab();
    // The cast is valid because the constructor puts nothing but TabButton objects into buttons_.
    for (std::size_t i = 0; i < tabEntries.size(); ++i)
        static_cast<TabButton*>(buttons_[qsizetype(i)])->setSelected(tabEntries[i].tab == tab);
    menu_->setCurrentIndex(menu_->findData(int(tab)));
    // Selecting the shown tab again keeps its widget, and with it whatever view state that holds.
    // The panel_ check covers the first call and a panel that was destroyed elsewhere, since
    // QPointer turns null by itself.
    if (shownTab_ == tab && panel_)
        return;
    shownTab_ = tab;
    // Only the selected tab's panel exists.
    delete panel_.data();
    WorkspacePanel::WorkspacePanelFocus focus { inputs_.focusRegistry, focusTargetID(tab), inputs_.onFocus };
    switch (tab) {
    case WorkspacePanelTab::files:
        panel_ = new WorkspacePanel::FileTreePanelView(model.fileTreeStore(), focus, inputs_.services, this);
        break;
    case WorkspacePanelTab::search:
        panel_ = new WorkspacePanel::SearchPanelView(model.searchStore(), focus, inputs_.services, this);
        break;
    case WorkspacePanelTab::sourceControl:
        panel_ = new WorkspacePanel::GitPanelView(model.gitStore(), focus, inputs_.services, this);
        break;
    case WorkspacePanelTab::worktrees:
        panel_ = new WorktreesPanelView(model.worktreeStore(), focus, inputs_.services, this);
        break;
    }
    // The stretch of 1 gives the panel all the height left under the fixed bar.
    static_cast<QVBoxLayout*>(layout())->addWidget(panel_, 1);
    panel_->installEventFilter(this);
    // A child created under an already visible parent is not visible until shown, and the check
    // below reads isVisible. If the host is still hidden, that check yields false and the filter's
    // later Show event corrects it.
    panel_->show();
    updateSourceControlShown();
}

void KavrelloWorkspacePanelHost::updateSourceControlShown()
{
    inputs_.model->setSourceControlShown(shownTab_ == WorkspacePanelTab::sourceControl && panel_ && panel_->isVisible());
}

bool KavrelloWorkspacePanelHost::eventFilter(QObject* watched, QEvent* event)
{
    // The Source Control tab watches its repositories only while it is on screen.
    if (watched == panel_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateSourceControlShown();
    // The event is passed on, so the panel still handles its own show and hide.
    return QWidget::eventFilter(watched, event);
}

void KavrelloWorkspacePanelHost::refreshTabChooser()
{
    // The threshold is 4 * 26 + 3 * 4 + 8 = 124: at 123 pixels the menu shows, at 124 the buttons
    // do, and never both.
    const bool narrow = width() < minimumTabRowWidth;
    for (QAbstractButton* button : std::as_const(buttons_))
        button->setVisible(!narrow);
    menu_->setVisible(narrow);
}

void KavrelloWorkspacePanelHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows schedule nothing, because setWorkspaceArea handles layout changes from here on.
    if (hasAppeared_)
        return;
    hasAppeared_ = true;
    inputs_.model->scheduleRootsUpdate(area_);
}

void KavrelloWorkspacePanelHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshTabChooser();
}

void KavrelloWorkspacePanelHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KavrelloColors::panelBackground().resolved(this));
    painter.fillRect(QRect(0, tabBarHeight - 1, width(), 1), KavrelloColors::hairline(this));
    if (isFocused_)
        painter.fillRect(QRect(0, 0, 2, height()), KavrelloColors::focusRing(this));
    else
        painter.fillRect(QRect(0, 0, 1, height()), KavrelloColors::hairline(this));
}

} // namespace Kavrello
