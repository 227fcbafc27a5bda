// Real programs' image output fed through a terminal: chafa and timg speak the kitty graphics
// protocol (chunked raw pixels and a whole PNG).
#include "ImageTestSupport.h"


#include <filesystem>
#include <fstream>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

// Feeds the output of real image programs through a terminal and checks where the pictures land.
// Setup writes a 40 × 30 PNG into a fresh temporary folder, which is removed after the test. A
// test runs its program on that PNG, feeds the captured bytes to an 80 × 24 harness, and compares
// the stripes and cursor with numbers read out of those same bytes. A program that isn't installed
// skips its test.
class ImageTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array, not a pointer to
        // a literal.
        char pattern[] = "/tmp/tolva-tools-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        picture = folder + "/picture.png";
        const auto png = encodePng(gradientRGBA(40, 30), 40, 30);
        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before a tool opens it.
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // With the harness's usual 5 rows, a 4-row picture starting on row 2 would run past the
    // bottom; 24 rows leave room, so buffer line numbers match screen rows.
    static TerminalOptions wide()
    {
        TerminalOptions options;
        options.cols = 80;
        options.rows = 24;
        return options;
    }

    // The kitty stripes of the screen: line and column of each, in order.
    static std::vector<std::pair<std::int64_t, std::int64_t>> kittyStripes(const Buffer& buffer)
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> found;
        for (std::int64_t i = 0; i < buffer.lines().count(); ++i) {
            const BufferLine& line = buffer.lines().read(i);
            if (!line.images)
                continue;
            for (const auto& image : *line.images) {
                if (image->placementImage() && image->placementImage()->kittyIsKitty)
                    found.emplace_back(i, image->col());
            }
        }
        return found;
    }

    std::string folder;
    std::string picture;
};

} // namespace

TEST_F(ImageTools, ChafaSendsChunkedPixelsPlacedInTheCellsItAsks)
{
    if (!haveTool("chafa"))
        GTEST_SKIP() << "chafa is not installed";
    const auto output = commandOutput("chafa -f kitty --size 8x4 " + picture);
    ASSERT_TRUE(output);
    ImageHarness h(wide());
    h.feed("\x1b[3;5H");
    h.feed(*output);
    EXPECT_TRUE(h.replies().empty()) << "no id: nothing to answer";
    EXPECT_TRUE(h.store().imagesById.empty());
    const auto placed = kittyStripes(h.t().buffer());
    ASSERT_FALSE(placed.empty());
    // Only the first chunk's command is searched for the size keys. stoll stops at the first
    // non-digit, so ",r=4,c=8" gives 4 rows.
    const std::string first = output->substr(0, output->find("\x1b\\"));
    const auto rowsKey = first.find(",r=");
    ASSERT_NE(rowsKey, std::string::npos) << first;
    const std::int64_t rows = std::stoll(first.substr(rowsKey + 3));
    const auto colsKey = first.find(",c=");
    const std::int64_t cols = std::stoll(first.substr(colsKey + 3));
    EXPECT_EQ(static_cast<std::int64_t>(placed.size()), rows);
    for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(placed[i], (std::pair<std::int64_t, std::int64_t>(2 + static_cast<std::int64_t>(i), 4)));
    // chafa ends its picture by moving on itself; the placement left the cursor right of it.
    EXPECT_GE(h.cursor().y, 2 + rows - 1);
    EXPECT_TRUE(h.cursor().x == 4 + cols || h.cursor().x == 0) << h.cursor().x;
}

TEST_F(ImageTools, TimgSendsAPngPlacedAtItsOwnSize)
{
    if (!haveTool("timg"))
        GTEST_SKIP() << "timg is not installed";
    const auto output = commandOutput("timg -pk -g 8x4 " + picture);
    ASSERT_TRUE(output);
    // f=100 marks PNG data, which the decoding below relies on.
    ASSERT_NE(output->find("f=100"), std::string::npos);
    ImageHarness h(wide());
    h.feed(*output);
    EXPECT_TRUE(h.replies().empty());
    ASSERT_EQ(h.delegate.count("createImage"), 1u);
    // The PNG timg made: its height decides the rows, 20 pixels each.
    const std::string command = output->substr(output->find("\x1b_G"));
    const std::string payload = command.substr(command.find(';') + 1, command.find("\x1b\\") - command.find(';') - 1);
    const auto png = kittyDecodeBase64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    ASSERT_TRUE(png);
    const auto size = kittyPayloadPixelSize(*png);
    ASSERT_TRUE(size);
    const auto placed = kittyStripes(h.t().buffer());
    // Adding 19 rounds a partly filled row up: 40 pixels need 2 rows, 41 need 3.
    EXPECT_EQ(static_cast<std::int64_t>(placed.size()), (size->height + 19) / 20);
    EXPECT_EQ(placed.front(), (std::pair<std::int64_t, std::int64_t>(0, 0)));
    EXPECT_EQ(h.cursor().y, static_cast<std::int64_t>(placed.size()) + 1) << "below the picture, then timg's line feed";
}
