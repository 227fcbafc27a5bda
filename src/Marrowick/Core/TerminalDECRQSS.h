#pragma once

#include "Marrowick/Core/DcsHandler.h"
#include "Marrowick/Core/Terminal.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Marrowick {

// One status-string request (DCS $ q … ST): collects the request and answers it when the
// string ends. A cancelled string never reaches `unhook`, so it is never answered.
class Terminal::DECRQSS final : public DcsHandler {
public:
    // Every request the terminal knows is at most two bytes; a longer one is kept only up to
    // this length (program output must not grow it without end) and answered as unknown.
    static constexpr std::size_t maxDataBytes = 64;

    explicit DECRQSS(Terminal& terminal) : terminal_(terminal) { }

    void hook(std::span<const std::uint8_t> collect, std::span<const std::int64_t> parameters, std::uint8_t flag) override;
    void put(std::span<const std::uint8_t> bytes) override;
    void unhook() override { reply(); }

    // Sends DCS 1 $ r <answer> ST for a known request, DCS 0 $ r ST otherwise.
    void reply();

    // The request collected so far.
    std::span<const std::uint8_t> data() const { return data_; }

private:
    std::vector<std::uint8_t> data_;
    bool overflowed_ = false;
    // The terminal owns the parser that owns this handler, so it outlives it.
    Terminal& terminal_;
};

} // namespace Marrowick
