/*
 * Gives a host working behaviour for the callbacks it does not override. Plain notifications are
 * ignored, and optional questions are answered with none. The colour callbacks are different: they
 * call back into the terminal that made the call, so they rely on the guard in its setters to end
 * the round trip. No state is kept here; whatever a default needs comes from the terminal passed
 * in.
 */
#include "Marrowick/Core/TerminalDelegate.h"

#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void TerminalDelegate::showCursor(Terminal&) { }
void TerminalDelegate::hideCursor(Terminal&) { }
void TerminalDelegate::setTerminalTitle(Terminal&, const std::string&) { }
void TerminalDelegate::setTerminalIconTitle(Terminal&, const std::string&) { }
std::optional<std::vector<std::uint8_t>> TerminalDelegate::windowCommand(Terminal&, const WindowManipulationCommand&)
{
    return std::nullopt;
}
void TerminalDelegate::sizeChanged(Terminal&) { }
void TerminalDelegate::scrolled(Terminal&, std::int64_t) { }
void TerminalDelegate::linefeed(Terminal&) { }
void TerminalDelegate::bufferActivated(Terminal&) { }
void TerminalDelegate::synchronizedOutputChanged(Terminal&, bool) { }
void TerminalDelegate::bell(Terminal&) { }
void TerminalDelegate::selectionChanged(Terminal&) { }
// Answers yes for every terminal, so a host that wants to refuse has to override it.
bool TerminalDelegate::isProcessTrusted(Terminal&) { return true; }
std::optional<TerminalDelegate::CellPixelSize> TerminalDelegate::cellSizeInPixels(Terminal&) { return std::nullopt; }
void TerminalDelegate::mouseModeChanged(Terminal&) { }
void TerminalDelegate::cursorStyleChanged(Terminal&, CursorStyle) { }
void TerminalDelegate::hostCurrentDocumentUpdate(Terminal&) { }
void TerminalDelegate::colorChanged(Terminal&, std::optional<std::int64_t>) { }
// During a dynamic colour command the terminal has already stored this colour, so writing it back
// changes nothing.
void TerminalDelegate::setForegroundColor(Terminal& source, const Color& color) { source.setForegroundColor(color); }
void TerminalDelegate::setBackgroundColor(Terminal& source, const Color& color) { source.setBackgroundColor(color); }
void TerminalDelegate::setCursorColor(Terminal& source, const std::optional<Color>& color) { source.setCursorColor(color); }
TerminalDelegate::DefaultColors TerminalDelegate::getColors(Terminal& source)
{
    // Colour queries are answered from this, so a host that displays other colours overrides it to
    // have those reported.
    return { source.foregroundColor(), source.backgroundColor() };
}
void TerminalDelegate::osc1337Content(Terminal&, std::span<const std::uint8_t>) { }
void TerminalDelegate::clipboardCopy(Terminal&, std::span<const std::uint8_t>) { }
// None means there is no clipboard content to hand over.
std::optional<std::vector<std::uint8_t>> TerminalDelegate::clipboardRead(Terminal&) { return std::nullopt; }
void TerminalDelegate::notify(Terminal&, const std::string&, const std::string&) { }
void TerminalDelegate::progressReport(Terminal&, const ProgressReport&) { }
void TerminalDelegate::createImage(Terminal&, std::span<const std::uint8_t>, ImageSizeRequest, ImageSizeRequest, bool) { }

} // namespace Marrowick
