#pragma once

#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Terminal/ForegroundPollPane.h"
#include "Terminal/ShellCommandRunner.h"
#include "Terminal/TerminalColorProfile.h"
#include "Terminal/TerminalPasteboardPayloadResolver.h"

#include <QClipboard>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Settings {
class SettingsStore;
}

namespace Terminal {

// The terminal view of every pane: the engine's pseudo-terminal view with the application's
// time stamps, bell and colour handling, caret presentation, copy on select, prompt-mark
// navigation, scrollback snapshots and the typing of a pane's pending command; the integration's
// own keys, Ctrl-clicked file links, file and picture paste and drop, multi-line paste
// confirmation and the command-block lines. One per pane, kept by the window's TerminalProcesses;
// host views show it without owning it. Main thread.
class PasteTerminalView : public Marrowick::LocalProcessTerminalView, public ForegroundPollPane, public ShellCommandTarget {
    Q_OBJECT
public:
    // The first line of a restored pane's earlier output (without its dim attribute).
    static constexpr const char* restoredBannerText = "──── previous session ────";
    // A pending command waits this long between looks at the shell (seconds) for this many
    // looks, then looks once a second: it is kept until the shell has the terminal or the pane
    // ends, never typed into another program.
    static constexpr double pendingCommandRetrySeconds = 0.15;
    static constexpr int pendingCommandAttempts = 50;
    static constexpr double pendingCommandSlowRetrySeconds = 1.0;

    // Monotonic seconds (0 means never).
    static double mediaTime();
    // The colours of a view for the light or dark state: the application theme store's selected
    // theme, else the built-in profiles; tests install their own answer.
    static std::function<TerminalColorProfile(bool isDark)>& colorProfileSource();

    explicit PasteTerminalView(Settings::SettingsStore& settings, QWidget* parent = nullptr, Timing timing = {});
    ~PasteTerminalView() override;

    Settings::SettingsStore& settings() const { return *settings_; }

    QString paneID;
    std::function<void()> onBell;
    // Called for every slice of the program's output, once the terminal has it.
    std::function<void()> onOutput;
    bool metalRendererEnabled = false;
    QColor themedCaretColor;
    bool caretFocused = false;
    // The command-block lines drawn over the view, repainted when the screen moves.
    QPointer<QWidget> blocksOverlay;
    // Called on every mouse press in the view.
    std::function<void()> onDidBecomeFirstResponder;
    QUrl currentCwd;
    std::function<void(const QUrl& file, int line, int column)> followFileLink;
    std::function<void(int lineCount, std::function<void()> proceed)> confirmMultilinePaste;
    bool isDraggingFiles = false;
    // A Ctrl-clicked link the view handled itself: "<path>:<line>:<column>" or "url:<link>".
    std::function<void(const QString& diagnostics)> onLinkOpened;
    // A Ctrl-clicked link the desktop could not open, and why.
    std::function<void(const QString& link, const QString& reason)> onLinkOpenFailed;
    // Files and pictures of pastes and drops; pictures are saved in the user's cache folder.
    TerminalPasteboardPayloadResolver pasteboardResolver;

    // ForegroundPollPane (times in seconds of `mediaTime`, 0 for never).
    ForegroundProbe probeForeground() const override;
    std::optional<QString> foregroundProgramName() const override;
    // The foreground program as a question about it names it (see shownProgramName).
    std::optional<QString> foregroundShownName() const;
    double lastOutputAt() const override { return lastOutputAt_; }
    double lastUserInputAt() const override { return lastUserInputAt_; }
    double lastInterruptAt() const override { return lastInterruptAt_; }
    double lastSilentAt() const override { return lastSilentAt_; }
    void setLastSilentAt(double seconds) override { lastSilentAt_ = seconds; }
    void setPrefersArrowCursor(bool prefers) override { LocalProcessTerminalView::setPrefersArrowCursor(prefers); }

    // ShellCommandTarget.
    int masterDescriptor() const override { return process().childfd(); }
    pid_t shellProcessID() const override { return process().shellPid(); }
    void sendText(const QString& text) override;

    // The foreground job's executable; none while the shell owns the terminal.
    std::optional<QString> foregroundExecutablePath() const;
    // The foreground process group when it is a job (not the shell's group); none otherwise.
    std::optional<pid_t> foregroundJobGroup() const;

    // Types the command and a carriage return once the shell owns the terminal: looked at every
    // 0.15 s, not before the third look; dropped after 50 looks while another program runs.
    void runPendingCommand(const QString& command, int attempt = 0);

    // Whether the GPU renderer may be used: not when "tolva.terminal.useMetalRenderer" holds false.
    bool allowsGpuRenderer() const;

    // The profile for the view's light or dark state pushed into the view and its terminal.
    void applyColorProfile();
    bool isDarkAppearance() const;
    // Caret colour from `themedCaretColor` and `caretFocused`, then the caret is shown again.
    void applyCaretPresentation();

    // The last lines of the buffer (scrollback included) without carriage returns, the restore
    // banner, the prompt the shell waits at or trailing blank lines, joined with line feeds.
    QString scrollbackSnapshotText(int maxLines) const;
    // The first row of the prompt the shell waits at, by the shell's last prompt mark: none while
    // a program runs, when the shell marks no prompts, or when output came after the prompt (a
    // background job's, another program's on the terminal), which is the pane's as any other.
    // Once the shell has ended, the prompt it waited at when it was ended.
    std::optional<std::int64_t> waitingPromptRow() const;
    void terminate() override;
    void jumpToPromptMark(bool backward);
    // The text between the last two prompt marks onto the clipboard; false when there is none.
    bool copyLastCommandOutput();

    // Writes the pane's own bytes for the key (see TerminalPaneKeyBytes); false, with nothing
    // written, for a key the view encodes itself.
    bool sendPaneKeyBytes(int key, Qt::KeyboardModifiers modifiers);

    // Feeds a pane's earlier output, dimmed, under the restore banner.
    void feedRestoredScrollback(const QString& text);

    // Engine overrides.
    using LocalProcessTerminalView::bell;
    using LocalProcessTerminalView::scrolled;
    void dataReceived(std::span<const std::uint8_t> slice) override;
    void bell(Marrowick::Terminal& source) override;
    void scrolled(Marrowick::Terminal& source, std::int64_t yDisp) override;
    void bufferActivated(Marrowick::Terminal& source) override;
    void requestOpenLink(Marrowick::TerminalView& source, const std::string& link, const LinkParameters& params) override;
    // Beside the engine's links: a file name of the pane's folder under Ctrl, and the one word
    // under the pointer of a match that runs across spaces and names nothing as a whole.
    std::optional<Marrowick::LinkMatch> linkMatchAt(Marrowick::Position at, bool modifierHeld) const override;
    // Files or a picture on the clipboard are typed as quoted paths; several lines of text are
    // confirmed first when someone can ask.
    void paste() override;
    // The middle button's paste takes the same path from the primary selection.
    void pastePrimarySelection() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void frameSizeChanged(const QSize& size) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using ForegroundNamer = std::optional<QString> (*)(const QString& executablePath, const std::function<QStringList()>& arguments);
    // The foreground job's program named by `namer`; none without a job or its executable.
    std::optional<QString> foregroundNamed(ForegroundNamer namer) const;
    // Something was printed after the shell's prompt at `promptRow` (the cursor on `cursorRow`).
    bool outputFollowsPrompt(std::int64_t promptRow, std::int64_t cursorRow) const;
    void refreshOverlay();
    void switchRendererOnForWindow();
    void typePayload(const QString& text);
    // A paste from the clipboard or the primary selection.
    void pasteFrom(QClipboard::Mode mode);
    void enginePaste(QClipboard::Mode mode);

    Settings::SettingsStore* settings_;
    std::unique_ptr<Marrowick::MainLoopScheduler::Task> pendingCommandTask_;
    // The line of the prompt the shell waited at when it was ended, counted from the first line
    // the buffer ever held.
    std::optional<std::int64_t> promptLineAtEnd_;
    bool rendererTried_ = false;
    double lastOutputAt_ = 0;
    double lastUserInputAt_ = 0;
    double lastInterruptAt_ = 0;
    double lastSilentAt_ = 0;
};

} // namespace Terminal
