// Decodes arbitrary sixel data and checks the image handed over: its size within the limits and
// its pixel count matching it.
#include "Marrowick/Core/SixelDcsHandler.h"
#include "Marrowick/Core/Terminal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

using namespace Marrowick;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_sixel: %s\n", what);
        std::abort();
    }
}

class Delegate final : public TerminalDelegate {
public:
    void send(Terminal&, std::span<const std::uint8_t>) override { }
    void hostCurrentDirectoryUpdate(Terminal&) override { }
    void createImageFromBitmap(Terminal&, std::vector<std::uint8_t>& bytes, std::int64_t width, std::int64_t height) override
    {
        check(width >= 0 && height >= 0 && width <= SixelDcsHandler::maxPixels && height <= SixelDcsHandler::maxPixels,
            "an image beyond the limits");
        check(static_cast<std::int64_t>(bytes.size()) == width * height * 4, "pixels that do not match the size");
        ++images;
    }
    int images = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Delegate delegate;
    Terminal terminal(&delegate);
    SixelDcsHandler handler(terminal);
    handler.hook({}, {}, 'q');
    // Two slices, so data split across puts is covered.
    const std::span<const std::uint8_t> input(data, size);
    handler.put(input.first(size / 2));
    handler.put(input.subspan(size / 2));
    handler.unhook();
    check(delegate.images == 1, "not exactly one image handed over");
    terminal.detachHost();
    return 0;
}
