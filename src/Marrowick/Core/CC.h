#pragma once

#include <string_view>

namespace Marrowick {

// The introducers a terminal puts in its replies: 7-bit (ESC [ …) or single 8-bit bytes.
struct CC {
    bool send8bit = false;

    std::string_view csi() const { return send8bit ? std::string_view("\x9b", 1) : std::string_view("\x1b[", 2); }
    std::string_view osc() const { return send8bit ? std::string_view("\x9d", 1) : std::string_view("\x1b]", 2); }
    std::string_view dcs() const { return send8bit ? std::string_view("\x90", 1) : std::string_view("\x1bP", 2); }
    std::string_view st() const { return send8bit ? std::string_view("\x9c", 1) : std::string_view("\x1b\\", 2); }

    friend bool operator==(const CC&, const CC&) = default;
};

} // namespace Marrowick
