// Kitty transmission media and payload decoding: base64, zlib, raw pixels, PNG, files,
// temporary files and shared memory, with real files in a temporary folder.
#include "ImageTestSupport.h"

#include "Marrowick/Core/KittyMediaAccess.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

KittyGraphicsControl control(std::int64_t format, std::int64_t width, std::int64_t height)
{
    KittyGraphicsControl c;
    c.format = format;
    c.width = width;
    c.height = height;
    return c;
}

// A folder of its own under /tmp whose name marks it for temporary transmissions.
class MediaFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name holds tty-graphics-protocol, the marker that temporary transmissions need in
        // their path. It is a writable array because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tolva-tty-graphics-protocol-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Removes symbolic links themselves and not their targets, which matters for the links into
    // /proc and /dev made below.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = folder + "/" + name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the terminal is asked to read it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::string folder;
    ImageHarness h;
};

} // namespace

TEST(KittyImageCodec, Base64SkipsOtherBytesAndNeedsNoPadding)
{
    // Without the line breaks and the space, 15 characters remain: three groups of 4 give 9 bytes
    // and the last 3 characters give 2 more, 11 in all.
    const std::string text = "aGVs\nbG8g\r\nd29y bGQ";
    const auto decoded = kittyDecodeBase64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "hello world");
    // Padding closes a piece, not the input: aGVsbA== is "hell" and bw== is "o". Merely skipping
    // the = signs would regroup the rest as eight characters and give six bytes.
    const std::string pieces = "aGVsbA==bw==";
    const auto joined = kittyDecodeBase64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(pieces.data()), pieces.size()));
    ASSERT_TRUE(joined) << "pieces padded one by one, as chunked senders make them";
    EXPECT_EQ(std::string(joined->begin(), joined->end()), "hello");
    // After aGVs one character is left over. It holds 6 bits, too few for a byte, so the whole
    // input is refused.
    const std::string single = "aGVsb";
    EXPECT_FALSE(kittyDecodeBase64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(single.data()), single.size())));
}

TEST(KittyImageCodec, RawPixelsNeedTheirExactSizeWithinBounds)
{
    struct Case {
        KittyGraphicsControl control;
        std::size_t bytes;
        bool accepted;
    };
    // Format 32 takes 4 bytes a pixel and 24 takes 3, so 2 × 2 needs 16 or 12 bytes. The row 10001
    // wide has its exact 30003 bytes and fails on the width alone. A height of 0 would match an
    // empty buffer, so the size check by itself would let it through.
    const Case cases[] = {
        { control(32, 2, 2), 16, true },
        { control(32, 2, 2), 15, false },
        { control(32, 2, 2), 17, false },
        { control(24, 2, 2), 12, true },
        { control(24, 10001, 1), 30003, false },
        { control(32, 1, 0), 0, false },
        { control(99, 2, 2), 16, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kittyDecodeImageData(c.control, std::vector<std::uint8_t>(c.bytes, 9)).has_value(), c.accepted)
            << c.control.format << " " << c.control.width << "x" << c.control.height << " " << c.bytes;
    }
}

TEST(KittyImageCodec, RgbGainsOpaqueAlphaAndRgbaIsPremultipliedOnce)
{
    const auto rgb = kittyDecodeImageData(control(24, 1, 2), { 10, 20, 30, 40, 50, 60 });
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->bytes, (std::vector<std::uint8_t> { 10, 20, 30, 255, 40, 50, 60, 255 }));

    // Straight alpha as the protocol sends it: half-transparent white becomes (128, 128, 128, 128).
    const auto rgba = kittyDecodeImageData(control(32, 2, 1), { 255, 255, 255, 128, 200, 100, 0, 0 });
    ASSERT_TRUE(rgba);
    // Each colour is scaled by alpha / 255, so 255 × 128 / 255 gives 128, and a second pass would
    // take it down to 64. The pixel with alpha 0 loses its colour entirely.
    EXPECT_EQ(rgba->bytes, (std::vector<std::uint8_t> { 128, 128, 128, 128, 0, 0, 0, 0 }));
}

TEST(KittyImageCodec, PngIsCheckedByItsHeaderAndDecodedPremultiplied)
{
    auto pixels = gradientRGBA(3, 2, 128);
    const auto png = encodePng(pixels, 3, 2);
    EXPECT_EQ(kittyPayloadPixelSize(png), (KittyPixelSize { 3, 2 }));
    const auto decoded = kittyPayloadRGBA(png);
    ASSERT_TRUE(decoded);
    // Done after the encoding, since a PNG holds straight alpha; the decoder is then expected to
    // reach the same premultiplied bytes.
    kittyPremultiply(pixels);
    EXPECT_EQ(decoded->bytes, pixels);

    auto cut = encodePng(gradientRGBA(4, 4), 4, 4);
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 of the chunk
    // before it. The header at the front is untouched.
    cut.resize(cut.size() - 20);
    EXPECT_TRUE(kittyIsValidImageFile(cut)) << "the header alone decides validity";
    EXPECT_FALSE(kittyPayloadRGBA(cut)) << "but a cut file does not decode";
    EXPECT_FALSE(kittyIsValidImageFile(encodePng(gradientRGBA(10001, 1), 10001, 1)));
    EXPECT_FALSE(kittyIsValidImageFile(std::vector<std::uint8_t>(100, 0x89)));
}

TEST(KittyImageCodec, ZlibIsInflatedWholeOrNotAtAll)
{
    const std::vector<std::uint8_t> data(200000, 'x');
    auto packed = zlibCompress(data);
    EXPECT_EQ(kittyDecompress(packed, 'z'), data);
    EXPECT_FALSE(kittyDecompress(packed, 'y'));
    // No method means the bytes pass through unchanged, while an unknown method such as 'y' gives
    // no result.
    EXPECT_EQ(kittyDecompress(packed, std::nullopt), packed);
    // A zlib stream ends in a 4-byte checksum, so losing 6 bytes also cuts 2 from the compressed
    // data. What was inflated up to there is not returned.
    packed.resize(packed.size() - 6);
    EXPECT_FALSE(kittyDecompress(packed, 'z')) << "a stream cut before its end";
    EXPECT_FALSE(kittyDecompress({ 1, 2, 3, 4 }, 'z'));
}

TEST(KittyMedia, DirectTransmissionsDecodeEveryFormat)
{
    ImageHarness h;
    const auto png = encodePng(gradientRGBA(3, 3), 3, 3);
    // The layers come off in reverse: base64 first, then zlib. The PNG is stored as sent and not
    // as pixels, as the last check shows.
    h.feed(kitty("a=t,i=1,f=100,o=z", base64(zlibCompress(png))));
    h.feed(kitty("a=t,i=2,f=24,s=1,v=1", base64(std::vector<std::uint8_t> { 1, 2, 3 })));
    h.feed(kitty("a=t,i=3,f=100,o=q", base64(png)));
    h.feed(kitty("a=t,i=4,t=x", base64(png)));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=1;OK", "Gi=2;OK", "Gi=3;EINVAL: bad payload", "Gi=4;ENOTSUP: unsupported transmission" }));
    EXPECT_EQ(h.store().imagesById.at(1).payload, KittyGraphicsPayload::png(png));
}

TEST_F(MediaFolder, FilesAreReadFromTheirOffsetAndKept)
{
    std::vector<std::uint8_t> bytes(10, 0xEE);
    const auto pixels = gradientRGBA(2, 2);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    const std::string path = write("picture.rgba", bytes);
    h.feed(kitty("a=t,i=1,t=f,O=10,s=2,v=2", base64(path)));
    // The file has 10 bytes of filler and 16 of pixels, so O=10 alone reads exactly the image.
    // S=15 caps the read one byte short of 2 × 2 × 4 = 16.
    h.feed(kitty("a=t,i=2,t=f,O=10,S=15,s=2,v=2", base64(path)));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=1;OK", "Gi=2;EINVAL: bad payload" }));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(MediaFolder, PathsUnderSystemFoldersAreRefusedAlsoThroughLinks)
{
    // The links sit in an ordinary folder, so a check of the given path alone would pass them; the
    // resolved target has to be judged. Reading /dev/zero would never reach an end.
    std::filesystem::create_symlink("/proc/self/environ", folder + "/environ");
    std::filesystem::create_symlink("/dev/zero", folder + "/zero");
    struct Case {
        std::string path;
        const char* reply;
    };
    const Case cases[] = {
        { folder + "/environ", "Gi=1;EINVAL: bad path" },
        { folder + "/zero", "Gi=1;EINVAL: bad path" },
        { "/sys/kernel/mm/transparent_hugepage/enabled", "Gi=1;EINVAL: bad path" },
        { folder + "/missing", "Gi=1;EINVAL: bad path" },
        { std::string("/tmp") + std::string(1, '\0') + "x", "Gi=1;EINVAL: bad path" },
        { "/tmp/ÿþ", "Gi=1;EINVAL: bad path" },
    };
    for (const Case& c : cases) {
        h.feed(kitty("a=t,i=1,t=f,s=1,v=1", base64(c.path)));
        EXPECT_EQ(h.replies(), std::vector<std::string> { c.reply }) << c.path;
    }
}

TEST_F(MediaFolder, AFifoNeverBlocksTheTerminal)
{
    const std::string path = folder + "/pipe";
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so an ordinary
    // open would hang the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    h.feed(kitty("a=t,i=1,t=f,f=100", base64(path)));
    h.feed(kitty("a=t,i=2,t=t,f=100", base64(path)));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=1;EINVAL: bad payload", "Gi=2;EINVAL: bad payload" }));
    EXPECT_TRUE(std::filesystem::exists(path)) << "a descriptor that is not a regular file is never deleted";
}

TEST_F(MediaFolder, TemporaryFilesAreDeletedAfterAReadOnlyInAllowedPlaces)
{
    const auto png = encodePng(gradientRGBA(2, 2), 2, 2);
    const std::string good = write("good.png", png);
    const std::string broken = write("broken.png", { 1, 2, 3 });
    h.feed(kitty("a=t,i=1,t=t,f=100", base64(good)));
    h.feed(kitty("a=t,i=2,t=t,f=100", base64(broken)));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=1;OK", "Gi=2;EINVAL: bad payload" }));
    EXPECT_FALSE(std::filesystem::exists(good));
    EXPECT_FALSE(std::filesystem::exists(broken)) << "deleted after the read even though it did not decode";

    // Outside the temporary places, or without the marker in its resolved path: left in place.
    char unmarked[] = "/tmp/tolva-media-XXXXXX";
    // This folder is under /tmp but its name lacks the marker, so the command fails on its path
    // and the file stays, although the PNG itself is good.
    ASSERT_NE(::mkdtemp(unmarked), nullptr);
    const std::string plain = std::string(unmarked) + "/picture.png";
    std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    h.feed(kitty("a=t,i=3,t=t,f=100", base64(plain)));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=3;EINVAL: bad temp path" });
    EXPECT_TRUE(std::filesystem::exists(plain));
    std::filesystem::remove_all(unmarked);
}

TEST(KittyMedia, TemporaryPlacesAreMatchedByWholeComponents)
{
    ImageHarness h;
    EXPECT_TRUE(h.t().kittyIsAllowedTemporaryPath("/tmp/tty-graphics-protocol-1.png"));
    EXPECT_TRUE(h.t().kittyIsAllowedTemporaryPath("/dev/shm/tty-graphics-protocol"));
    // A bare prefix test would take /tmpfiles for /tmp and /dev/shmem for /dev/shm. Both paths
    // hold the marker, so only the folder can refuse them.
    EXPECT_FALSE(h.t().kittyIsAllowedTemporaryPath("/tmpfiles/tty-graphics-protocol.png"));
    EXPECT_FALSE(h.t().kittyIsAllowedTemporaryPath("/dev/shmem/tty-graphics-protocol"));
    EXPECT_FALSE(h.t().kittyIsAllowedTemporaryPath("/tmp"));
}

TEST(KittyMedia, SharedMemoryIsUnlinkedOnlyAfterAReadThatGotItsData)
{
    ImageHarness h;
    auto makeObject = [](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // O_EXCL makes creation fail if the name exists, so the second use of the name below works
        // only because the first command unlinked it.
        const int fd = ::shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    };
    auto exists = [](const std::string& name) {
        // Opened without O_CREAT, so asking does not create the object.
        const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    };
    // The process id keeps test runs at the same time from sharing one object.
    const std::string name = "/tolva-tty-graphics-protocol-" + std::to_string(::getpid());

    std::vector<std::uint8_t> bytes(8, 0);
    const auto pixels = gradientRGBA(2, 2);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    makeObject(name, bytes);
    h.feed(kitty("a=t,i=1,t=s,s=2,v=2,O=8", base64(name)));
    EXPECT_EQ(h.replies(), std::vector<std::string> { "Gi=1;OK" });
    EXPECT_EQ(h.store().imagesById.at(1).payload.bytes, pixels);
    EXPECT_FALSE(exists(name));

    // 23 bytes cannot hold 16 bytes from offset 8: refused, and the object stays.
    makeObject(name, std::vector<std::uint8_t>(23, 1));
    h.feed(kitty("a=t,i=2,t=s,s=2,v=2,O=8", base64(name)));
    // This command gives no width or height; it fails too and also leaves the object in place.
    h.feed(kitty("a=t,i=3,t=s", base64(name)));
    EXPECT_EQ(h.replies(), (std::vector<std::string> { "Gi=2;EINVAL: bad payload", "Gi=3;EINVAL: bad payload" }));
    EXPECT_TRUE(exists(name));
    ::shm_unlink(name.c_str());
}
