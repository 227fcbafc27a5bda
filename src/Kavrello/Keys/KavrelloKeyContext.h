#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace Kavrello {

// The focus region a key press happens in: the right panel's four tabs, the left workspace
// panel, the palette, a terminal pane, the editor, or no known region.
enum class KavrelloKeyContext : std::uint8_t {
    terminal,
    editor,
    explorer,
    search,
    sourceControl,
    worktrees,
    workspaceTabs,
    commandPalette,
    none,
};

inline constexpr std::array<KavrelloKeyContext, 9> allKeyContexts { KavrelloKeyContext::terminal,
    KavrelloKeyContext::editor, KavrelloKeyContext::explorer, KavrelloKeyContext::search,
    KavrelloKeyContext::sourceControl, KavrelloKeyContext::worktrees, KavrelloKeyContext::workspaceTabs,
    KavrelloKeyContext::commandPalette, KavrelloKeyContext::none };

QString caseName(KavrelloKeyContext context);

// A set of contexts.
class KavrelloKeyContexts {
public:
    constexpr KavrelloKeyContexts() = default;
    constexpr KavrelloKeyContexts(std::initializer_list<KavrelloKeyContext> contexts)
    {
        for (KavrelloKeyContext context : contexts)
            bits_ |= bit(context);
    }

    static constexpr KavrelloKeyContexts all()
    {
        KavrelloKeyContexts every;
        every.bits_ = (1u << allKeyContexts.size()) - 1;
        return every;
    }

    constexpr bool contains(KavrelloKeyContext context) const { return (bits_ & bit(context)) != 0; }
    constexpr bool isEmpty() const { return bits_ == 0; }

    constexpr bool operator==(const KavrelloKeyContexts&) const = default;

private:
    static constexpr std::uint16_t bit(KavrelloKeyContext context) { return std::uint16_t(1u << std::uint8_t(context)); }

    std::uint16_t bits_ = 0;
};

} // namespace Kavrello
