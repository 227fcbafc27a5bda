/*
 * Puts the three settings panes into tabs and gives the window a fixed size measured from their
 * content. The constructor hands one settings store to every pane, adds the tabs and then calls
 * fitTo, which needs them in place to measure. present() and presented() share a single guarded
 * pointer that empties itself when the window is destroyed, so a closed window is simply made
 * again on the next request.
 */
#include "Kavrello/Preferences/KavrelloSettingsView.h"

#include "EditorUI/Themes/EditorFontSettings.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "Kavrello/Preferences/KavrelloEditorSettingsPane.h"
#include "Kavrello/Preferences/KavrelloGeneralSettingsPane.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalFontSettings.h"
#include "Terminal/TerminalShellIntegration.h"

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

// Returned by reference so that present() can store a new window in it. The QPointer turns null
// when the window is deleted, with no bookkeeping on close.
QPointer<KavrelloSettingsView>& sharedWindow()
{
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
    // The three pointers are dereferenced unchecked here and below, so a caller must fill them in.
    general_ = new KavrelloGeneralSettingsPane(*dependencies.settings);
    editor_ = new KavrelloEditorSettingsPane(*dependencies.settings, *dependencies.editorThemes, *dependencies.editorFont);
    // Replaces whatever store the terminal's dependencies named, so that all panes share one; it
    // has to happen before the move on the next line.
    dependencies.terminal.settings = dependencies.settings;
    terminal_ = new KavrelloTerminalSettingsPane(std::move(dependencies.terminal));
    tabs_->addTab(general_, QStringLiteral("General"));
    tabs_->addTab(editor_, QStringLiteral("Editor"));
    tabs_->addTab(terminal_, QStringLiteral("Terminal"));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen to measure, nothing limits the panes' height.
    fitTo(screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    layout->addWidget(tabs_, 0, Qt::AlignCenter);
    // The window takes the size its layout asks for and cannot be resized by hand; the fixed size
    // fitTo gives the tabs therefore decides it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void KavrelloSettingsView::fitTo(QSize room)
{
    // Every pane shows all its controls without scrolling when the room allows: the tallest
    // pane at the usual width sets the height. The room keeps space for the window's frame.
    const int frame = tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_);
    int width = tabsWidth;
    for (int index = 0; index < tabs_->count(); ++index) {
        if (const auto* scroll = tabs_->widget(index)->findChild<QScrollArea*>(); scroll && scroll->widget())
            width = std::max(width, scroll->widget()->minimumSizeHint().width() + 2 * frame);
    }
    int body = 0;
    for (int index = 0; index < tabs_->count(); ++index) {
        const auto* scroll = tabs_->widget(index)->findChild<QScrollArea*>();
        const QWidget* content = scroll && scroll->widget() ? scroll->widget() : tabs_->widget(index);
        const int inner = width - 2 * frame;
        // Wrapped help texts grow taller as the width shrinks, so the height is asked for at the
        // inner width just found.
        body = std::max(body, content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height());
    }
    const QSize usable = room - QSize(80, 120);
    // In a room of 1920 × 1080 the usable height is 960: a content of 1300 is cut to 960 and
    // scrolls, while one of 700 keeps its own height. In a room 500 high only 380 is usable, yet
    // the minimum of 420 still holds. The width below is bounded in the same way.
    const int height = std::min(std::max(tabsHeight, body + tabs_->tabBar()->sizeHint().height() + 2 * frame), std::max(tabsHeight, usable.height()));
    tabs_->setFixedSize(std::min(width, std::max(tabsWidth, usable.width())), height);
}

KavrelloSettingsView::Dependencies KavrelloSettingsView::standardDependencies()
{
    // The terminal's store stays null because the constructor fills it in, and its empty file
    // chooser makes the pane use the ordinary file dialog.
    Dependencies dependencies {
        &Settings::SettingsStore::standard(),
        &EditorUI::InstalledVSCodeThemeStore::shared(),
        &EditorUI::EditorFontSettings::shared(),
        { nullptr, Terminal::TerminalThemeStore::standard(), Terminal::TerminalFontSettings::availableMonospacedFamilies(), {},
            Terminal::TerminalShellIntegration::autosuggestionsPlugin() },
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
    // Also runs for a window that is already open, bringing it to the front instead of making a
    // second one.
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
