// Feeds arbitrary kitty graphics command bodies to a terminal whose delegate places pictures as
// stripes, with media reached through a fake that never touches the file system, and checks the
// store's byte total and the buffers' count of lines with images after every command.
#include "Marrowick/Core/ImagePlacementLayout.h"
#include "Marrowick/Core/KittyImageCodec.h"
#include "Marrowick/Core/KittyMediaAccess.h"
#include "Marrowick/Core/Terminal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

using namespace Marrowick;

namespace {

// Unlike assert, this still runs in builds that define NDEBUG.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_kitty_graphics: %s\n", what);
        std::abort();
    }
}

// Files and shared memory hold a few fixed bytes: a 2 × 2 RGBA picture.
class FakeMedia final : public KittyMediaAccess {
public:
    // Looks nothing up: an absolute path comes back unchanged, and an empty or relative one is
    // refused.
    std::optional<std::string> resolvePath(const std::string& path) override
    {
        if (path.empty() || path.front() != '/')
            return std::nullopt;
        return path;
    }
    std::optional<std::vector<std::uint8_t>> readFile(const std::string&, std::int64_t offset, std::int64_t size, bool) override
    {
        return slice(offset, size);
    }
    std::optional<std::vector<std::uint8_t>> readSharedMemory(
        const std::string&, std::optional<std::int64_t> expected, std::int64_t offset, std::int64_t size) override
    {
        // An expected size, when given, takes the place of the requested size.
        return slice(offset, expected ? *expected : size);
    }
    std::vector<std::string> temporaryDirectories() override { return { "/tmp" }; }

private:
    // Cuts a range out of the 16 fixed bytes. Size 0 means up to the end, and a read past the end
    // is shortened: offset 12 with size 10 gives 4 bytes. Offset 16 with size 0 gives an empty
    // vector, while offset 17 gives nothing.
    std::optional<std::vector<std::uint8_t>> slice(std::int64_t offset, std::int64_t size)
    {
        static const std::vector<std::uint8_t> bytes(16, 0x80);
        if (offset < 0 || size < 0 || offset > 16)
            return std::nullopt;
        const auto end = size == 0 ? 16 : std::min<std::int64_t>(16, offset + size);
        return std::vector<std::uint8_t>(bytes.begin() + offset, bytes.begin() + std::max(offset, end));
    }
};

// Stands in for the host view. Both image callbacks end in place(), which turns a pixel size into
// rows of cells and attaches them to the terminal that called.
class Delegate final : public TerminalDelegate {
public:
    void send(Terminal&, std::span<const std::uint8_t>) override { }
    void hostCurrentDirectoryUpdate(Terminal&) override { }
    std::optional<CellPixelSize> cellSizeInPixels(Terminal&) override { return CellPixelSize { 10, 20 }; }
    void createImageFromBitmap(Terminal& terminal, std::vector<std::uint8_t>&, std::int64_t width, std::int64_t height) override
    {
        place(terminal, width, height, terminal.kittyPlacementContext);
    }
    void createImage(Terminal& terminal, std::span<const std::uint8_t> data, ImageSizeRequest, ImageSizeRequest, bool) override
    {
        // Only the size is read from the payload; when none can be found, no picture is placed.
        if (const auto size = kittyPayloadPixelSize(data))
            place(terminal, size->width, size->height, terminal.kittyPlacementContext);
    }

private:
    // The context carries the size requests of the command being handled. Without one, the layout
    // keeps the input's defaults for them.
    static void place(Terminal& terminal, std::int64_t width, std::int64_t height, const std::optional<KittyPlacementContext>& context)
    {
        ImagePlacementLayout::Input input;
        input.naturalWidth = input.imageWidth = static_cast<double>(width);
        input.naturalHeight = input.imageHeight = static_cast<double>(height);
        if (context) {
            input.widthRequest = context->widthRequest;
            input.heightRequest = context->heightRequest;
            input.preserveAspectRatio = context->preserveAspectRatio;
        }
        // Has to agree with cellSizeInPixels. The frame below follows from it and from the options
        // of the entry point: 20 columns of 10 make 200, and 5 rows of 20 make 100.
        input.cellWidth = 10;
        input.cellHeight = 20;
        input.frameWidth = 200;
        input.frameHeight = 100;
        const auto layout = ImagePlacementLayout::compute(input);
        if (!layout)
            return;
        // The cap of 50 rows is ten screens high, so a tall picture still scrolls lines out while
        // the work per command stays bounded. Each row gets an image object of its own.
        terminal.attachImageRows(std::min<std::int64_t>(layout->rows, 50), layout->cols,
            [](std::int64_t) { return std::make_shared<KittyPlacementImage>(10, 20, 0, 800); });
    }
};

// Recounts by a full scan the totals that the terminal keeps, so a command that adds or drops
// images without updating them is caught.
void checkConsistent(Terminal& terminal)
{
    const KittyGraphicsState& state = terminal.kittyGraphicsState;
    std::int64_t total = 0;
    for (const auto& [id, image] : state.imagesById)
        total += image.byteSize;
    check(total == state.totalImageBytes, "the byte total differs from the stored images");
    check(state.totalImageBytes <= terminal.kittyImageCacheLimit(), "the store is over its budget");
    // Both buffers are scanned whichever is shown, since plain text between commands can switch
    // screens.
    for (Buffer* buffer : { &terminal.normalBuffer(), &terminal.altBuffer() }) {
        std::int64_t withImages = 0;
        for (std::int64_t i = 0; i < buffer->lines().count(); ++i) {
            const BufferLine& line = buffer->lines().read(i);
            // A line without images must hold no list at all, which lets the count below test the
            // pointer alone.
            check(!line.images || !line.images->empty(), "an empty image list instead of none");
            withImages += line.images ? 1 : 0;
        }
        check(withImages == buffer->linesWithImagesCount(), "the count of lines with images is off");
    }
    // The delegate reads this context while placing, so one that outlived its command would shape
    // a later picture.
    check(!terminal.kittyPlacementContext, "a placement context left behind");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FakeMedia media;
    // Declared before the terminal, which holds a pointer to it, and so destroyed after it.
    Delegate delegate;
    TerminalOptions options;
    options.cols = 20;
    options.rows = 5;
    options.scrollback = 20;
    // Small enough that a 33 × 33 RGBA picture, 4356 bytes raw, is already over the budget.
    options.kittyImageCacheLimitBytes = 4096;
    Terminal terminal(&delegate, options);
    terminal.kittyMediaAccess = &media;
    // Commands are separated by newlines; a body starting with "!" is fed as plain text first
    // (scrolls, screen switches, erases between commands).
    const std::span<const std::uint8_t> input(data, size);
    std::size_t start = 0;
    // With <= an empty input still runs one empty command, and so does the end of an input that
    // closes with a newline. The loop ends because start moves to end + 1, past the size after the
    // last body.
    while (start <= input.size()) {
        std::size_t end = start;
        while (end < input.size() && input[end] != '\n')
            ++end;
        const auto body = input.subspan(start, end - start);
        if (!body.empty() && body.front() == '!')
            terminal.feed(body.subspan(1));
        else
            terminal.handleKittyGraphicsCommand(body);
        // Checked after each body rather than once at the end, so a failure points at the command
        // that caused it.
        checkConsistent(terminal);
        start = end + 1;
    }
    terminal.detachHost();
    return 0;
}
