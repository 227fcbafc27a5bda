#include "Terminal/PasteTerminalView.h"

#include "Settings/SettingsStore.h"
#include "Shell/ApplicationAppearance.h"
#include "Shell/ShellEnvironment.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWheelEvent>

#include <chrono>
#include <unistd.h>

namespace Terminal {

namespace {

// Spaces and tabs at both ends.
QStringView trimmedHorizontally(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t' || line[start].category() == QChar::Separator_Space))
        ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t' || line[end - 1].category() == QChar::Separator_Space))
        --end;
    return line.mid(start, end - start);
}

} // namespace

double PasteTerminalView::mediaTime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::function<TerminalColorProfile(bool)>& PasteTerminalView::colorProfileSource()
{
    static std::function<TerminalColorProfile(bool)> source = [](bool isDark) {
        return isDark ? TerminalColorProfile::dark() : TerminalColorProfile::light();
    };
    return source;
}

PasteTerminalView::PasteTerminalView(Settings::SettingsStore& settings, QWidget* parent, Timing timing)
    : LocalProcessTerminalView(QRect(), parent, std::move(timing))
    , themedCaretColor(QGuiApplication::palette().color(QPalette::Highlight))
    , currentCwd(QUrl::fromLocalFile(QDir::homePath()))
    , settings_(&settings)
{
    connect(&Shell::ApplicationAppearance::instance(), &Shell::ApplicationAppearance::colorSchemeChanged, this,
        [this] { applyColorProfile(); });
}

PasteTerminalView::~PasteTerminalView() = default;

std::optional<pid_t> PasteTerminalView::foregroundJobGroup() const
{
    const int master = process().childfd();
    const pid_t shell = process().shellPid();
    if (master < 0 || shell <= 0)
        return std::nullopt;
    const pid_t group = tcgetpgrp(master);
    if (group < 1 || group == getpgid(shell))
        return std::nullopt;
    return group;
}

std::optional<QString> PasteTerminalView::foregroundExecutablePath() const
{
    const auto group = foregroundJobGroup();
    if (!group)
        return std::nullopt;
    const QString link = QStringLiteral("/proc/%1/exe").arg(*group);
    QByteArray buffer(4096, '\0');
    const ssize_t length = readlink(QFile::encodeName(link).constData(), buffer.data(), std::size_t(buffer.size()));
    if (length <= 0)
        return std::nullopt;
    return QString::fromUtf8(buffer.constData(), length);
}

void PasteTerminalView::runPendingCommand(const QString& command, int attempt)
{
    pendingCommandTask_.reset();
    if (command.isEmpty() || process().childfd() < 0 || process().shellPid() <= 0)
        return;
    const bool shellOwnsTerminal = !foregroundJobGroup().has_value();
    if (attempt >= 3 && shellOwnsTerminal) {
        send(std::string_view((command + u'\r').toStdString()));
        return;
    }
    // A program that still holds the terminal after every look (a password prompt of a start-up
    // file, say) must not receive the command as its input: the command is dropped.
    if (attempt + 1 >= pendingCommandAttempts)
        return;
    QPointer<PasteTerminalView> self(this);
    pendingCommandTask_ = scheduler().scheduleAfter(pendingCommandRetrySeconds, [self, command, attempt] {
        if (self)
            self->runPendingCommand(command, attempt + 1);
    });
}

bool PasteTerminalView::isDarkAppearance() const
{
    return Shell::ShellEnvironment::colorScheme(this) == Shell::ColorScheme::dark;
}

void PasteTerminalView::applyCaretPresentation()
{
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
    QString text = QString::fromStdString(term->bufferText({ 0, 0 }, { term->cols(), 1'000'000 }));
    if (text.isEmpty())
        return {};
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    // Only the banner itself: output that merely mentions the words is kept.
    const QString banner = QString::fromUtf8(restoredBannerText);
    lines.removeIf([&banner](const QString& line) { return trimmedHorizontally(line) == banner; });
    while (!lines.isEmpty() && trimmedHorizontally(lines.last()).isEmpty())
        lines.removeLast();
    if (lines.size() > maxLines)
        lines = lines.mid(lines.size() - maxLines);
    return lines.join(u'\n');
}

void PasteTerminalView::feedRestoredScrollback(const QString& text)
{
    if (text.isEmpty())
        return;
    QString converted = text;
    converted.replace(u'\n', QStringLiteral("\r\n"));
    feed(std::string_view("\x1b[2m" + std::string(restoredBannerText) + "\x1b[0m\r\n"));
    feed(std::string_view(("\x1b[2m" + converted + "\x1b[0m\r\n").toStdString()));
}

void PasteTerminalView::jumpToPromptMark(bool backward)
{
    const Marrowick::Terminal* term = terminal();
    if (term == nullptr)
        return;
    const std::vector<std::int64_t> marks = term->promptMarkRows();
    const std::int64_t top = term->displayOffset();
    if (backward) {
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            if (*it < top) {
                scrollTo(*it);
                return;
            }
        }
        return;
    }
    for (const std::int64_t mark : marks) {
        if (mark > top) {
            scrollTo(mark);
            return;
        }
    }
    if (!marks.empty())
        scrollTo(marks.back());
}

bool PasteTerminalView::copyLastCommandOutput()
{
    const Marrowick::Terminal* term = terminal();
    if (term == nullptr)
        return false;
    const std::vector<std::int64_t> marks = term->promptMarkRows();
    if (marks.size() < 2)
        return false;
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
    lastOutputAt = mediaTime();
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
    refreshOverlay();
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
    if (metalRendererEnabled || host == nullptr || host == this || rendererTriedForWindow_ == host)
        return;
    // Tried once per window the view enters.
    rendererTriedForWindow_ = host;
    const auto stored = settings_->value(QStringLiteral("tolva.terminal.useMetalRenderer"));
    if (stored && stored->isBool() && !stored->toBool())
        return;
    if (setMetalRendererEnabled(true))
        metalRendererEnabled = true;
}

void PasteTerminalView::keyPressEvent(QKeyEvent* event)
{
    lastUserInputAt = mediaTime();
    LocalProcessTerminalView::keyPressEvent(event);
}

void PasteTerminalView::wheelEvent(QWheelEvent* event)
{
    lastUserInputAt = mediaTime();
    LocalProcessTerminalView::wheelEvent(event);
}

void PasteTerminalView::mousePressEvent(QMouseEvent* event)
{
    if (onDidBecomeFirstResponder)
        onDidBecomeFirstResponder();
    LocalProcessTerminalView::mousePressEvent(event);
}

void PasteTerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    LocalProcessTerminalView::mouseReleaseEvent(event);
    if (!settings_->boolValue(QStringLiteral("tolva.terminal.copyOnSelect"), false))
        return;
    if (const auto selected = selectedText(); selected && !selected->empty())
        QGuiApplication::clipboard()->setText(QString::fromStdString(*selected), QClipboard::Clipboard);
}

} // namespace Terminal
