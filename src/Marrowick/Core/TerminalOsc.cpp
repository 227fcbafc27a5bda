// Operating system commands: titles, directory and document, clipboard, notifications,
// progress, prompt marks and inline images.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::setTitle(std::string title)
{
    terminalTitle = std::move(title);
    if (tdel_ != nullptr)
        tdel_->setTerminalTitle(*this, terminalTitle);
}

void Terminal::setIconTitle(std::string title)
{
    iconTitle = std::move(title);
    if (tdel_ != nullptr)
        tdel_->setTerminalIconTitle(*this, iconTitle);
}

void Terminal::oscSetCurrentDocument(std::span<const std::uint8_t>) { }
void Terminal::oscSetCurrentDirectory(std::span<const std::uint8_t>) { }
std::optional<Terminal::ProgressReport> Terminal::parseProgressReport(std::span<const std::uint8_t>) { return std::nullopt; }
void Terminal::oscNotification(std::span<const std::uint8_t>) { }
void Terminal::oscClipboard(std::span<const std::uint8_t>) { }
void Terminal::oscPromptMark(std::span<const std::uint8_t>) { }
void Terminal::oscNotify(std::span<const std::uint8_t>) { }
void Terminal::oscInlineImage(std::span<const std::uint8_t>) { }

} // namespace Marrowick
