// The kitty graphics command front: key parsing, chunking, actions, replies and the image store.
#include "ImageTestSupport.h"

#include "Marrowick/Core/KittyGraphicsControl.h"

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

KittyGraphicsControl parse(std::string_view body)
{
    return KittyGraphicsControl::parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())).control;
}

} // namespace

TEST(KittyGraphicsControl, MalformedValuesKeepTheirDefaults)
{
    struct Case {
        const char* body;
        KittyGraphicsControl expected;
    };
    auto with = [](auto change) {
        KittyGraphicsControl control;
        change(control);
        return control;
    };
    // A bad value leaves its field at the default, and parsing goes on with the next key.
    // 4294967296 is 2^32, one past the largest 32-bit id. A plus sign is accepted alone (+7) but
    // not before a minus (+-1). When a key repeats, the last value wins. Letter keys take the
    // first character, so o=zlib gives 'z'. Beside t=f the m=1 is ignored, so a file command is
    // not held for more chunks.
    const Case cases[] = {
        { "i=0", {} },
        { "i=abc", {} },
        { "i=-3", {} },
        { "i=4294967296", {} },
        { "i=+7", with([](auto& c) { c.imageId = 7; }) },
        { "f=abc", {} },
        { "a=", {} },
        { "z=-2000000000", with([](auto& c) { c.zIndex = -2000000000; }) },
        { "z=+-1", {} },
        { "i=1,i=2", with([](auto& c) { c.imageId = 2; }) },
        { "noequals,s=4", with([](auto& c) { c.width = 4; }) },
        { "s=\xc3\xa9,v=3", with([](auto& c) { c.height = 3; }) },
        { "t=f,m=1", with([](auto& c) { c.transmission = 'f'; }) },
        { "m=1", with([](auto& c) { c.more = 1; }) },
        { "o=zlib,d=A", with([](auto& c) { c.compression = 'z'; c.deleteMode = 'A'; }) },
        { "S=99999999999999999999", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.body), c.expected) << c.body;
}

TEST(KittyGraphicsControl, PayloadFollowsTheFirstSemicolon)
{
    const std::string body = "a=q,i=1;AAAA;BBBB";
    const auto parsed = KittyGraphicsControl::parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    EXPECT_EQ(parsed.control.action, 'q');
    EXPECT_EQ(std::string(parsed.payload.begin(), parsed.payload.end()), "AAAA;BBBB");
}

TEST(KittyGraphicsCommands, RepliesCarryIdsAndTheMessage)
{
    ImageHarness h;
    // Here s and v follow the payload instead of the keys, so the command declares no size and
    // fails. The next command has them among its keys and passes.
    h.feed(kitty("a=q,i=31", smallRgba() + ",s=2,v=2"));
    h.feed(kitty("a=q,i=31,s=2,v=2", smallRgba()));
    h.feed(kitty("a=q,i=5"));
    h.feed(kitty("a=q"));
    h.feed(kitty("a=q,I=9,p=4,s=2,v=2", smallRgba()));
    h.feed(kitty("a=x,I=9"));
    h.feed(kitty("a=t,i=1,I=2", smallRgba()));
    h.feed(kitty("a=p,i=77"));
    // One reply per command, in order. Ids that were not given are left out, down to a bare G.
    // Reading the replies also empties the list, which later tests use to start afresh.
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=31;EINVAL: bad payload", "Gi=31;OK", "Gi=5;EINVAL: bad payload",
                               "G;EINVAL: bad payload", "GI=9,p=4;OK", "GI=9;EINVAL: unsupported action",
                               "Gi=1;EINVAL: i and I are mutually exclusive", "Gi=77;ENOENT: image not found" }));
    EXPECT_TRUE(h.store().imagesById.empty()) << "a query stores nothing";
}

TEST(KittyGraphicsCommands, QuietKeySuppressesEveryReplyAndEightBitControlsFrameThem)
{
    ImageHarness h;
    // The same query without q=1 earns an error in the test above, so silence here shows that q=1
    // hides failures too.
    h.feed(kitty("a=q,q=1"));
    h.feed(kitty("a=t,i=3,q=2,s=2,v=2", smallRgba()));
    EXPECT_TRUE(h.replies().empty());
    EXPECT_TRUE(h.store().imagesById.contains(3));

    h.t().cc.send8bit = true;
    h.feed(kitty("a=t,i=4,s=2,v=2", smallRgba()));
    EXPECT_EQ(h.delegate.sentText(), "\x9fGi=4;OK\x9c");
}

TEST(KittyGraphicsCommands, ChunksJoinUnderTheFirstChunksKeys)
{
    ImageHarness h;
    const std::string png = base64(encodePng(gradientRGBA(3, 2), 3, 2));
    // Rounds a third of the text down to a multiple of 4, so each cut falls between whole base64
    // groups. For 100 characters: 100 / 3 = 33, 33 / 4 = 8, 8 * 4 = 32, giving chunks of 32, 32
    // and 36.
    const std::size_t third = png.size() / 3 / 4 * 4;
    h.feed(kitty("a=T,i=3,f=100,m=1", png.substr(0, third)));
    // In a continuation the id 99, the query action and the later f=24 are ignored. The transfer
    // stays a PNG for image 3 and earns a single reply after m=0.
    h.feed(kitty("m=1,i=99,a=q", png.substr(third, third)));
    h.feed(kitty("m=0,f=24", png.substr(2 * third)));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=3;OK" });
    ASSERT_TRUE(h.store().imagesById.contains(3));
    EXPECT_EQ(h.store().imagesById.at(3).payload.kind, KittyGraphicsPayload::Kind::png);
    EXPECT_EQ(h.cells().size(), 1u);
    EXPECT_FALSE(h.store().pending);

    // A delete between chunks drops what came so far.
    h.feed(kitty("a=t,i=4,s=2,v=2,m=1", smallRgba().substr(0, 8)));
    // No image 77 exists, yet the delete still ends the open transfer. The rest then arrives
    // without an id, and image 4 is not stored.
    h.feed(kitty("a=d,d=i,i=77"));
    h.feed(kitty("m=0", smallRgba().substr(8)));
    EXPECT_FALSE(h.store().imagesById.contains(4));

    // Files are never chunked.
    h.replies();
    h.feed(kitty("a=T,t=f,m=1", base64("/nonexistent/picture.png")));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "G;EINVAL: bad path" });
}

TEST(KittyGraphicsCommands, PendingChunksStopAtTheBase64SizeOfTheCap)
{
    EXPECT_GE(KittyGraphicsState::defaultPendingPayloadLimit, std::size_t { 419430400 } / 3 * 4)
        << "room for the base64 text of a whole 400 MiB image";
    EXPECT_LT(KittyGraphicsState::defaultPendingPayloadLimit, std::size_t { 419430400 } / 3 * 4 + 1024 * 1024);

    ImageHarness h;
    h.store().pendingPayloadLimit = 20; // the same rule, on a scale a test can send
    h.feed(kitty("a=t,i=1,s=2,v=2,m=1", "AAAAAAAA"));
    h.feed(kitty("m=1", "AAAAAAAA"));
    EXPECT_TRUE(h.store().pending);
    // The first two chunks total 16 characters, within 20; this one makes 24. The drop comes at
    // once, without waiting for m=0, and the error carries the id from the first chunk.
    h.feed(kitty("m=1", "AAAAAAAA"));
    EXPECT_FALSE(h.store().pending) << "the transfer is dropped past the limit";
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=1;EINVAL: bad payload" });
    h.feed(kitty("m=0", "AAAA"));
    EXPECT_TRUE(h.store().imagesById.empty());
    EXPECT_EQ(h.replies(), std::vector<std::string> { "G;EINVAL: bad payload" }) << "a command of its own after the drop";

    h.feed(kitty("a=t,i=2,s=2,v=2,m=1", "AAAAAAAA"));
    h.feed(kitty("m=0", std::string(16, 'A')));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=2;EINVAL: bad payload" }) << "the last chunk counts too";
}

TEST(KittyGraphicsCommands, ImageNumbersTakeFreshIdsAndNeverReplaceAnotherImage)
{
    ImageHarness h;
    h.feed(kitty("a=t,i=1,s=2,v=2", smallRgba()));
    // A number without an id takes the next free id: 1 is in use, so this gets 2. The same number
    // sent again gets 3, and number 7 then points at the newer image.
    h.feed(kitty("a=t,I=7,s=2,v=2", smallRgba()));
    h.feed(kitty("a=t,I=7,s=2,v=2", smallRgba()));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=1;OK", "Gi=2,I=7;OK", "Gi=3,I=7;OK" }));
    EXPECT_EQ(h.store().imageNumbers.at(7), 3u);
    EXPECT_TRUE(h.store().imagesById.contains(2)) << "the first image by number stays under its id";

    // The counter stands on an id in use: it is skipped.
    h.store().nextImageId = 1;
    h.feed(kitty("a=t,I=8,s=2,v=2", smallRgba()));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=4,I=8;OK" });
    EXPECT_EQ(h.store().imagesById.size(), 4u);
}

TEST(KittyGraphicsCommands, PutFindsByNumberThenById)
{
    ImageHarness h;
    h.feed(kitty("a=t,I=5,s=2,v=2", smallRgba()));
    h.feed(kitty("a=t,i=9,s=2,v=2", smallRgba()));
    h.replies();
    h.feed(kitty("a=p,I=5,p=2"));
    // No image has number 6, so the lookup falls back to i=9 and the reply leaves the number out.
    // Unlike a store, a put may carry both keys.
    h.feed(kitty("a=p,I=6,i=9"));
    h.feed(kitty("a=p,I=6"));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=1,I=5,p=2;OK", "Gi=9;OK", "GI=6;ENOENT: image not found" }));
    EXPECT_EQ(h.cells().size(), 2u);
}

TEST(KittyGraphicsCommands, BudgetEvictsUnreferencedImagesLeastRecentlyUsedFirst)
{
    TerminalOptions options = TerminalHarness::smallOptions();
    options.kittyImageCacheLimitBytes = 40; // two 2 × 2 images (16 bytes each), not three
    ImageHarness h(options);
    h.feed(kitty("a=t,i=1,s=2,v=2", smallRgba()));
    h.feed(kitty("a=T,i=2,s=2,v=2", smallRgba())); // placed: referenced by its cells
    // A third image makes 48 bytes, over 40. Image 1 is the older of the two that no cell shows,
    // so it goes and 32 bytes remain.
    h.feed(kitty("a=t,i=3,s=2,v=2", smallRgba()));
    EXPECT_FALSE(h.store().imagesById.contains(1));
    EXPECT_TRUE(h.store().imagesById.contains(2));
    EXPECT_TRUE(h.store().imagesById.contains(3));
    EXPECT_EQ(h.store().totalImageBytes, 32);

    // With 2 and 3 both shown, a new image can only stay by evicting a shown one: the second
    // pass takes the least recently used.
    h.feed(kitty("a=p,i=3,p=1"));
    h.feed(kitty("a=p,i=2,p=1"));
    h.replies();
    // The total would again be 48. Image 4 is the only one that no cell shows, so removing it
    // brings the store back to 32 without touching 2 or 3.
    h.feed(kitty("a=t,i=4,s=2,v=2", smallRgba()));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=4;ENOSPC: image too large for the storage quota" })
        << "the new image, unreferenced, went first: that is not a success";
    EXPECT_TRUE(h.store().imagesById.contains(2));
    EXPECT_TRUE(h.store().imagesById.contains(3));
}

TEST(KittyGraphicsCommands, AnImageLargerThanTheWholeBudgetIsRefusedBeforeAnyEviction)
{
    TerminalOptions options = TerminalHarness::smallOptions();
    // Room for one 2 × 2 image of 16 bytes. The 3 × 3 image needs 36, which no eviction could make
    // fit, so evicting first would lose image 1 for nothing.
    options.kittyImageCacheLimitBytes = 20;
    ImageHarness h(options);
    h.feed(kitty("a=t,i=1,s=2,v=2", smallRgba()));
    h.feed(kitty("a=t,i=2,s=3,v=3", base64(gradientRGBA(3, 3))));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=1;OK", "Gi=2;ENOSPC: image too large for the storage quota" }));
    EXPECT_TRUE(h.store().imagesById.contains(1));
    EXPECT_EQ(h.store().totalImageBytes, 16);
}

TEST(KittyGraphicsCommands, RestoringUnderAnIdChangesItsStampAndKeepsTheTotalExact)
{
    ImageHarness h;
    h.feed(kitty("a=t,i=1,s=2,v=2", smallRgba()));
    const std::uint64_t first = h.store().imagesById.at(1).stamp;
    // Three pixels take 12 bytes and replace the 16 stored before, so the total must be 12, not
    // 28.
    h.feed(kitty("a=t,i=1,s=3,v=1", base64(gradientRGBA(3, 1))));
    EXPECT_NE(h.store().imagesById.at(1).stamp, first);
    EXPECT_EQ(h.store().totalImageBytes, 12);
}

TEST(KittyGraphicsCommands, DeleteLettersCheckTheirKeysAndUpperCaseFrees)
{
    ImageHarness h;
    h.feed(kitty("a=t,i=1,s=2,v=2", smallRgba()));
    h.replies();
    // Eight deletes give seven replies: d=n with I=4 has its key and matches nothing, which is not
    // an error. The position delete has x but no y, and the range has one end only. d=N stops at
    // its missing number, so image 1 survives it in spite of the capital.
    h.feed(kitty("a=d,d=x"));
    h.feed(kitty("a=d,d=i"));
    h.feed(kitty("a=d,d=N"));
    h.feed(kitty("a=d,d=p,x=1"));
    h.feed(kitty("a=d,d=r,x=3"));
    h.feed(kitty("a=d,d=y"));
    h.feed(kitty("a=d,d=n,I=4"));
    h.feed(kitty("a=d,d=f"));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "G;EINVAL: missing column", "G;EINVAL: missing image id",
                               "G;EINVAL: missing image number", "G;EINVAL: missing cell position", "G;EINVAL: missing id range",
                               "G;EINVAL: missing row", "G;EINVAL: unsupported delete" }));
    EXPECT_TRUE(h.store().imagesById.contains(1)) << "no lower-case letter frees";
    h.feed(kitty("a=d,d=F"));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "G;EINVAL: unsupported delete" });
    EXPECT_TRUE(h.store().imagesById.empty()) << "an upper-case letter frees even after the error";
}
