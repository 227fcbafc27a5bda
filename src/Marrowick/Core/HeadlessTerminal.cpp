/*
 * Links a child process and a terminal, passing bytes both ways. Program output arrives through
 * dataReceived and is fed to the terminal, while the terminal's replies come back through the
 * delegate form of send and leave by the same path as the owner's own bytes. Directory reports and
 * bitmaps are kept in members for the owner to read. The process pointer is tested before use
 * because setProcess accepts null; the terminal pointer is set once in the constructor and used
 * without a test.
 */
#include "Marrowick/Core/HeadlessTerminal.h"

#include <algorithm>
#include <utility>

namespace Marrowick {

namespace {

// Clamps before narrowing, because a bare cast to 16 bits would wrap: 65536 would turn into 0,
// where this gives 65535. A negative count becomes 0.
unsigned short windowCells(std::int64_t cells)
{
    return static_cast<unsigned short>(std::clamp<std::int64_t>(cells, 0, HeadlessTerminal::maxWindowSizeCells));
}

} // namespace

HeadlessTerminal::HeadlessTerminal(std::shared_ptr<Executor> queue, TerminalOptions options, OnEnd onEnd,
                                   LocalProcess::Delivery delivery, MainLoopScheduler* scheduler)
    : onEnd_(std::move(onEnd)), terminal_(std::make_unique<Terminal>(this, std::move(options), scheduler)),
      process_(LocalProcess::create(this, std::move(queue), delivery))
{
}

HeadlessTerminal::~HeadlessTerminal()
{
    // The I/O thread may hold the process a moment longer: nothing it still delivers may reach
    // this object once it is gone.
    if (process_) {
        process_->detachDelegate();
    }
}

void HeadlessTerminal::send(std::span<const std::uint8_t> data)
{
    if (process_) {
        process_->send(data);
    }
}

void HeadlessTerminal::send(std::string_view text)
{
    send(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void HeadlessTerminal::setScrollback(std::optional<std::int64_t> lines)
{
    // The terminal's own operation: the normal buffer's limit, the options' value (0 for
    // none) and the first and last screen rows marked for redraw.
    terminal_->setScrollback(lines);
}

void HeadlessTerminal::processTerminated(LocalProcess&, std::optional<std::int32_t> exitCode)
{
    if (onEnd_) {
        onEnd_(exitCode);
    }
}

void HeadlessTerminal::dataReceived(std::span<const std::uint8_t> slice)
{
    terminal_->feed(slice);
}

winsize HeadlessTerminal::getWindowSize()
{
    winsize size = {};
    size.ws_row = windowCells(terminal_->rows());
    size.ws_col = windowCells(terminal_->cols());
    size.ws_xpixel = windowPixelWidth;
    size.ws_ypixel = windowPixelHeight;
    return size;
}

void HeadlessTerminal::send(Terminal&, std::span<const std::uint8_t> data)
{
    // Goes through the virtual one-argument send, so a subclass that overrides it sees the
    // terminal's replies as well as the owner's input.
    send(data);
}

void HeadlessTerminal::hostCurrentDirectoryUpdate(Terminal& source)
{
    dir_ = source.hostCurrentDirectory;
}

void HeadlessTerminal::createImageFromBitmap(Terminal&, std::vector<std::uint8_t>& bytes, std::int64_t width,
                                             std::int64_t height)
{
    // Takes the pixels by move, which leaves the caller's vector empty and avoids copying a large
    // bitmap.
    images_.push_back(Image{std::move(bytes), width, height});
}

std::optional<std::vector<std::uint8_t>> HeadlessTerminal::windowCommand(Terminal&, const WindowManipulationCommand&)
{
    return std::nullopt;
}

bool HeadlessTerminal::isProcessTrusted(Terminal&)
{
    return true;
}

std::optional<TerminalDelegate::CellPixelSize> HeadlessTerminal::cellSizeInPixels(Terminal&)
{
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> HeadlessTerminal::clipboardRead(Terminal&)
{
    return std::nullopt;
}

} // namespace Marrowick
