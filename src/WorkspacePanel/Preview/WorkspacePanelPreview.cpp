/*
 * Shows the panel views in a stack beside a column of tab buttons, with a status line below them.
 * The constructor makes the command bus first, then the sample tree store and its view; the search
 * and source-control stores and views follow when they are first needed. Views send commands
 * through the shared bus, whose handler applies them to the tree store and whose change signal
 * updates the status text. The numeric value of Panel is the index of both the tab and the stacked
 * view, so the table, the enum and the order of insertion must agree.
 */
#include "WorkspacePanel/Preview/WorkspacePanelPreview.h"

#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Preview/WorkspacePanelFixtures.h"
#include "WorkspacePanel/Views/FileTreePanelView.h"
#include "WorkspacePanel/Views/GitPanelView.h"
#include "WorkspacePanel/Views/SearchPanelView.h"
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace WorkspacePanel {

namespace Theme = WorkspacePanelTheme;

namespace {

// One tab: the panel it selects, the text for its tooltip and accessible name, and the symbol
// drawn on it.
struct PanelCase {
    WorkspacePanelPreview::Panel panel;
    const char* help;
    const char* symbol;
};

// Must stay in the order of the Panel enum, because tabButton() and selectPanel() use the enum
// value as an index into the buttons made from this table.
constexpr PanelCase panelCases[] = {
    { WorkspacePanelPreview::Panel::files, "Files", "folder" },
    { WorkspacePanelPreview::Panel::search, "Search", "magnifyingglass" },
    { WorkspacePanelPreview::Panel::git, "Source Control", "point.3.connected.trianglepath.dotted" },
};

// A column or line tinted black at a given strength over the panel.
class Tinted : public QWidget {
public:
    Tinted(qreal alpha, QWidget* parent)
        : QWidget(parent)
        , alpha_(alpha)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The background colour is looked up at each paint, so it follows the colour scheme
        // without being stored. The black layer on top darkens it, by 12% for an alpha of 0.12.
        QPainter painter(this);
        painter.fillRect(rect(), Theme::controlBackground().resolved(this));
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(alpha_)));
    }

private:
    qreal alpha_;
};

} // namespace

WorkspacePanelPreview::WorkspacePanelPreview(WorkspacePanelTabBarPlacement placement, WorkspacePanelViewServices services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
{
    // Missing services are filled in before any store or view receives them: the views get
    // services_, and the search store gets its timers.
    if (!services_.timers)
        services_.timers = AppMessaging::KavrelloTimerSource::eventLoop();
    if (!services_.confirmation)
        services_.confirmation = WorkspacePanelConfirmation::messageBox();
    setObjectName(QStringLiteral("workspacePanelPreview"));
    setMinimumSize(346, 520);
    Theme::followColorScheme(this);

    // The store needs the bus and the handler needs the store, so the bus starts with a handler
    // that does nothing and gets its real one below. The QPointer there turns the handler into a
    // no-op if the bus outlives the store.
    commandBus_ = std::make_shared<WorkspacePanelCommandBus>([](const WorkspacePanelCommand&) {});
    fileTreeStore_ = WorkspacePanelFixtures::fileTreeStore(commandBus_);
    // File commands change the sample tree; every command is shown on the status line.
    commandBus_->setHandler([store = QPointer<FileTreePanelStore>(fileTreeStore_.get())](const WorkspacePanelCommand& command) {
        if (store)
            store->apply(command);
    });

    tabBar_ = new Tinted(0.12, this);
    tabBar_->setFixedWidth(46);
    auto* tabColumn = new QVBoxLayout(tabBar_);
    tabColumn->setContentsMargins(8, 10, 8, 10);
    tabColumn->setSpacing(12);
    for (const PanelCase& entry : panelCases) {
        auto* button = new QToolButton(tabBar_);
        button->setObjectName(QStringLiteral("workspacePanelPreview.tab.") + QLatin1StringView(entry.help));
        button->setToolTip(tr(entry.help));
        button->setAccessibleName(tr(entry.help));
        button->setFixedSize(30, 30);
        button->setIconSize(QSize(15, 15));
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Kept on the button because refreshIcons() draws the icon again from this name whenever
        // the selection or the colour scheme changes.
        button->setProperty("symbol", QString::fromLatin1(entry.symbol));
        // A click on a checkable button toggles it, even the one already selected. selectPanel()
        // sets every check state again, so the current tab cannot be switched off this way.
        connect(button, &QToolButton::clicked, this, [this, panel = entry.panel] { selectPanel(panel); });
        tabColumn->addWidget(button);
        tabs_.append(button);
    }
    tabColumn->addStretch(1);

    auto* content = new QWidget(this);
    content->setFixedWidth(300);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    stack_ = new QStackedWidget(content);
    // The files view has to be added first, as index 0 is Panel::files.
    stack_->addWidget(new FileTreePanelView(*fileTreeStore_, {}, services_, stack_));
    contentColumn->addWidget(stack_, 1);
    auto* statusLine = new Tinted(0.08, content);
    statusLine->setFixedHeight(24);
    auto* statusRow = new QHBoxLayout(statusLine);
    statusRow->setContentsMargins(8, 0, 8, 0);
    statusRow->setSpacing(6);
    statusIcon_ = new QLabel(statusLine);
    status_ = new QLabel(statusLine);
    status_->setObjectName(QStringLiteral("workspacePanelPreview.status"));
    status_->setFont(Theme::font(10, QFont::Medium, true));
    statusRow->addWidget(statusIcon_);
    statusRow->addWidget(status_, 1);
    contentColumn->addWidget(statusLine);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (placement == WorkspacePanelTabBarPlacement::leading) {
        row->addWidget(tabBar_);
        row->addWidget(content);
    } else {
        row->addWidget(content);
        row->addWidget(tabBar_);
    }
    // The signal only reports later changes, so showStatus() is called once by hand for the
    // initial text.
    connect(commandBus_.get(), &WorkspacePanelCommandBus::lastCommandChanged, this, &WorkspacePanelPreview::showStatus);
    showStatus();
    selectPanel(Panel::files);
}

// Members are destroyed before the QWidget base deletes its children, so without this the stores
// would go first. Deleting the stack also takes it out of its parent, which therefore does not
// delete it again.
WorkspacePanelPreview::~WorkspacePanelPreview()
{
    // The views go before the stores they observe.
    delete stack_;
    stack_ = nullptr;
}

// Made on the first call and the same store afterwards, whether a caller or selectPanel() asks
// first.
SearchPanelStore& WorkspacePanelPreview::searchStore()
{
    if (!searchStore_)
        searchStore_ = WorkspacePanelFixtures::searchStore(commandBus_, services_.timers);
    return *searchStore_;
}

GitPanelStore& WorkspacePanelPreview::gitStore()
{
    if (!gitStore_)
        gitStore_ = WorkspacePanelFixtures::gitStore(commandBus_);
    return *gitStore_;
}

// Gives null when the panel has no button, as QList::value returns a default for an index out of
// range.
QToolButton* WorkspacePanelPreview::tabButton(Panel panel) const { return tabs_.value(int(panel)); }

QWidget* WorkspacePanelPreview::panelView() const { return stack_->currentWidget(); }

void WorkspacePanelPreview::selectPanel(Panel panel)
{
    selected_ = panel;
    // The search and source-control views are made on first use, with their stores.
    if (panel == Panel::search && stack_->count() < 2)
        stack_->addWidget(new SearchPanelView(searchStore(), {}, services_, stack_));
    // Source control must land at index 2, so the search view is added first if it is not there
    // yet. Choosing this tab right after construction takes the stack from one view to three.
    if (panel == Panel::git) {
        if (stack_->count() < 2)
            stack_->addWidget(new SearchPanelView(searchStore(), {}, services_, stack_));
        if (stack_->count() < 3)
            stack_->addWidget(new GitPanelView(gitStore(), {}, services_, stack_));
    }
    stack_->setCurrentIndex(int(panel));
    // setChecked() does not emit clicked, so this loop does not call selectPanel() again.
    for (int i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setChecked(i == int(panel));
    // Comes after the loop, because the icons and backgrounds are chosen from the check states.
    refreshIcons();
}

void WorkspacePanelPreview::refreshIcons()
{
    const QColor secondary = Theme::secondary().resolved(this);
    const QColor accent = Theme::accent();
    // The style sheet needs the colour as text; 0.16 keeps the accent faint behind the icon, which
    // is drawn in the full accent.
    const QString selectedBackground = QStringLiteral("rgba(%1, %2, %3, 0.16)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
    for (QToolButton* tab : std::as_const(tabs_)) {
        const bool selected = tab->isChecked();
        tab->setIcon(WorkspacePanelSymbols::icon(tab->property("symbol").toString(), 15, selected ? Theme::accent() : secondary));
        tab->setStyleSheet(selected ? QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }")
                                          .arg(selectedBackground)
                                    : QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 6px; }"));
    }
    statusIcon_->setPixmap(WorkspacePanelSymbols::icon(QStringLiteral("point.3.connected.trianglepath.dotted"), 10, secondary).pixmap(10, 10));
}

bool WorkspacePanelPreview::event(QEvent* event)
{
    // Icons are pictures in one scheme's colours: made again when the scheme changes.
    if (event->type() == Shell::ShellEnvironment::changeEventType())
        refreshIcons();
    return QWidget::event(event);
}

QString WorkspacePanelPreview::statusText() const { return status_->text(); }

void WorkspacePanelPreview::showStatus()
{
    // Empty until the first command has been sent, hence the placeholder text.
    const auto& last = commandBus_->lastCommand();
    status_->setText(last ? last->description() : tr("No command yet"));
}

} // namespace WorkspacePanel
