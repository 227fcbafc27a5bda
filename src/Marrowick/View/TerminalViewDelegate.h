#pragma once

#include <QUrl>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Marrowick {

class TerminalView;

// The client of a terminal view: what the view cannot decide itself. Every call names the view
// first. The view holds its client without owning it and calls it on the GUI thread; a client
// clears `TerminalView::setTerminalDelegate` before it goes away.
class TerminalViewDelegate {
public:
    using LinkParameters = std::map<std::string, std::string>;

    virtual ~TerminalViewDelegate() = default;

    // The terminal took a new size (columns, rows).
    virtual void sizeChanged(TerminalView& source, std::int64_t newCols, std::int64_t newRows) = 0;
    virtual void setTerminalTitle(TerminalView& source, const std::string& title) = 0;
    // The working directory the program reported; none when it withdrew it.
    virtual void hostCurrentDirectoryUpdate(TerminalView& source, const std::optional<std::string>& directory) = 0;
    // Bytes for the program: keys, text, pastes, mouse reports and the terminal's replies.
    virtual void send(TerminalView& source, std::span<const std::uint8_t> data) = 0;
    // The scroll position changed, 0 (top of the scrollback) to 1 (the live screen).
    virtual void scrolled(TerminalView& source, double position) = 0;
    // The user opened a link. Opens http, https and mailto links, and file links that name an
    // existing local file, with the desktop's handler; nothing else is ever opened.
    virtual void requestOpenLink(TerminalView& source, const std::string& link, const LinkParameters& params);
    // Plays the desktop's beep.
    virtual void bell(TerminalView& source);
    // The program set the clipboard (bytes as the program sent them).
    virtual void clipboardCopy(TerminalView& source, std::span<const std::uint8_t> content) = 0;
    // The program asked for the clipboard; none to give it nothing.
    virtual std::optional<std::vector<std::uint8_t>> clipboardRead(TerminalView& source) = 0;
    // An OSC 1337 payload; ignored by default.
    virtual void osc1337Content(TerminalView& source, std::span<const std::uint8_t> content);
    // Rows changed by a display update (only while the view's `notifyUpdateChanges` is on).
    virtual void rangeChanged(TerminalView& source, std::int64_t startY, std::int64_t endY) = 0;

    // The URL the default `requestOpenLink` hands to the desktop for a link, or none when the
    // link is refused.
    static std::optional<QUrl> openableLink(const std::string& link);
};

} // namespace Marrowick
