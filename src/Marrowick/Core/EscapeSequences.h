#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Marrowick {

// The byte sequences the terminal view sends to the program for special keys. Cursor keys,
// Home and End come in an application form (ESC O …) and a normal form (ESC [ …).
namespace EscapeSequences {

using Bytes = std::vector<std::uint8_t>;

inline const Bytes lineFeed { 0x0A };
inline const Bytes carriageReturn { 0x0D };
inline const Bytes escape { 0x1B };
inline const Bytes deleteBackward { 0x7F }; // the DEL byte
inline const Bytes deleteKey { 0x1B, '[', '3', '~' };
inline const Bytes cursorUpApplication { 0x1B, 'O', 'A' };
inline const Bytes cursorUpNormal { 0x1B, '[', 'A' };
inline const Bytes cursorDownApplication { 0x1B, 'O', 'B' };
inline const Bytes cursorDownNormal { 0x1B, '[', 'B' };
inline const Bytes cursorLeftApplication { 0x1B, 'O', 'D' };
inline const Bytes cursorLeftNormal { 0x1B, '[', 'D' };
inline const Bytes cursorRightApplication { 0x1B, 'O', 'C' };
inline const Bytes cursorRightNormal { 0x1B, '[', 'C' };
inline const Bytes homeApplication { 0x1B, 'O', 'H' };
inline const Bytes homeNormal { 0x1B, '[', 'H' };
inline const Bytes endApplication { 0x1B, 'O', 'F' };
inline const Bytes endNormal { 0x1B, '[', 'F' };
inline const Bytes tab { 0x09 };
inline const Bytes backTab { 0x1B, '[', 'Z' };
inline const Bytes pageUp { 0x1B, '[', '5', '~' };
inline const Bytes pageDown { 0x1B, '[', '6', '~' };
inline const Bytes insert { 0x1B, '[', '2', '~' };
inline const Bytes wordBackward { 0x1B, 'b' };
inline const Bytes wordForward { 0x1B, 'f' };
inline const Bytes controlLeft { 0x1B, '[', '1', ';', '5', 'D' };
inline const Bytes controlRight { 0x1B, '[', '1', ';', '5', 'C' };
// F1 to F12.
inline const std::array<Bytes, 12> functionKeys {
    Bytes { 0x1B, 'O', 'P' },
    Bytes { 0x1B, 'O', 'Q' },
    Bytes { 0x1B, 'O', 'R' },
    Bytes { 0x1B, 'O', 'S' },
    Bytes { 0x1B, '[', '1', '5', '~' },
    Bytes { 0x1B, '[', '1', '7', '~' },
    Bytes { 0x1B, '[', '1', '8', '~' },
    Bytes { 0x1B, '[', '1', '9', '~' },
    Bytes { 0x1B, '[', '2', '0', '~' },
    Bytes { 0x1B, '[', '2', '1', '~' },
    Bytes { 0x1B, '[', '2', '3', '~' },
    Bytes { 0x1B, '[', '2', '4', '~' },
};
// A host may replace these two (main thread only).
inline Bytes bracketedPasteStart { 0x1B, '[', '2', '0', '0', '~' };
inline Bytes bracketedPasteEnd { 0x1B, '[', '2', '0', '1', '~' };

} // namespace EscapeSequences

} // namespace Marrowick
