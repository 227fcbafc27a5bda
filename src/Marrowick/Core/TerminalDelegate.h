#pragma once

#include "Marrowick/Core/Color.h"
#include "Marrowick/Core/CursorStyle.h"
#include "Marrowick/Core/HostReferences.h"
#include "Marrowick/Core/ImageSizeRequest.h"
#include "Marrowick/Core/ProgressReport.h"
#include "Marrowick/Core/WindowManipulationCommand.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Marrowick {

class Terminal;

// How a terminal talks to its host: replies for the program, notifications of what changed,
// questions only the host can answer and content the terminal does not render itself. Every
// call names the calling terminal first, so one host object can serve several terminals.
// Calls are synchronous, on the thread that called into the terminal.
//
// A host supplies `send`, `hostCurrentDirectoryUpdate` and `createImageFromBitmap`; every other
// requirement has a default here. The terminal holds its delegate without owning it: a host
// clears it (`Terminal::detachHost` or `Terminal::setDelegate(nullptr)`) before the delegate
// goes away, which debug builds check.
class TerminalDelegate {
public:
    struct CellPixelSize {
        std::int64_t width = 0;
        std::int64_t height = 0;
        friend bool operator==(const CellPixelSize&, const CellPixelSize&) = default;
    };
    struct DefaultColors {
        Color foreground;
        Color background;
        friend bool operator==(const DefaultColors&, const DefaultColors&) = default;
    };

    virtual ~TerminalDelegate() = default;

    virtual void showCursor(Terminal& source);
    virtual void hideCursor(Terminal& source);
    virtual void setTerminalTitle(Terminal& source, const std::string& title);
    virtual void setTerminalIconTitle(Terminal& source, const std::string& title);
    // Bytes to send back to the program as the whole reply; none lets the terminal answer the
    // reports it can answer itself.
    virtual std::optional<std::vector<std::uint8_t>> windowCommand(Terminal& source, const WindowManipulationCommand& command);
    virtual void sizeChanged(Terminal& source);
    // Bytes for the program, in order; every reply and report goes through here.
    virtual void send(Terminal& source, std::span<const std::uint8_t> data) = 0;
    // The screen scrolled: once per feed that scrolled it (with the display offset at the feed's
    // end), once per scroll outside a feed.
    virtual void scrolled(Terminal& source, std::int64_t yDisp);
    virtual void linefeed(Terminal& source);
    virtual void bufferActivated(Terminal& source);
    virtual void synchronizedOutputChanged(Terminal& source, bool active);
    virtual void bell(Terminal& source);
    virtual void selectionChanged(Terminal& source);
    virtual bool isProcessTrusted(Terminal& source);
    // Device pixels of one cell.
    virtual std::optional<CellPixelSize> cellSizeInPixels(Terminal& source);
    virtual void mouseModeChanged(Terminal& source);
    virtual void cursorStyleChanged(Terminal& source, CursorStyle newStyle);
    // The new value is the terminal's `hostCurrentDirectory`.
    virtual void hostCurrentDirectoryUpdate(Terminal& source) = 0;
    // The new value is the terminal's `hostCurrentDocument`.
    virtual void hostCurrentDocumentUpdate(Terminal& source);
    // A palette index, or none when the whole palette changed.
    virtual void colorChanged(Terminal& source, std::optional<std::int64_t> idx);
    // The defaults of these three write the colour back into the terminal; its setters guard
    // against re-entry, so that write does not call the delegate again.
    virtual void setForegroundColor(Terminal& source, const Color& color);
    virtual void setBackgroundColor(Terminal& source, const Color& color);
    virtual void setCursorColor(Terminal& source, const std::optional<Color>& color);
    virtual DefaultColors getColors(Terminal& source);
    virtual void osc1337Content(Terminal& source, std::span<const std::uint8_t> content);
    virtual void clipboardCopy(Terminal& source, std::span<const std::uint8_t> content);
    virtual std::optional<std::vector<std::uint8_t>> clipboardRead(Terminal& source);
    virtual void notify(Terminal& source, const std::string& title, const std::string& body);
    virtual void progressReport(Terminal& source, const ProgressReport& report);
    // RGBA pixels, 4 bytes a pixel, row by row; the delegate may take the bytes over.
    virtual void createImageFromBitmap(Terminal& source, std::vector<std::uint8_t>& bytes, std::int64_t width, std::int64_t height) = 0;
    // An encoded image file.
    virtual void createImage(Terminal& source, std::span<const std::uint8_t> data, ImageSizeRequest width,
        ImageSizeRequest height, bool preserveAspectRatio);

private:
    friend class Terminal;
    HostReferences terminals_;
};

} // namespace Marrowick
