/*
 * Extends the terminal widget with theming, pending commands, foreground-program lookups, prompt
 * navigation, scrollback snapshots and its own handling of links, paste and drops. Shell output
 * enters through dataReceived, which lets the base class process it before it stamps the time and
 * tells the overlay and onOutput. Typed, pasted and dropped input stamps lastUserInputAt_ on its
 * way out. Name lookups, pending commands and the prompt search share one probe of who holds the
 * terminal. terminate() must look for the waiting prompt before the shell ends, because later
 * snapshots rely on the row it stores.
 */
#include "Terminal/PasteTerminalView.h"

#include "Marrowick/View/TerminalKeyboard.h"
#include "Platform/DesktopOpener.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Shell/ApplicationAppearance.h"
#include "Shell/ShellEnvironment.h"
#include "Terminal/ForegroundProcessProbe.h"
#include "Terminal/ForegroundProgramNames.h"
#include "Terminal/TerminalBlocksOverlayView.h"
#include "Terminal/TerminalLinkClick.h"
#include "Terminal/TerminalPastePlan.h"
#include "Terminal/TerminalShellIntegration.h"
#include "Terminal/TerminalPaneKeyBytes.h"
#include "Terminal/TerminalThemeStore.h"
#include "Terminal/TerminalWordLinks.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWheelEvent>

#include <chrono>
#include <unistd.h>

namespace Terminal {

namespace {

Q_LOGGING_CATEGORY(rendererLog, "tolva.window", QtWarningMsg)

// Spaces and tabs at both ends.
QStringView trimmedHorizontally(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    // The category test adds the no-break space and other Unicode spaces. On an all-blank line
    // start reaches end, the second loop does not run, and the result is empty.
    while (start < end && (line[start] == u' ' || line[start] == u'\t' || line[start].category() == QChar::Separator_Space))
        ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t' || line[end - 1].category() == QChar::Separator_Space))
        --end;
    return line.mid(start, end - start);
}

} // namespace

double PasteTerminalView::mediaTime()
{
    // Read from the steady clock, so setting the system time cannot make a later stamp smaller
    // than an earlier one.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns a reference to the one source that all views share. Assigning to it changes the colours
// of each view from its next applyColorProfile on, not at once.
std::function<TerminalColorProfile(bool)>& PasteTerminalView::colorProfileSource()
{
    static std::function<TerminalColorProfile(bool)> source = [](bool isDark) {
        return TerminalThemeStore::standard().colorProfile(isDark);
    };
    return source;
}

PasteTerminalView::PasteTerminalView(Settings::SettingsStore& settings, QWidget* parent, Timing timing)
    : LocalProcessTerminalView(QRect(), parent, std::move(timing))
    , themedCaretColor(QGuiApplication::palette().color(QPalette::Highlight))
    , currentCwd(QUrl::fromLocalFile(QDir::homePath()))
    , pasteboardResolver { TerminalClipboardImageStore::standard() }
    , settings_(&settings)
{
    // The view is the connection's context, so the connection ends with the view.
    connect(&Shell::ApplicationAppearance::instance(), &Shell::ApplicationAppearance::colorSchemeChanged, this,
        [this] { applyColorProfile(); });
    setAcceptDrops(true);
    blocksOverlay = TerminalBlocksOverlayView::install(*this, settings);
}

PasteTerminalView::~PasteTerminalView() = default;

// Empty both when the probe is not valid and when no other job holds the terminal; a caller that
// must tell the two apart needs probeForeground.
std::optional<pid_t> PasteTerminalView::foregroundJobGroup() const
{
    const ForegroundProbe probe = probeForeground();
    if (!probe.valid || !probe.foregroundJob)
        return std::nullopt;
    return probe.foregroundGroup;
}

std::optional<QString> PasteTerminalView::foregroundExecutablePath() const
{
    const auto group = foregroundJobGroup();
    return group ? ForegroundProcessProbe::executablePath(*group) : std::nullopt;
}

ForegroundProbe PasteTerminalView::probeForeground() const
{
    return ForegroundProcessProbe::probe(process().childfd(), process().shellPid());
}

// A process group's id is the process id of its leader, so path and arguments are read from the
// leader. The arguments are wrapped in a function, which spares the read of the argument area when
// the namer can decide from the path alone.
std::optional<QString> PasteTerminalView::foregroundNamed(ForegroundNamer namer) const
{
    const auto group = foregroundJobGroup();
    const auto path = group ? ForegroundProcessProbe::executablePath(*group) : std::nullopt;
    return path ? namer(*path, [group = *group] { return commandLine(group); }) : std::nullopt;
}

std::optional<QString> PasteTerminalView::foregroundProgramName() const
{
    return foregroundNamed(&Terminal::foregroundProgramName);
}

std::optional<QString> PasteTerminalView::foregroundShownName() const
{
    return foregroundNamed(&Terminal::shownProgramName);
}

void PasteTerminalView::sendText(const QString& text)
{
    // Text sent this way counts as the user's own input; a pending command, which calls send
    // directly, does not.
    lastUserInputAt_ = mediaTime();
    send(std::string_view(text.toStdString()));
}

void PasteTerminalView::runPendingCommand(const QString& command, int attempt)
{
    pendingCommandTask_.reset();
    // Without a running shell the command is dropped for good, as nothing is scheduled on this
    // path.
    if (command.isEmpty() || !process().running() || process().childfd() < 0 || process().shellPid() <= 0)
        return;
    const bool shellOwnsTerminal = !foregroundJobGroup().has_value();
    // Attempts 0, 1 and 2 only look and reschedule, even if no other job is in front, because a
    // shell that is still reading its start-up files also holds the terminal.
    if (attempt >= 3 && shellOwnsTerminal) {
        // The carriage return is what the Enter key sends, so the shell runs the line instead of
        // leaving it on the prompt.
        send(std::string_view((command + u'\r').toStdString()));
        return;
    }
    // A program that holds the terminal (a password prompt of a start-up file, say) must not
    // receive the command as its input, and the command must not be lost either: it waits, with
    // fewer wake-ups once the quick looks are spent. The task dies with the view.
    const bool quick = attempt + 1 < pendingCommandAttempts;
    // The counter stops at the limit, which keeps later looks on the slow delay. Were the limit
    // 10, attempt 8 would schedule 9 after the short delay, attempt 9 would schedule 10 after the
    // long one, and 10 would repeat itself.
    const int next = quick ? attempt + 1 : pendingCommandAttempts;
    QPointer<PasteTerminalView> self(this);
    pendingCommandTask_ = scheduler().scheduleAfter(quick ? pendingCommandRetrySeconds : pendingCommandSlowRetrySeconds,
        [self, command, next] {
            if (self)
                self->runPendingCommand(command, next);
        });
}

bool PasteTerminalView::isDarkAppearance() const
{
    return Shell::ShellEnvironment::colorScheme(this) == Shell::ColorScheme::dark;
}

void PasteTerminalView::applyCaretPresentation()
{
    // Works on a copy, so the dimming to 40% does not wear down themedCaretColor over repeated
    // focus changes.
    QColor caret = themedCaretColor;
    if (!caretFocused)
        caret.setAlphaF(0.4f);
    setCaretColor(caret);
    if (Marrowick::Terminal* term = terminal())
        showCursor(*term);
}

void PasteTerminalView::applyColorProfile()
{
    const bool dark = isDarkAppearance();
    const TerminalColorProfile profile = colorProfileSource()(dark);
    setNativeForegroundColor(profile.foregroundColor.qColor(1));
    // The profile's background is drawn opaque: the window shows no translucency through a pane.
    setNativeBackgroundColor(profile.opaqueBackgroundColor());
    // Must be stored before applyCaretPresentation, which derives the visible caret from it and
    // from the focus.
    themedCaretColor = profile.caretColor.qColor(1);
    applyCaretPresentation();
    setCaretTextColor(profile.caretTextColor.qColor(1));
    const std::vector<Marrowick::Color> palette = profile.ansiPalette();
    installColors(palette);
    update();
    setScrollerStyle(ScrollerStyle::legacy);
    setScrollerKnobColor(dark ? QColor::fromRgbF(1, 1, 1, 0.45f) : QColor::fromRgbF(0, 0, 0, 0.4f));
    if (Marrowick::Terminal* term = terminal())
        term->setHostColorScheme(dark);
}

QString PasteTerminalView::scrollbackSnapshotText(int maxLines) const
{
    const Marrowick::Terminal* term = terminal();
    if (term == nullptr || maxLines <= 0)
        return {};
    // The prompt the shell waits at is the shell's, not output: the next shell draws its own, and
    // a saved one would add one more empty prompt line to the pane at every start.
    std::int64_t lastRow = 1'000'000;
    if (const auto prompt = waitingPromptRow()) {
        // A prompt on the first row has nothing above it to save.
        if (*prompt == 0)
            return {};
        lastRow = *prompt - 1;
    }
    const Marrowick::CircularBufferLineList& ring = term->buffer().lines();
    // The large starting value stands for "no prompt found" and is cut here to the last row there
    // is. An empty buffer gives -1 and leaves by the check below.
    lastRow = std::min(lastRow, ring.count() - 1);
    if (lastRow < 0)
        return {};
    // Only the end of the buffer is read (a snapshot is taken every few seconds while a pane is
    // busy, and the scrollback may hold 50,000 lines): enough whole lines for `maxLines` once the
    // banner and the blank lines at the end are dropped, read again twice as far back while short.
    const QString banner = QString::fromUtf8(restoredBannerText);
    // For 1,000 lines on a screen of 24 rows the first pass asks for 1,032, since a screenful of
    // blank rows may be dropped from the end.
    std::int64_t wanted = std::int64_t(maxLines) + term->rows() + 8;
    for (;;) {
        // The first row of the `wanted`-th logical line from the end.
        std::int64_t first = lastRow;
        // Walks up and counts only rows that begin a line, so the text does not start in the
        // middle of a wrapped one. With 2 wanted, row 9 unwrapped, row 8 wrapped and row 7
        // unwrapped, it counts 9, passes over 8 and stops at 7. If the buffer holds too few lines,
        // it ends at row 0.
        for (std::int64_t starts = 0; first > 0; --first) {
            if (!ring.read(first).isWrapped && ++starts == wanted)
                break;
        }
        QString text = QString::fromStdString(term->bufferText({ 0, first }, { term->cols(), lastRow }));
        text.remove(u'\r');
        QStringList lines = text.split(u'\n');
        // Only the banner itself: output that merely mentions the words is kept.
        lines.removeIf([&banner](const QString& line) { return trimmedHorizontally(line) == banner; });
        while (!lines.isEmpty() && trimmedHorizontally(lines.last()).isEmpty())
            lines.removeLast();
        // Reaching row 0 means there is no more to read, so a short result is final. Otherwise the
        // doubled count moves the start further up, until there are enough lines or row 0 is
        // reached.
        if (lines.size() >= maxLines || first == 0) {
            if (lines.size() > maxLines)
                lines = lines.mid(lines.size() - maxLines);
            return lines.join(u'\n');
        }
        wanted *= 2;
    }
}

// Gives the buffer row of the prompt the shell is waiting at, or none when a program runs, the
// alternate screen is up or output has followed the prompt. With none, the snapshot keeps the text
// to its end.
std::optional<std::int64_t> PasteTerminalView::waitingPromptRow() const
{
    const Marrowick::Terminal* term = terminal();
    if (term == nullptr || term->isAlternateBufferActive())
        return std::nullopt;
    if (!process().running()) {
        // After the shell has ended no probe can answer, so the row stored by terminate() serves.
        // It counts from a fixed origin: a stored 140 is row 20 while linesTop is 120, and at a
        // linesTop of 141 that row has left the buffer.
        if (!promptLineAtEnd_ || *promptLineAtEnd_ < term->buffer().linesTop)
            return std::nullopt;
        return *promptLineAtEnd_ - term->buffer().linesTop;
    }
    const ForegroundProbe probe = probeForeground();
    if (!probe.valid || probe.foregroundJob)
        return std::nullopt;
    const std::vector<std::int64_t> marks = term->promptMarkRows();
    const Marrowick::Buffer& buffer = term->buffer();
    // The cursor's y counts from the top of the screen, while prompt marks are buffer rows; adding
    // yBase makes the two comparable.
    const std::int64_t cursorRow = buffer.yBase() + buffer.y();
    // A newest mark below the cursor cannot be the prompt the cursor waits at.
    if (marks.empty() || marks.back() > cursorRow)
        return std::nullopt;
    if (outputFollowsPrompt(marks.back(), cursorRow))
        return std::nullopt;
    return marks.back();
}

bool PasteTerminalView::outputFollowsPrompt(std::int64_t promptRow, std::int64_t cursorRow) const
{
    // The prompt ends where the shell marked it; the user's input runs on from there over the rows
    // it wraps onto. Without that mark nothing tells the prompt's own lines from later output.
    const Marrowick::CircularBufferLineList& lines = terminal()->buffer().lines();
    // Say the prompt starts on row 10, its end mark is on row 11 and the input wraps onto row 12:
    // input goes from 10 to 11 here and to 12 in the next loop. A cursor on row 13 then means
    // output, while one on row 12 leaves it to the rows below.
    std::int64_t input = promptRow;
    while (input <= cursorRow && !lines.read(input).promptEndMark)
        ++input;
    // With no end mark down to the cursor, the prompt is taken to be still waiting.
    if (input > cursorRow)
        return false;
    while (input + 1 < lines.count() && lines.read(input + 1).isWrapped)
        ++input;
    // The line editor keeps the cursor on its input: below it, output moved it on.
    if (cursorRow > input)
        return true;
    // Text can also stand below the input while the cursor stays on it. Blank rows there do not
    // count, as the rest of the screen is normally empty.
    for (std::int64_t row = input + 1; row < lines.count(); ++row) {
        if (!trimmedHorizontally(QString::fromStdString(lines.read(row).text(true))).isEmpty())
            return true;
    }
    return false;
}

void PasteTerminalView::terminate()
{
    // Asked while the shell can still answer: the scrollback is saved once it has ended.
    const auto prompt = waitingPromptRow();
    // linesTop is added so that rows dropped from the top afterwards do not shift the stored
    // position; waitingPromptRow subtracts the value of its own time.
    promptLineAtEnd_ = prompt ? std::optional(*prompt + getTerminal().buffer().linesTop) : std::nullopt;
    LocalProcessTerminalView::terminate();
}

void PasteTerminalView::feedRestoredScrollback(const QString& text)
{
    if (text.isEmpty())
        return;
    QString converted = text;
    // A bare line feed moves the cursor down without returning it to the first column, so each
    // line would start where the last one ended.
    converted.replace(u'\n', QStringLiteral("\r\n"));
    // The banner gets a line of its own because scrollbackSnapshotText removes only lines that
    // consist of it; otherwise banners would pile up with each save and restore. The escape
    // sequences draw it faint and then reset the style.
    feed(std::string_view("\x1b[2m" + std::string(restoredBannerText) + "\x1b[0m\r\n"));
    feed(std::string_view(("\x1b[2m" + converted + "\x1b[0m\r\n").toStdString()));
}

// Moves to the nearest prompt strictly above or below the top visible row. With marks on rows 10,
// 50 and 90 and row 50 at the top, backward goes to 10 and forward to 90. Backward with none left
// does nothing; forward falls back to the last prompt.
void PasteTerminalView::jumpToPromptMark(bool backward)
{
    const Marrowick::Terminal* term = terminal();
    if (term == nullptr)
        return;
    const std::vector<std::int64_t> marks = term->promptMarkRows();
    const std::int64_t top = term->displayOffset();
    // A prompt on the last screen shows the last screen: below it there is nothing to show.
    const auto reveal = [this, bottom = std::max<std::int64_t>(0, term->buffer().yBase())](std::int64_t row) {
        scrollTo(std::min(row, bottom));
    };
    if (backward) {
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            if (*it < top) {
                reveal(*it);
                return;
            }
        }
        return;
    }
    for (const std::int64_t mark : marks) {
        if (mark > top) {
            reveal(mark);
            return;
        }
    }
    if (!marks.empty())
        reveal(marks.back());
}

// Takes what lies between the last two prompt marks as the last command's output. Returns false,
// with the clipboard untouched, when there are fewer than two marks or no text between them.
bool PasteTerminalView::copyLastCommandOutput()
{
    const Marrowick::Terminal* term = terminal();
    if (term == nullptr)
        return false;
    const std::vector<std::int64_t> marks = term->promptMarkRows();
    if (marks.size() < 2)
        return false;
    // Marks on rows 20 and 30 give rows 21 to 29, which leaves out both marked rows. Marks on
    // adjacent rows give an end before the start, so nothing is copied.
    const std::int64_t start = marks[marks.size() - 2] + 1;
    const std::int64_t end = marks.back() - 1;
    if (end < start)
        return false;
    const QString text = QString::fromStdString(term->bufferText({ 0, start }, { std::max<std::int64_t>(0, term->cols() - 1), end })).trimmed();
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return true;
}

void PasteTerminalView::dataReceived(std::span<const std::uint8_t> slice)
{
    LocalProcessTerminalView::dataReceived(slice);
    // Stamped before onOutput runs, so a handler that reads the time sees that of this output.
    lastOutputAt_ = mediaTime();
    // A prompt can start on a row without the screen scrolling: its line is drawn once the output
    // is in, however far the screen moved.
    if (auto* overlay = qobject_cast<TerminalBlocksOverlayView*>(blocksOverlay.data()))
        overlay->scheduleRefresh();
    if (onOutput)
        onOutput();
}

void PasteTerminalView::bell(Marrowick::Terminal& source)
{
    LocalProcessTerminalView::bell(source);
    if (onBell)
        onBell();
}

void PasteTerminalView::scrolled(Marrowick::Terminal& source, std::int64_t yDisp)
{
    LocalProcessTerminalView::scrolled(source, yDisp);
    if (auto* overlay = qobject_cast<TerminalBlocksOverlayView*>(blocksOverlay.data()))
        overlay->scheduleRefresh();
}

void PasteTerminalView::bufferActivated(Marrowick::Terminal& source)
{
    LocalProcessTerminalView::bufferActivated(source);
    refreshOverlay();
}

void PasteTerminalView::frameSizeChanged(const QSize& size)
{
    LocalProcessTerminalView::frameSizeChanged(size);
    refreshOverlay();
}

void PasteTerminalView::refreshOverlay()
{
    if (blocksOverlay)
        blocksOverlay->update();
}

bool PasteTerminalView::event(QEvent* event)
{
    const bool handled = LocalProcessTerminalView::event(event);
    // The change is only observed here: the base class has already had the event, and its answer
    // is returned unaltered.
    if (event->type() == Shell::ShellEnvironment::changeEventType())
        applyColorProfile();
    return handled;
}

void PasteTerminalView::showEvent(QShowEvent* event)
{
    LocalProcessTerminalView::showEvent(event);
    switchRendererOnForWindow();
}

void PasteTerminalView::switchRendererOnForWindow()
{
    QWidget* host = window();
    // window() returns the view itself while it has no parent. Leaving before rendererTried_ is
    // set saves the one attempt for when the view is inside a window.
    if (metalRendererEnabled || rendererTried_ || host == nullptr || host == this)
        return;
    // Tried once, as the view first enters a window: the GL context does not depend on the window.
    rendererTried_ = true;
    // Asked after the attempt is marked as made, so a later change of the setting does not reach
    // this view.
    if (!allowsGpuRenderer())
        return;
    QPointer<PasteTerminalView> self(this);
    // The answer may come after the view has been destroyed, hence the guarded pointer.
    enableMetalRendererWhenReady([self](const std::expected<void, Marrowick::MetalError>& result) {
        if (result) {
            if (self)
                self->metalRendererEnabled = true;
            return;
        }
        // Every view hears the same answer: said once.
        static bool said = false;
        // exchange returns the old value, so only the first failure in the process logs. The
        // category's default level is warning, so this info message shows only where logging for
        // it is turned up.
        if (!std::exchange(said, true))
            qCInfo(rendererLog, "OpenGL drawing unavailable, drawing with QPainter: %s", qUtf8Printable(result.error().message()));
    });
}

bool PasteTerminalView::allowsGpuRenderer() const
{
    // Only a stored false opts out: a user whose GL driver is broken stays on QPainter.
    const auto stored = settings_->value(Settings::SettingsKeys::terminalUseMetalRenderer.key());
    // A missing value, or one that is not a boolean, allows the renderer.
    return !(stored && stored->isBool() && !stored->toBool());
}

// Sends the bytes of a key the pane defines itself. False means nothing was sent, and
// keyPressEvent then leaves the key to the base class.
bool PasteTerminalView::sendPaneKeyBytes(int key, Qt::KeyboardModifiers modifiers)
{
    if (terminal() == nullptr)
        return false;
    const auto bytes = TerminalPaneKeyBytes::bytesFor(key, modifiers, backspaceSendsControlH());
    if (!bytes)
        return false;
    send(std::string_view(bytes->constData(), std::size_t(bytes->size())));
    return true;
}

void PasteTerminalView::keyPressEvent(QKeyEvent* event)
{
    // Holding Ctrl and Shift for a window chord types nothing: an agent waiting for an answer
    // still waits.
    if (!Marrowick::TerminalKeyboard::isModifierKey(event->key()))
        lastUserInputAt_ = mediaTime();
    // The mask drops the keypad flag, and the exact comparisons that follow keep Ctrl+Shift+C and
    // Shift+Escape from counting as interrupts.
    const Qt::KeyboardModifiers chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if ((event->key() == Qt::Key_Escape && chord == Qt::NoModifier) || (event->key() == Qt::Key_C && chord == Qt::ControlModifier))
        lastInterruptAt_ = lastUserInputAt_;
    // Both stamps are set by now, so a program's reaction to the key cannot be timed before the
    // key itself.
    if (sendPaneKeyBytes(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    LocalProcessTerminalView::keyPressEvent(event);
}

void PasteTerminalView::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel counts as user input, even where it only scrolls.
    lastUserInputAt_ = mediaTime();
    LocalProcessTerminalView::wheelEvent(event);
}

void PasteTerminalView::mousePressEvent(QMouseEvent* event)
{
    // Called on each press, whether or not the view already has the keyboard, and before the base
    // class acts on it.
    if (onDidBecomeFirstResponder)
        onDidBecomeFirstResponder();
    LocalProcessTerminalView::mousePressEvent(event);
}

void PasteTerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so that the selection read below is the finished one. A click
    // that selects nothing leaves the clipboard as it was.
    LocalProcessTerminalView::mouseReleaseEvent(event);
    if (!settings_->boolValue(QStringLiteral("tolva.terminal.copyOnSelect"), false))
        return;
    if (const auto selected = selectedText(); selected && !selected->empty())
        QGuiApplication::clipboard()->setText(QString::fromStdString(*selected), QClipboard::Clipboard);
}

// ---- Links, paste and drop ---------------------------------------------------------------------------

void PasteTerminalView::requestOpenLink(Marrowick::TerminalView&, const std::string& link, const LinkParameters&)
{
    // Decides between three ways: a UI test launch may only record the link, a file goes to the
    // host's handler, and the rest goes to the desktop.
    const auto outcome = TerminalLinkClick::decide(QString::fromStdString(link), currentCwd, TerminalShellIntegration::terminalUITestLaunch());
    if (const auto* record = std::get_if<TerminalLinkClick::RecordURL>(&outcome)) {
        if (onLinkOpened)
            onLinkOpened(record->diagnostics);
        return;
    }
    // Without a handler from the host, a file link falls through to the desktop opener below.
    if (const auto* file = std::get_if<TerminalLinkClick::OpenFile>(&outcome); file != nullptr && followFileLink) {
        if (onLinkOpened)
            onLinkOpened(file->diagnostics);
        followFileLink(file->target.url, file->target.line, file->target.column);
        return;
    }
    // The desktop opens what it may; when it cannot, the user hears why.
    const auto url = openableLink(link);
    if (!url)
        return;
    // Opening may fail only after the view is gone, so the failure report checks the guarded
    // pointer first.
    QPointer<PasteTerminalView> self(this);
    Platform::DesktopOpener::open(
        *url,
        [self, text = QString::fromStdString(link)](const QString& reason) {
            if (self && self->onLinkOpenFailed)
                self->onLinkOpenFailed(text, reason);
        },
        [](const QUrl& address) { return QDesktopServices::openUrl(address); });
}

// Starts from the base class's match and lets the word search refine it against the pane's folder.
// Without a terminal there is no text to search, and the base match stands.
std::optional<Marrowick::LinkMatch> PasteTerminalView::linkMatchAt(Marrowick::Position at, bool modifierHeld) const
{
    auto link = LocalProcessTerminalView::linkMatchAt(at, modifierHeld);
    const Marrowick::Terminal* term = terminal();
    if (term == nullptr)
        return link;
    return TerminalWordLinks::refine(*term, term->displayBuffer(), at, std::move(link), modifierHeld, currentCwd);
}

void PasteTerminalView::typePayload(const QString& text)
{
    if (terminal() == nullptr || text.isEmpty())
        return;
    lastUserInputAt_ = mediaTime();
    // The terminal's current paste mode goes along, since a program that asked for bracketed paste
    // expects markers around pasted text.
    const QByteArray bytes = TerminalPastePlan::bytesToSend(text, getTerminal().bracketedPasteMode);
    send(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void PasteTerminalView::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

void PasteTerminalView::pastePrimarySelection()
{
    pasteFrom(QClipboard::Selection);
}

void PasteTerminalView::enginePaste(QClipboard::Mode mode)
{
    // The calls name the base class on purpose: this class's own paste functions lead through
    // pasteFrom back to here and would recurse without end.
    if (mode == QClipboard::Selection)
        LocalProcessTerminalView::pastePrimarySelection();
    else
        LocalProcessTerminalView::paste();
}

void PasteTerminalView::pasteFrom(QClipboard::Mode mode)
{
    const QClipboard* board = QGuiApplication::clipboard();
    // On platforms without a primary selection, a paste from it does nothing.
    if (mode == QClipboard::Selection && (board == nullptr || !board->supportsSelection()))
        return;
    const QMimeData* data = board != nullptr ? board->mimeData(mode) : nullptr;
    // With nothing to inspect, the base class decides what the paste does.
    if (data == nullptr || terminal() == nullptr) {
        enginePaste(mode);
        return;
    }
    const auto payload = pasteboardResolver.payload(*data);
    const bool switchedOff = !settings_->boolValue(QStringLiteral("tolva.terminal.confirmMultilinePaste"), true);
    const std::optional<QString> text = data->hasText() ? std::optional(data->text()) : std::nullopt;
    // The plan is told whether a confirmation handler is set, because the confirm case calls it
    // unchecked and an empty std::function throws when called.
    const TerminalPastePlan plan = TerminalPastePlan::make(payload, switchedOff, getTerminal().bracketedPasteMode,
        bool(confirmMultilinePaste), text);
    switch (plan.action) {
    case TerminalPastePlan::Action::typePayload:
        typePayload(plan.text);
        return;
    case TerminalPastePlan::Action::nothing:
        return;
    case TerminalPastePlan::Action::enginePaste:
        enginePaste(mode);
        return;
    case TerminalPastePlan::Action::confirm: {
        // The confirmed text is the one the user was asked about, whatever the clipboard holds later.
        QPointer<PasteTerminalView> self(this);
        // The handler receives the line count and a function that does the paste. It may call that
        // function later, hence the guarded pointer, and if it does not call it, nothing is
        // inserted.
        confirmMultilinePaste(plan.lines, [self, confirmed = plan.text] {
            if (self && self->terminal() != nullptr)
                self->insertText(sanitizedPasteText(confirmed), true);
        });
        return;
    }
    }
}

void PasteTerminalView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Files and images are accepted here; other drags, such as plain text, are left to the base
    // class.
    if (data != nullptr && (TerminalPasteboardPayloadResolver::fileURLs(*data) || data->hasImage())) {
        isDraggingFiles = true;
        event->acceptProposedAction();
        return;
    }
    LocalProcessTerminalView::dragEnterEvent(event);
}

void PasteTerminalView::dragLeaveEvent(QDragLeaveEvent* event)
{
    isDraggingFiles = false;
    LocalProcessTerminalView::dragLeaveEvent(event);
}

void PasteTerminalView::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the flag has to be cleared here too, before either
    // path returns.
    isDraggingFiles = false;
    const QMimeData* data = event->mimeData();
    const auto payload = data != nullptr ? pasteboardResolver.payload(*data) : std::nullopt;
    if (!payload) {
        LocalProcessTerminalView::dropEvent(event);
        return;
    }
    // A drop is typed straight away, without the plan and confirmation that a paste goes through.
    typePayload(*payload);
    event->acceptProposedAction();
}

} // namespace Terminal
