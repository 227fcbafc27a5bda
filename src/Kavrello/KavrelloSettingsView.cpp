#include "Kavrello/KavrelloSettingsView.h"

#include "EditorUI/Themes/EditorFontSettings.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "Kavrello/KavrelloEditorSettingsPane.h"
#include "Kavrello/KavrelloGeneralSettingsPane.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalFontSettings.h"

#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Kavrello {

namespace {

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
    tabs_->setFixedSize(tabsWidth, tabsHeight);
    general_ = new KavrelloGeneralSettingsPane(*dependencies.settings);
    editor_ = new KavrelloEditorSettingsPane(*dependencies.settings, *dependencies.editorThemes, *dependencies.editorFont);
    dependencies.terminal.settings = dependencies.settings;
    terminal_ = new KavrelloTerminalSettingsPane(std::move(dependencies.terminal));
    tabs_->addTab(general_, QStringLiteral("General"));
    tabs_->addTab(editor_, QStringLiteral("Editor"));
    tabs_->addTab(terminal_, QStringLiteral("Terminal"));
    layout->addWidget(tabs_, 0, Qt::AlignCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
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
