/*
 * Passes traffic both ways between a terminal view and a child process: `send()` hands the view's
 * bytes to `process_`, and `dataReceived()` feeds the child's output back to the terminal. Title,
 * directory, size and exit events go on to `processDelegate_`, which may be null and is tested
 * before it is called. `process_` exists from the end of the constructor until the destructor,
 * which cuts both delegate links before it lets the process go.
 */
#include "Marrowick/View/LocalProcessTerminalView.h"

#include "Marrowick/View/LocalProcessTerminalViewDelegate.h"
#include "Marrowick/View/QtExecutor.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>

#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Marrowick {

namespace {

// Drops the fraction and limits the result to what a `winsize` field holds: 12.9 gives 12, and
// 70000 gives 65535. The limit comes before the cast because converting an out-of-range double to
// an integer is undefined.
unsigned short clampedToShort(double value)
{
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0.
    if (!(value > 0))
        return 0;
    return static_cast<unsigned short>(std::min(std::trunc(value), static_cast<double>(std::numeric_limits<unsigned short>::max())));
}

} // namespace

LocalProcessTerminalView::LocalProcessTerminalView(const QRect& frame, QWidget* parent, Timing timing)
    : TerminalView(frame, std::nullopt, parent, std::move(timing))
{
    setTerminalDelegate(this);
    process_ = LocalProcess::create(this, std::make_shared<QtExecutor>(), LocalProcess::Delivery::batched);
}

LocalProcessTerminalView::~LocalProcessTerminalView()
{
    // The base class destructor still runs after this one, when the delegate part of the object is
    // already gone, so the view must stop calling it first.
    setTerminalDelegate(nullptr);
    // The process may outlive this view (its I/O thread can hold it last): from here on nothing
    // it delivers, queued or not, reaches the view.
    process_->detachDelegate();
    process_.reset();
}

void LocalProcessTerminalView::startProcess(const std::string& executable, const std::vector<std::string>& args,
    const std::optional<std::vector<std::string>>& environment, const std::optional<std::string>& execName,
    const std::optional<std::string>& currentDirectory)
{
    // A second start while a child runs is dropped silently; the running child and its arguments
    // stay as they are.
    if (process_->running())
        return;
    process_->startProcess(executable, args, environment, execName, currentDirectory);
}

void LocalProcessTerminalView::terminate()
{
    process_->terminate();
}

void LocalProcessTerminalView::setHostLogging(std::optional<std::string> directory)
{
    process_->setHostLogging(std::move(directory));
}

// ---- TerminalViewDelegate --------------------------------------------------------------------------

void LocalProcessTerminalView::sizeChanged(TerminalView&, std::int64_t newCols, std::int64_t newRows)
{
    if (!process_->running())
        return;
    // The new size is set on the pseudo-terminal before the application hears of it, so a delegate
    // that reacts at once finds the child's window size up to date.
    const winsize size = getWindowSize();
    if (const int fd = process_->childfd(); fd >= 0)
        ioctl(fd, TIOCSWINSZ, &size);
    if (processDelegate_ != nullptr)
        processDelegate_->sizeChanged(*this, newCols, newRows);
}

void LocalProcessTerminalView::setTerminalTitle(TerminalView&, const std::string& title)
{
    if (processDelegate_ != nullptr)
        processDelegate_->setTerminalTitle(*this, title);
}

void LocalProcessTerminalView::hostCurrentDirectoryUpdate(TerminalView&, const std::optional<std::string>& directory)
{
    if (processDelegate_ != nullptr)
        processDelegate_->hostCurrentDirectoryUpdate(*this, directory);
}

void LocalProcessTerminalView::send(TerminalView&, std::span<const std::uint8_t> data)
{
    process_->send(data);
}

void LocalProcessTerminalView::scrolled(TerminalView&, double) { }

void LocalProcessTerminalView::clipboardCopy(TerminalView&, std::span<const std::uint8_t> content)
{
    // Stateless decoding also reports a sequence cut off at the end of the data as an error, so
    // truncated UTF-8 leaves the clipboard untouched instead of adding a replacement character.
    auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(QByteArrayView(content.data(), static_cast<qsizetype>(content.size())));
    if (decode.hasError())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear(QClipboard::Clipboard);
        clipboard->setText(text, QClipboard::Clipboard);
    }
}

std::optional<std::vector<std::uint8_t>> LocalProcessTerminalView::clipboardRead(TerminalView&)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return std::nullopt;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    // An image or other content without a text form counts as no answer, which differs from an
    // empty text: that one returns an empty vector.
    if (data == nullptr || !data->hasText())
        return std::nullopt;
    const QByteArray bytes = data->text().toUtf8();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void LocalProcessTerminalView::rangeChanged(TerminalView&, std::int64_t, std::int64_t) { }

// ---- LocalProcessDelegate --------------------------------------------------------------------------

void LocalProcessTerminalView::processTerminated(LocalProcess&, std::optional<std::int32_t> exitCode)
{
    if (processDelegate_ != nullptr)
        processDelegate_->processTerminated(*this, exitCode);
}

void LocalProcessTerminalView::dataReceived(std::span<const std::uint8_t> slice)
{
    feed(slice);
}

void LocalProcessTerminalView::focusInEvent(QFocusEvent* event)
{
    TerminalView::focusInEvent(event);
    process_->setInBackground(false);
}

void LocalProcessTerminalView::focusOutEvent(QFocusEvent* event)
{
    TerminalView::focusOutEvent(event);
    // Only a move of focus within the application puts the process in the background. Switching
    // windows or opening a popup, such as a context menu, leaves it at full turns.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        process_->setInBackground(true);
}

bool LocalProcessTerminalView::moreOutputQueued() const
{
    // `process_` is empty until the constructor has created it and again once the destructor has
    // reset it, hence the test.
    return process_ && process_->hasQueuedOutput();
}

winsize LocalProcessTerminalView::getWindowSize()
{
    // The pixel size is computed from the fractional cell size and cut to whole pixels only at the
    // end: 80 columns of 8.5 at scale 2 give 1360. Without a measured cell both pixel fields are
    // 0, while rows and columns are still filled in.
    const double scale = backingScaleFactor();
    const QSizeF cell = cellDimension().value_or(QSizeF(0, 0));
    const Terminal& term = getTerminal();
    winsize size {};
    size.ws_row = clampedToShort(static_cast<double>(term.rows()));
    size.ws_col = clampedToShort(static_cast<double>(term.cols()));
    size.ws_xpixel = clampedToShort(static_cast<double>(term.cols()) * cell.width() * scale);
    size.ws_ypixel = clampedToShort(static_cast<double>(term.rows()) * cell.height() * scale);
    return size;
}

} // namespace Marrowick
