#pragma once

#include "Marrowick/Core/LinkMatch.h"

#include <QUrl>

#include <optional>

namespace Marrowick {
class Buffer;
class Terminal;
} // namespace Marrowick

namespace Terminal {

// Links a pane finds beside the engine's URL and path pattern, which wants a "/" and runs across
// single spaces: while Ctrl is held, a word that names a file in the pane's folder ("main.c",
// "bad.c:1:24:"); and where a match of the pattern runs across spaces and names nothing as a
// whole, the one word under the pointer.
struct TerminalWordLinks {
    TerminalWordLinks() = delete;

    // The link to show and open at a position of `buffer` (clamped into it), given what the
    // engine found there.
    static std::optional<Marrowick::LinkMatch> refine(const Marrowick::Terminal& terminal, const Marrowick::Buffer& buffer,
        Marrowick::Position at, std::optional<Marrowick::LinkMatch> engineLink, bool modifierHeld, const QUrl& folder);

    // The space-separated word at a position, without the quotes and brackets around it or the
    // punctuation after it (a location's ":line:column" stays); none on a blank or on what was
    // trimmed. Words run on over wrapped rows.
    static std::optional<Marrowick::LinkMatch> wordAt(const Marrowick::Terminal& terminal, const Marrowick::Buffer& buffer,
        Marrowick::Position at);
};

} // namespace Terminal
