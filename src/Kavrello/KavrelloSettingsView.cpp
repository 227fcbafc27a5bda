/*
 * Builds the settings window from three panes in a tab widget and fixes its size to fit them and
 * the screen. present() creates the window on demand and otherwise brings the existing one
 * forward. The two share one guarded pointer, which presented() reads without creating anything.
 */
#include "Kavrello/KavrelloSettingsView.h"

#include "EditorUI/Themes/EditorFontSettings.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "Kavrello/KavrelloEditorSettingsPane.h"
#include "Kavrello/KavrelloGeneralSettingsPane.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalFontSettings.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Kavrello {

namespace {

QPointer<KavrelloSettingsView>& sharedWindow()
{
    // QPointer turns null when the window is deleted, which is how present() learns that it has to
    // make another.
    static QPointer<KavrelloSettingsView> window;
    return window;
}

} // namespace

KavrelloSettingsView::KavrelloSettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kavrello.settings"));
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    general_ = new KavrelloGeneralSettingsPane(*dependencies.settings);
    editor_ = new KavrelloEditorSettingsPane(*dependencies.settings, *dependencies.editorThemes, *dependencies.editorFont);
    // standardDependencies() leaves this pointer null, so it is filled in here, before the
    // terminal dependencies are moved into their pane.
    dependencies.terminal.settings = dependencies.settings;
    terminal_ = new KavrelloTerminalSettingsPane(std::move(dependencies.terminal));
    tabs_->addTab(general_, QStringLiteral("General"));
    tabs_->addTab(editor_, QStringLiteral("Editor"));
    tabs_->addTab(terminal_, QStringLiteral("Terminal"));
    // Has to follow the addTab calls, since the size is measured from the tabs present.
    tabs_->setFixedSize(fittingTabsSize());
    layout->addWidget(tabs_, 0, Qt::AlignCenter);
    // Ties the window to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QSize KavrelloSettingsView::fittingTabsSize() const
{
    // Every pane shows all its controls without scrolling when the screen has the room: the
    // tallest pane at the usual width sets the height.
    const int frame = tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_);
    // The width is settled first, because wrapped text makes a pane's height depend on it; only
    // then can the second loop measure heights.
    int width = tabsWidth;
    for (int index = 0; index < tabs_->count(); ++index) {
        if (const auto* scroll = tabs_->widget(index)->findChild<QScrollArea*>(); scroll && scroll->widget())
            width = std::max(width, scroll->widget()->minimumSizeHint().width() + 2 * frame);
    }
    int body = 0;
    for (int index = 0; index < tabs_->count(); ++index) {
        const auto* scroll = tabs_->widget(index)->findChild<QScrollArea*>();
        const QWidget* content = scroll ? scroll->widget() : tabs_->widget(index);
        const int inner = width - 2 * frame;
        // A pane without a scroll area is measured itself. Content that wraps is asked for its
        // height at the inner width, other content for its size hint.
        body = std::max(body, content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height());
    }
    // A body of 600 with a 30 pixel tab bar and a frame of 1 needs 600 + 30 + 2 = 632.
    int height = std::max(tabsHeight, body + tabs_->tabBar()->sizeHint().height() + 2 * frame);
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // Room for the window's own frame and margins; a smaller screen scrolls the pane.
        const QSize room = screen->availableGeometry().size() - QSize(80, 120);
        // An available area of 1280 by 800 leaves room for 1200 by 680, so a height of 900 becomes
        // 680. The usual tab size remains the lower limit, even on a screen with less room.
        width = std::min(width, std::max(tabsWidth, room.width()));
        height = std::min(height, std::max(tabsHeight, room.height()));
    }
    return { width, height };
}

KavrelloSettingsView::Dependencies KavrelloSettingsView::standardDependencies()
{
    Dependencies dependencies {
        &Settings::SettingsStore::standard(),
        &EditorUI::InstalledVSCodeThemeStore::shared(),
        &EditorUI::EditorFontSettings::shared(),
        { nullptr, Terminal::TerminalThemeStore::standard(), Terminal::TerminalFontSettings::availableMonospacedFamilies(), {} },
    };
    return dependencies;
}

KavrelloSettingsView* KavrelloSettingsView::present()
{
    QPointer<KavrelloSettingsView>& window = sharedWindow();
    if (!window) {
        window = new KavrelloSettingsView(standardDependencies());
        // Closing ends it; the next request makes it anew, so there is never more than one.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A window that is already open may be behind others or unfocused, so it is raised and
    // activated as well as shown.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

KavrelloSettingsView* KavrelloSettingsView::presented()
{
    return sharedWindow();
}

} // namespace Kavrello
