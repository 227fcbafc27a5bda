#include "Marrowick/View/BoxArms.h"

#include <array>
#include <string_view>

namespace Marrowick {

namespace {

// One entry per code point from U+2500, arms in the order up, right, down, left:
// '.' none, 'l' light (also the SINGLE of the mixed characters), 'h' heavy, 'd' double.
// "****" marks the characters drawn by their own rules (dashes, arcs, diagonals).
constexpr std::array<std::string_view, 128> armCodes = {
    ".l.l", ".h.h", "l.l.", "h.h.", "****", "****", "****", "****", // U+2500
    "****", "****", "****", "****", ".ll.", ".hl.", ".lh.", ".hh.", // U+2508
    "..ll", "..lh", "..hl", "..hh", "ll..", "lh..", "hl..", "hh..", // U+2510
    "l..l", "l..h", "h..l", "h..h", "lll.", "lhl.", "hll.", "llh.", // U+2518
    "hlh.", "hhl.", "lhh.", "hhh.", "l.ll", "l.lh", "h.ll", "l.hl", // U+2520
    "h.hl", "h.lh", "l.hh", "h.hh", ".lll", ".llh", ".hll", ".hlh", // U+2528
    ".lhl", ".lhh", ".hhl", ".hhh", "ll.l", "ll.h", "lh.l", "lh.h", // U+2530
    "hl.l", "hl.h", "hh.l", "hh.h", "llll", "lllh", "lhll", "lhlh", // U+2538
    "hlll", "llhl", "hlhl", "hllh", "hhll", "llhh", "lhhl", "hhlh", // U+2540
    "lhhh", "hlhh", "hhhl", "hhhh", "****", "****", "****", "****", // U+2548
    ".d.d", "d.d.", ".dl.", ".ld.", ".dd.", "..ld", "..dl", "..dd", // U+2550
    "ld..", "dl..", "dd..", "l..d", "d..l", "d..d", "ldl.", "dld.", // U+2558
    "ddd.", "l.ld", "d.dl", "d.dd", ".dld", ".ldl", ".ddd", "ld.d", // U+2560
    "dl.l", "dd.d", "ldld", "dldl", "dddd", "****", "****", "****", // U+2568
    "****", "****", "****", "****", "...l", "l...", ".l..", "..l.", // U+2570
    "...h", "h...", ".h..", "..h.", ".h.l", "l.h.", ".l.h", "h.l.", // U+2578
};

constexpr BoxLineStyle styleFromCode(char code)
{
    switch (code) {
    case 'l':
        return BoxLineStyle::light;
    case 'h':
        return BoxLineStyle::heavy;
    case 'd':
        return BoxLineStyle::double_;
    default:
        return BoxLineStyle::none;
    }
}

} // namespace

std::optional<BoxArms> boxArmsForCodePoint(uint32_t codePoint)
{
    if (codePoint < 0x2500 || codePoint > 0x257F)
        return std::nullopt;
    const std::string_view code = armCodes[codePoint - 0x2500];
    if (code == "****")
        return std::nullopt;
    return BoxArms(styleFromCode(code[0]), styleFromCode(code[1]), styleFromCode(code[2]), styleFromCode(code[3]));
}

} // namespace Marrowick
