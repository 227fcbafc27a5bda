#pragma once

#include <QPointer>
#include <QWidget>

namespace Marrowick {
class TerminalView;
}

namespace Settings {
class SettingsStore;
}

namespace Terminal {

// A faint line above every shell prompt on screen, so each command and its output read as a
// block. A transparent child of the terminal view that covers it, takes no mouse events and draws
// nothing else; nothing in full-screen programs (the alternate screen) or when the setting
// "tolva.terminal.commandBlocks" holds false. The view asks it to redraw after scrolling, switching
// screens and resizing. Main thread only.
class TerminalBlocksOverlayView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* settingKey = "tolva.terminal.commandBlocks";

    // Adds an overlay to the view, sized with it.
    static TerminalBlocksOverlayView* install(Marrowick::TerminalView& terminal, Settings::SettingsStore& settings);
    TerminalBlocksOverlayView(Marrowick::TerminalView& terminal, Settings::SettingsStore& settings);

    // The y of each line to draw, top of a 1-pt band, for the terminal's current screen.
    QList<int> lineOffsets() const;
    QColor lineColor() const;
    // The lines checked on the next turn of the event loop (several asks make one check), and only
    // the bands of lines that went, came or moved repainted: streamed output scrolls on every line
    // feed, and repainting the whole view each time would repaint the terminal under it too.
    void scheduleRefresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QPointer<Marrowick::TerminalView> terminal_;
    // Guarded: a refresh queued by the last output may run after the store is gone.
    QPointer<Settings::SettingsStore> settings_;
    // Lines that may be on screen: painted since the last check.
    QList<int> drawn_;
    bool refreshQueued_ = false;
};

} // namespace Terminal
