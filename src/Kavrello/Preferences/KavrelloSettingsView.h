#pragma once

#include "Kavrello/Preferences/KavrelloTerminalSettingsPane.h"

#include <QWidget>

class QTabWidget;

namespace EditorUI {
class EditorFontSettings;
class InstalledVSCodeThemeStore;
} // namespace EditorUI

namespace Kavrello {

class KavrelloEditorSettingsPane;
class KavrelloGeneralSettingsPane;

// The settings window's content: the General, Editor and Terminal tabs, at least 620 × 420 and as
// tall as the tallest pane needs, so that no control hides below the window's edge.
// Every control writes its setting at once; nothing needs applying or a restart. Main thread only.
class KavrelloSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabsWidth = 620;
    static constexpr int tabsHeight = 420;

    struct Dependencies {
        Settings::SettingsStore* settings = nullptr;
        EditorUI::InstalledVSCodeThemeStore* editorThemes = nullptr;
        EditorUI::EditorFontSettings* editorFont = nullptr;
        KavrelloTerminalSettingsPane::Dependencies terminal;
    };

    explicit KavrelloSettingsView(Dependencies dependencies, QWidget* parent = nullptr);

    // The application's own stores.
    static Dependencies standardDependencies();
    // The process's one settings window over the application's stores, made when none is open,
    // shown and raised. Closing it deletes it.
    static KavrelloSettingsView* present();
    // The open settings window; null when none is.
    static KavrelloSettingsView* presented();

    QTabWidget* tabs() const { return tabs_; }
    KavrelloGeneralSettingsPane& general() const { return *general_; }
    KavrelloEditorSettingsPane& editor() const { return *editor_; }
    KavrelloTerminalSettingsPane& terminal() const { return *terminal_; }

    // Sizes the tabs to the tallest pane within a screen's available room (a smaller room
    // scrolls the panes); the window does it for its screen when made.
    void fitTo(QSize room);

private:
    QTabWidget* tabs_;
    KavrelloGeneralSettingsPane* general_;
    KavrelloEditorSettingsPane* editor_;
    KavrelloTerminalSettingsPane* terminal_;
};

} // namespace Kavrello
