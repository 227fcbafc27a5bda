// Kitty placements and their deletion: stripes attached to lines, records, parents, crops,
// cursor movement, scrolling, screen switches and the delete selectors.
#include "ImageTestSupport.h"

#include <set>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

// Transmits a w × h RGBA image under an id, quietly.
void store(ImageHarness& h, std::uint32_t id, int width = 2, int height = 2)
{
    // a=t stores the image without showing it, and q=2 suppresses the answer, so replies read
    // later come from the commands under test.
    h.feed(kitty("a=t,q=2,i=" + std::to_string(id) + ",s=" + std::to_string(width) + ",v=" + std::to_string(height),
        base64(gradientRGBA(width, height))));
}

} // namespace

TEST(KittyPlacements, DisplayingUnderAKeyInUseReplacesThePlacement)
{
    ImageHarness h;
    store(h, 1);
    h.feed(kitty("a=p,i=1,p=5,c=2,r=2"));
    // The first display moved the cursor. Going home puts the second one on the same cells, so a
    // placement that was not replaced would show up as duplicates.
    h.feed("\x1b[H");
    h.feed(kitty("a=p,i=1,p=5,c=2,r=2"));
    // Each entry reads line:image/placement@column, one for each line a placement covers. Two rows
    // therefore give two entries.
    EXPECT_EQ(h.cells(), (std::vector<std::string> { "0:1/5@0", "1:1/5@0" }));
    ASSERT_EQ(h.store().placementsByKey.size(), 1u);
    const KittyPlacementRecord& record = h.store().placementsByKey.at({ 1, 5 });
    EXPECT_EQ(std::tuple(record.col, record.row, record.cols, record.rows), std::tuple(0, 0, 2, 2));
}

TEST(KittyPlacements, ADisplayWithoutPlacementIdHasCellsButNoRecord)
{
    ImageHarness h;
    store(h, 1);
    // Without p the cells carry placement id 0 and nothing is entered in the records. Code that
    // looks only at records will miss such a display, yet the delete by image id below must still
    // find its cells.
    h.feed(kitty("a=p,i=1"));
    EXPECT_EQ(h.cells(), std::vector<std::string> { "0:1/0@0" });
    EXPECT_TRUE(h.store().placementsByKey.empty());
    EXPECT_TRUE(h.t().kittyPlacementPositions(h.t().buffer()).empty());
    h.feed(kitty("a=d,d=i,i=1"));
    EXPECT_TRUE(h.cells().empty());
}

TEST(KittyPlacements, CursorFollowsThePolicy)
{
    struct Case {
        const char* keys;
        Terminal::CursorPosition cursor;
    };
    // 2 × 2 pixels in 10 × 20 pixel cells: one cell. The cursor starts at column 3, row 1.
    const Case cases[] = {
        { "a=p,i=1,C=1", { 3, 1 } },
        { "a=p,i=1", { 4, 2 } },
        { "a=p,i=1,c=4,r=2", { 7, 3 } },
        { "a=p,i=1,c=30,r=1", { 19, 2 } },
    };
    for (const Case& c : cases) {
        ImageHarness h;
        store(h, 1);
        // Escape sequence positions count from 1 with the row first, while CursorPosition counts
        // from 0 with the column first: 2;4 is { 3, 1 }.
        h.feed("\x1b[2;4H");
        h.feed(kitty(c.keys));
        EXPECT_EQ(h.cursor(), c.cursor) << c.keys;
    }
}

TEST(KittyPlacements, VirtualPlacementsAreRecordsWithAutomaticIds)
{
    ImageHarness h;
    store(h, 1);
    h.feed("\x1b[3;5H");
    h.feed(kitty("a=p,U=1,i=1,c=4,r=2"));
    h.feed(kitty("a=p,U=1,i=1,c=-1,r=2"));
    // Imitates a counter that has wrapped. Id 0 means no placement id, so it must be skipped: the
    // next display takes 1, replaces the record made first, and leaves the counter at 2.
    h.store().nextPlacementId = 0;
    h.feed(kitty("a=p,U=1,i=1"));
    EXPECT_TRUE(h.cells().empty());
    ASSERT_TRUE(h.store().placementsByKey.contains({ 1, 1 }));
    EXPECT_TRUE(h.store().placementsByKey.contains({ 1, 2 }));
    EXPECT_TRUE(h.store().placementsByKey.contains({ 1, 1 })) << "from 0 the next automatic id is 1";
    EXPECT_EQ(h.store().nextPlacementId, 2u);
    const KittyPlacementRecord& record = h.store().placementsByKey.at({ 1, 2 });
    EXPECT_TRUE(record.isVirtual);
    // The record notes the cursor cell where the command was given, although nothing is drawn
    // there. The negative column count is stored as 0.
    EXPECT_EQ(std::tuple(record.col, record.row, record.cols, record.rows), std::tuple(4, 2, 0, 2));
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 4, 2 }));

    // Reading the replies also empties them, so the next check sees only the answer to the refused
    // command.
    h.replies();
    h.feed(kitty("a=p,U=1,i=1,P=1,Q=1"));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=1;EINVAL: virtual placement cannot refer to parent" });
}

TEST(KittyPlacements, ChildrenSitAtTheirOffsetFromTheParent)
{
    ImageHarness h;
    store(h, 1);
    store(h, 2);
    h.feed("\x1b[2;3H");
    h.feed(kitty("a=p,i=1,p=1"));
    // Moves away from the parent, to show that a child's place comes from the parent's cell and
    // not from the cursor: (2, 1) plus H=2 and V=1 gives (4, 2).
    h.feed("\x1b[5;1H");
    h.feed(kitty("a=p,i=2,p=7,P=1,Q=1,H=2,V=1"));
    const KittyPlacementRecord& child = h.store().placementsByKey.at({ 2, 7 });
    EXPECT_EQ(std::tuple(child.col, child.row), std::tuple(4, 2));
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 0, 4 })) << "the cursor returns";

    // P without Q is no parent.
    h.feed(kitty("a=p,i=2,p=8,P=1"));
    EXPECT_EQ(h.store().placementsByKey.at({ 2, 8 }).col, 0);

    h.replies();
    // Two separate refusals: placement 2 of image 1 does not exist, and V=10 would put the child
    // on row 1 + 10 = 11, below the screen.
    h.feed(kitty("a=p,i=2,p=9,P=1,Q=2"));
    h.feed(kitty("a=p,i=2,p=9,P=1,Q=1,V=10"));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=2;ENOPARENT: parent placement not found", "Gi=2;EINVAL: placement out of range" }));
}

TEST(KittyPlacements, ParentCyclesAndOtherScreensAreRefused)
{
    ImageHarness h;
    store(h, 1);
    store(h, 2);
    h.feed(kitty("a=p,i=1,p=1"));
    h.feed(kitty("a=p,i=2,p=1,P=1,Q=1"));
    // Close the loop by hand: A → B → A.
    h.store().placementsByKey.at({ 1, 1 }).parentImageId = 2;
    // The new placement is not part of the loop, but its chain of parents runs into it. Following
    // that chain has to end, and the answer is the same as for a missing parent.
    h.store().placementsByKey.at({ 1, 1 }).parentPlacementId = 1;
    h.replies();
    h.feed(kitty("a=p,i=2,p=5,P=1,Q=1"));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=2;ENOPARENT: parent placement not found" });

    // The parent 2/1 still has its record, but on the screen just left, hence a different message
    // from that for a parent that does not exist.
    h.feed("\x1b[?1049h");
    h.feed(kitty("a=p,i=2,p=6,P=2,Q=1"));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=2;ENOPARENT: parent placement not in current buffer" });
}

TEST(KittyPlacements, CropsCutTheSourceRectangle)
{
    ImageHarness h;
    store(h, 1, 10, 10);
    // A width of 0 means up to the image's right edge, so one full row is cut: 10 pixels of 4
    // bytes make 40.
    h.feed(kitty("a=p,i=1,x=0,y=0,w=0,h=1"));
    ASSERT_EQ(h.delegate.bitmapWidths.back(), 10);
    EXPECT_EQ(h.delegate.bitmaps.back().size(), 40u) << "10 × 1";
    // The gradient stores each pixel as its x, its y, 7 and 255, so the bytes show where the cut
    // was made: the first pixel is 3, 4.
    h.feed(kitty("a=p,i=1,x=3,y=4,w=2,h=2"));
    EXPECT_EQ(h.delegate.bitmaps.back(), (std::vector<std::uint8_t> { 3, 4, 7, 255, 4, 4, 7, 255, 3, 5, 7, 255, 4, 5, 7, 255 }));
    h.replies();
    // Columns run from 0 to 9, so a crop starting at 10 has nothing left to show.
    h.feed(kitty("a=p,i=1,x=10"));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=1;EINVAL: bad crop" });

    // The same cut on an image sent as PNG, which has to be decoded before its pixels can be
    // selected.
    h.feed(kitty("a=t,q=2,i=2,f=100", base64(encodePng(gradientRGBA(4, 4), 4, 4))));
    h.feed(kitty("a=p,i=2,x=1,y=1,w=2,h=2"));
    EXPECT_EQ(h.delegate.bitmaps.back(), (std::vector<std::uint8_t> { 1, 1, 7, 255, 2, 1, 7, 255, 1, 2, 7, 255, 2, 2, 7, 255 }));
}

TEST(KittyPlacements, RecordsAndChildrenFollowScrolling)
{
    ImageHarness h;
    store(h, 1);
    store(h, 2);
    h.feed("\x1b[2;3H");
    h.feed(kitty("a=p,i=1,p=1,C=1"));
    h.feed(kitty("a=p,U=1,i=2,p=2,P=1,Q=1,V=1"));
    ASSERT_FALSE(h.replies().empty());
    h.feed(kitty("a=p,U=1,i=2,p=3")); // a virtual child must not name a parent: made without one
    // The protocol refuses a virtual child with a parent, so the link is written into the record
    // directly to reach the scrolling code.
    h.store().placementsByKey.at({ 2, 3 }).parentImageId = 1;
    h.store().placementsByKey.at({ 2, 3 }).parentPlacementId = 1;
    h.store().placementsByKey.at({ 2, 3 }).parentOffsetV = 1;
    // The cursor is on the last row, so each newline scrolls. Lines keep their index because there
    // is scrollback to grow into.
    h.feed("\x1b[5;1H\n\n");
    // Two scrolls: the parent's cells keep their line of the ring, and the virtual child
    // follows its parent in its record.
    EXPECT_EQ(h.store().placementsByKey.at({ 1, 1 }).row, 1);
    // The record was made on row 1. Row 2 shows it was recomputed as the parent's row 1 plus the
    // offset 1.
    EXPECT_EQ(h.store().placementsByKey.at({ 2, 3 }).row, 2);
    EXPECT_EQ(h.t().buffer().yBase(), 2);
}

TEST(KittyPlacements, ChildCellsMoveWithTheirParentAndDropAboveTheRing)
{
    TerminalOptions options = TerminalHarness::smallOptions();
    // Without scrollback a scroll discards the top line, and the remaining lines move down by one
    // index. This is what can push a child out of the ring.
    options.scrollback = 0;
    ImageHarness h(options);
    store(h, 1);
    store(h, 2);
    h.feed("\x1b[3;1H");
    h.feed(kitty("a=p,i=1,p=1"));
    h.feed(kitty("a=p,i=2,p=1,P=1,Q=1,H=3"));
    EXPECT_EQ(h.cells(), (std::vector<std::string> { "2:1/1@0", "2:2/1@3" }));
    // The child's record points elsewhere: the next scroll moves its cells back under the rule.
    h.store().placementsByKey.at({ 2, 1 }).parentOffsetV = -1;
    h.feed("\x1b[5;1H\n");
    EXPECT_EQ(h.cells(), (std::vector<std::string> { "0:2/1@3", "1:1/1@0" }));
    h.feed("\n");
    EXPECT_EQ(h.cells(), std::vector<std::string> { "0:1/1@0" }) << "moved above the oldest line: dropped";
}

TEST(KittyDeletion, SelectorsRemoveCellsAndRecords)
{
    struct Case {
        const char* keys;
        std::vector<std::string> cellsLeft;
    };
    // Image 1 at (0, 0) z=-1, image 2 at (5, 0) z=0 two rows high, image 3 at (10, 2) z=3.
    const Case cases[] = {
        { "a=d", {} },
        { "a=d,d=i,i=2", { "0:1/1@0", "2:3/1@10" } },
        { "a=d,d=i,i=2,p=9", { "0:1/1@0", "0:2/1@5", "1:2/1@5", "2:3/1@10" } },
        { "a=d,d=p,x=6,y=2", { "0:1/1@0", "2:3/1@10" } },
        { "a=d,d=q,x=6,y=2,z=-1", { "0:1/1@0", "0:2/1@5", "1:2/1@5", "2:3/1@10" } },
        { "a=d,d=q,x=1,y=1,z=-1", { "0:2/1@5", "1:2/1@5", "2:3/1@10" } },
        { "a=d,d=x,x=11", { "0:1/1@0", "0:2/1@5", "1:2/1@5" } },
        { "a=d,d=y,y=2", { "0:1/1@0", "2:3/1@10" } },
        { "a=d,d=z,z=3", { "0:1/1@0", "0:2/1@5", "1:2/1@5" } },
        { "a=d,d=r,x=3,y=2", { "0:1/1@0" } },
        { "a=d,d=n,I=4", { "0:1/1@0", "0:2/1@5", "1:2/1@5", "2:3/1@10" } },
    };
    for (const Case& c : cases) {
        ImageHarness h;
        store(h, 1);
        store(h, 2);
        store(h, 3);
        h.feed(kitty("a=p,i=1,p=1,z=-1,C=1"));
        h.feed("\x1b[1;6H");
        h.feed(kitty("a=p,i=2,p=1,c=1,r=2,C=1"));
        h.feed("\x1b[3;11H");
        h.feed(kitty("a=p,i=3,p=1,z=3,C=1"));
        h.replies();
        h.feed(kitty(c.keys));
        EXPECT_EQ(h.cells(), c.cellsLeft) << c.keys;
        std::set<std::uint32_t> imagesLeft;
        // The image id stands between the colon and the slash, and stoul stops at the slash:
        // "2:3/1@10" gives 3.
        for (const std::string& cell : c.cellsLeft)
            imagesLeft.insert(static_cast<std::uint32_t>(std::stoul(cell.substr(cell.find(':') + 1))));
        std::set<std::uint32_t> recordsLeft;
        for (const auto& [key, record] : h.store().placementsByKey)
            recordsLeft.insert(key.imageId);
        // Cells and records are two separate stores, and a delete has to take a placement out of
        // both.
        EXPECT_EQ(recordsLeft, imagesLeft) << c.keys;
        EXPECT_TRUE(h.replies().empty()) << c.keys << ": a successful delete sends nothing";
    }
}

TEST(KittyDeletion, UpperCaseFreesEveryUnreferencedImageIncludingUnplacedOnes)
{
    ImageHarness h;
    // Mode 47 is used here because leaving it keeps the other screen's placements, so that screen
    // can still hold references while the delete runs on the normal one.
    h.feed("\x1b[?47h");
    store(h, 3);
    h.feed(kitty("a=p,i=3")); // cells without a record on the other screen
    store(h, 1);
    h.feed(kitty("a=p,i=1,p=1")); // a record on the other screen, kept when it is left
    h.feed("\x1b[?47l");
    store(h, 2); // never placed
    h.feed(kitty("a=d,d=a"));
    EXPECT_FALSE(h.store().placementsByKey.contains({ 1, 1 })) << "a record of the other screen that meets the screen goes";
    EXPECT_EQ(h.cells(h.t().altBuffer()), std::vector<std::string> { "0:3/0@0" }) << "with its cells, found by its key";
    EXPECT_EQ(h.store().imagesById.size(), 3u) << "lower case frees nothing";
    // Images 1 and 2 are freed because neither cells nor records refer to them any more. The test
    // for use must cover the cells of both screens, or image 3 would lose its data while still
    // displayed.
    h.feed(kitty("a=d,d=A"));
    EXPECT_EQ(h.store().imagesById.size(), 1u);
    EXPECT_TRUE(h.store().imagesById.contains(3)) << "its cells on the other screen still refer to it";
}

TEST(KittyDeletion, EnteringTheAlternateScreenStartsItWithoutPlacements)
{
    ImageHarness h;
    store(h, 1);
    h.feed(kitty("a=p,i=1,p=1"));
    h.feed("\x1b[?1049h");
    store(h, 2);
    // One placement with cells and one that is only a record, since entering the screen again has
    // to clear both kinds.
    h.feed(kitty("a=p,i=2,p=1"));
    h.feed(kitty("a=p,U=1,i=2,p=2"));
    h.feed("\x1b[?47l");
    EXPECT_TRUE(h.store().placementsByKey.contains({ 2, 2 })) << "leaving without clearing keeps them";
    // Clearing happens on entry, not on leaving. Image 2 was used only on this screen and is freed
    // with its placements, while image 1 is held by the normal screen's record.
    h.feed("\x1b[?47h");
    EXPECT_TRUE(h.cells().empty());
    EXPECT_FALSE(h.store().placementsByKey.contains({ 2, 2 }));
    EXPECT_TRUE(h.store().placementsByKey.contains({ 1, 1 }));
    EXPECT_FALSE(h.store().imagesById.contains(2));
    EXPECT_TRUE(h.store().imagesById.contains(1));
}

TEST(KittyDeletion, EraseInDisplayClearsEveryImageAndTheTotal)
{
    ImageHarness h;
    store(h, 1);
    h.feed(kitty("a=p,i=1,p=1"));
    h.feed("\x1b[2J");
    EXPECT_TRUE(h.cells().empty());
    EXPECT_TRUE(h.store().imagesById.empty());
    EXPECT_TRUE(h.store().placementsByKey.empty());
    // The byte total and the count of lines with images are kept apart from the data they
    // describe, so they are checked on their own: a missed decrement would otherwise stay
    // unnoticed.
    EXPECT_EQ(h.store().totalImageBytes, 0);
    EXPECT_EQ(h.t().buffer().linesWithImagesCount(), 0);
}

TEST(LineImages, SixelStripesGoDownTheScreenAndScrollIt)
{
    ImageHarness h;
    h.feed("\x1b[5;3H");
    // 20 × 50 pixels: three rows of 20-pixel cells, starting on the last row.
    h.feed("\x1bPq#1;2;100;0;0#1!20~-!20~-!20~-!20~-!20~-!20~-!20~-!20~-!20N\x1b\\");
    EXPECT_EQ(h.cells(), (std::vector<std::string> { "4:other@2", "5:other@2", "6:other@2" }));
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 2, 4 }));
    EXPECT_EQ(h.t().buffer().yBase(), 3);
    EXPECT_EQ(h.t().buffer().linesWithImagesCount(), 3);
}

TEST(LineImages, TheirBytesStayWithinTheBudgetOldestFirst)
{
    TerminalOptions options = TerminalHarness::smallOptions();
    options.kittyImageCacheLimitBytes = 3 * 20 * 20 * 4; // three 20 × 20 stripes
    ImageHarness h(options);
    for (int i = 0; i < 4; ++i)
        h.feed("\x1bPq#1;2;100;0;0#1!20~-!20~-!20~-!20B\x1b\\"); // 20 × 20: one stripe
    EXPECT_EQ(h.cells(), (std::vector<std::string> { "1:other@0", "2:other@0", "3:other@0" }));
}
