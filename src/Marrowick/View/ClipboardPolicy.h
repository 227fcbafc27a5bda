#pragma once

#include "Marrowick/Core/MainLoopScheduler.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Marrowick {

class TerminalView;

// What may pass between a terminal view and the desktop's clipboards: copying the selection,
// pasting text as text only, the primary selection of X11 and Wayland, and a program's own
// clipboard requests (OSC 52), which are limited in size and, for reads, off unless allowed.
class ClipboardPolicy {
public:
    // Largest clipboard text a program may set (OSC 52), in bytes.
    static constexpr std::size_t clipboardWriteLimit = 1024 * 1024;

    explicit ClipboardPolicy(TerminalView& view);

    // Pasted text as it may reach the program: escape and every other C0 and C1 control except
    // tab, line feed and carriage return are removed, so that pasted text can neither end a
    // bracketed paste early nor carry commands of its own; a CR LF pair becomes one LF.
    static QString sanitizedPasteText(const QString& text);

    // The selection's text (ends ordered, whether or not it is active) onto the clipboard.
    void copy();
    // The clipboard's text into the terminal as a paste.
    void paste();
    // The primary selection's text into the terminal as a paste; nothing where the platform has
    // no primary selection.
    void pastePrimarySelection();
    // Puts the active selection's text on the primary selection, where the platform has one.
    void copySelectionToPrimary();
    // Coalesces primary-selection updates while a selection is being dragged.
    void scheduleSelectionToPrimary();

    // A program's clipboard write, accepted up to `clipboardWriteLimit` bytes.
    bool acceptsWrite(std::span<const std::uint8_t> content) const;
    // A program may read the clipboard only while this is on; off by default.
    bool allowClipboardRead = false;

private:
    void pasteText(const QString& text);

    TerminalView& view_;
    std::unique_ptr<MainLoopScheduler::Task> primarySelectionTask_;
};

} // namespace Marrowick
