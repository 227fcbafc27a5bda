#pragma once

#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/LocalProcessDelegate.h"
#include "Marrowick/View/TerminalView.h"
#include "Marrowick/View/TerminalViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marrowick {

class LocalProcessTerminalViewDelegate;

// A terminal view wired to a child program on a pseudo-terminal: the child's output is fed to
// the terminal, the view's bytes go to the child, size changes become window-size changes of the
// pseudo-terminal, and title, directory, size and exit reach the application's delegate.
// The view is its own client and the delegate of its process.
class LocalProcessTerminalView : public TerminalView, public TerminalViewDelegate, public LocalProcessDelegate {
    Q_OBJECT
public:
    explicit LocalProcessTerminalView(const QRect& frame = {}, QWidget* parent = nullptr, Timing timing = {});
    // Hangs up the child's terminal; the child is reaped, not waited for.
    ~LocalProcessTerminalView() override;

    LocalProcess& process() const { return *process_; }
    LocalProcessTerminalViewDelegate* processDelegate() const { return processDelegate_; }
    void setProcessDelegate(LocalProcessTerminalViewDelegate* delegate) { processDelegate_ = delegate; }

    // Starts the child unless one is running; its first window size is getWindowSize().
    virtual void startProcess(const std::string& executable, const std::vector<std::string>& args = {},
        const std::optional<std::vector<std::string>>& environment = std::nullopt,
        const std::optional<std::string>& execName = std::nullopt,
        const std::optional<std::string>& currentDirectory = std::nullopt);
    virtual void terminate();
    virtual void setHostLogging(std::optional<std::string> directory);

    using TerminalView::bell;
    using TerminalView::clipboardCopy;
    using TerminalView::clipboardRead;
    using TerminalView::hostCurrentDirectoryUpdate;
    using TerminalView::osc1337Content;
    using TerminalView::scrolled;
    using TerminalView::send;
    using TerminalView::setTerminalTitle;
    using TerminalView::sizeChanged;

    // ---- TerminalViewDelegate --------------------------------------------------------------------

    // Sets the pseudo-terminal's window size and tells the application, while the child runs.
    void sizeChanged(TerminalView& source, std::int64_t newCols, std::int64_t newRows) override;
    void setTerminalTitle(TerminalView& source, const std::string& title) override;
    void hostCurrentDirectoryUpdate(TerminalView& source, const std::optional<std::string>& directory) override;
    void send(TerminalView& source, std::span<const std::uint8_t> data) override;
    void scrolled(TerminalView& source, double position) override;
    // Valid UTF-8 replaces the clipboard's text; anything else is ignored.
    void clipboardCopy(TerminalView& source, std::span<const std::uint8_t> content) override;
    // The clipboard's text as UTF-8; none when it holds no text.
    std::optional<std::vector<std::uint8_t>> clipboardRead(TerminalView& source) override;
    void rangeChanged(TerminalView& source, std::int64_t startY, std::int64_t endY) override;

    // ---- LocalProcessDelegate --------------------------------------------------------------------

    void processTerminated(LocalProcess& source, std::optional<std::int32_t> exitCode) override;
    void dataReceived(std::span<const std::uint8_t> slice) override;
    // Rows, columns and the pixel size of the cell grid in device pixels, each clamped to 16 bits.
    winsize getWindowSize() override;

protected:
    bool moreOutputQueued() const override;
    // A pane the user leaves for another takes short delivery turns until it has the keyboard
    // again, so that its output holds up what the user types elsewhere only briefly; the window
    // losing the keyboard to another one changes nothing.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::shared_ptr<LocalProcess> process_;
    LocalProcessTerminalViewDelegate* processDelegate_ = nullptr;
};

} // namespace Marrowick
