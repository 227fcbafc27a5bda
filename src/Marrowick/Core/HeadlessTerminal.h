#pragma once

#include "Marrowick/Core/Executor.h"
#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/LocalProcessDelegate.h"
#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TerminalDelegate.h"
#include "Marrowick/Core/TerminalOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowick {

// A program on a pseudo-terminal whose output a Terminal interprets, with no view: the screen
// exists only as the terminal's buffers. It is the delegate of both its terminal and its
// process, answers the terminal's questions with fixed values, keeps the directory the program
// reports and the bitmaps it sends, and reports the child's end through `onEnd`.
//
// Threads: the owner calls every operation on the thread that runs the executor's tasks; the
// program's output, the end report and every change of the terminal happen in those tasks.
// Readers on another thread must hop there first. With an executor that runs tasks on the
// reader's thread (an InlineExecutor), destroy the host only after the end was reported.
//
// The child is started and stopped through `process()` (startProcess, terminate). To resize,
// resize the terminal and hand the new size to the program:
//     terminal().resize(cols, rows);
//     PseudoTerminalHelpers::setWindowSize(process()->childfd(), getWindowSize());
class HeadlessTerminal : public TerminalDelegate, public LocalProcessDelegate {
public:
    // Called when the child has ended, with the status word exactly as waitpid stored it (see
    // LocalProcessDelegate::processTerminated), after all of its output has been fed.
    using OnEnd = std::function<void(std::optional<std::int32_t> exitCode)>;

    // One bitmap the program sent: RGBA pixels, 4 bytes a pixel, row by row.
    struct Image {
        std::vector<std::uint8_t> bytes;
        std::int64_t width = 0;
        std::int64_t height = 0;
        friend bool operator==(const Image&, const Image&) = default;
    };

    // The window-size record is 16 bits wide; larger screens are reported at this size.
    static constexpr std::int64_t maxWindowSizeCells = 65535;
    // Fixed pixel size of the window-size record: there is no cell size without a view.
    static constexpr unsigned short windowPixelWidth = 16;
    static constexpr unsigned short windowPixelHeight = 16;

    // `queue` runs the process's deliveries (required). Batched delivery suits an owner on an
    // event loop; synchronous delivery makes the reader wait for each chunk to be fed.
    // `scheduler` (not owned, may be null) runs the terminal's one timer, the deadline of
    // synchronized output; without it that output ends only when the program ends it.
    HeadlessTerminal(std::shared_ptr<Executor> queue, TerminalOptions options, OnEnd onEnd,
                     LocalProcess::Delivery delivery = LocalProcess::Delivery::batched,
                     MainLoopScheduler* scheduler = nullptr);
    // Hangs up a child that still runs (through the process's own teardown).
    ~HeadlessTerminal() override;

    HeadlessTerminal(const HeadlessTerminal&) = delete;
    HeadlessTerminal& operator=(const HeadlessTerminal&) = delete;

    Terminal& terminal() { return *terminal_; }
    const Terminal& terminal() const { return *terminal_; }

    // The process is replaceable; a replacement must name this object as its delegate and
    // must not be kept alive past this object.
    const std::shared_ptr<LocalProcess>& process() const { return process_; }
    void setProcess(std::shared_ptr<LocalProcess> process) { process_ = std::move(process); }

    // The last working directory the program reported (OSC 7); none until it reports one.
    const std::optional<std::string>& dir() const { return dir_; }

    // Bitmaps the program sent, in arrival order.
    const std::vector<Image>& images() const { return images_; }
    void setImages(std::vector<Image> images) { images_ = std::move(images); }

    // Bytes for the program; dropped while no child runs.
    virtual void send(std::span<const std::uint8_t> data);
    // The text's UTF-8 bytes, as send(data).
    virtual void send(std::string_view text);

    // New scrollback length of the normal screen; none keeps no limit in the buffer and
    // stores 0 in the options.
    virtual void setScrollback(std::optional<std::int64_t> lines);

    // ---- As the process's delegate ----------------------------------------------------------

    void processTerminated(LocalProcess& source, std::optional<std::int32_t> exitCode) override;
    // Feeds the bytes straight to the terminal; nothing is scheduled.
    void dataReceived(std::span<const std::uint8_t> slice) override;
    // The terminal's rows and columns (at most 65535 each) and 16 × 16 pixels.
    winsize getWindowSize() override;

    // ---- As the terminal's delegate ---------------------------------------------------------

    // The terminal's replies go to the program.
    void send(Terminal& source, std::span<const std::uint8_t> data) override;
    void hostCurrentDirectoryUpdate(Terminal& source) override;
    void createImageFromBitmap(Terminal& source, std::vector<std::uint8_t>& bytes, std::int64_t width,
                               std::int64_t height) override;
    // No window, no clipboard, no cell size; every program is trusted.
    std::optional<std::vector<std::uint8_t>> windowCommand(Terminal& source,
                                                           const WindowManipulationCommand& command) override;
    bool isProcessTrusted(Terminal& source) override;
    std::optional<CellPixelSize> cellSizeInPixels(Terminal& source) override;
    std::optional<std::vector<std::uint8_t>> clipboardRead(Terminal& source) override;

private:
    OnEnd onEnd_;
    std::optional<std::string> dir_;
    std::vector<Image> images_;
    // The terminal exists before the process, which may ask for the window size at once;
    // declared in this order so the process (and its child's terminal) goes first.
    std::unique_ptr<Terminal> terminal_;
    std::shared_ptr<LocalProcess> process_;
};

} // namespace Marrowick
