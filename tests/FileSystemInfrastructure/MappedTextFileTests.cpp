#include "FileSystemInfrastructure/MappedTextFile.h"

#include "EditorEngine/TextBuffer.h"
#include "EditorEngine/TextChunkStore.h"

#include "TempTree.h"

#include <sys/stat.h>

#include <cstring>
#include <malloc.h>
#include <unistd.h>

using FileSystemInfrastructure::MappedTextFile;

namespace {

// Copies the bytes into storage it already holds.
struct ByteSink {
    QByteArray bytes;
    void decode(QByteArrayView view)
    {
        bytes.resize(view.size());
        if (!view.isEmpty()) // an empty file's view has no data at all
            std::memcpy(bytes.data(), view.data(), std::size_t(view.size()));
    }
    QByteArray finish() { return bytes; }
};

std::expected<QByteArray, MappedTextFile::Error> readBack(const QString& path)
{
    return MappedTextFile::decode<ByteSink>(QFile::encodeName(path));
}

// The editor's decoder, over a file that loses its second half as decoding starts.
QByteArray truncatedPath;
struct TruncatingTextSink {
    EditorEngine::TextBuffer::Utf8Decoder decoder;
    void decode(QByteArrayView bytes)
    {
        EXPECT_EQ(::truncate(truncatedPath.constData(), bytes.size() / 2), 0);
        decoder.decode(bytes);
    }
    EditorEngine::TextBuffer finish() { return decoder.finish(); }
};

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

TEST(MappedTextFileTests, readsUtf8AndSaysWhyOtherwise)
{
    TempTree tree;
    tree.write("text.txt", "h\xC3\xA9llo\n");
    tree.write("empty.txt");
    tree.write("latin1.txt", "caf\xE9");
    QDir(tree.path()).mkdir("folder");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("pipe")).constData(), 0600), 0);

    EXPECT_EQ(readBack(tree.path("text.txt")), QByteArray("h\xC3\xA9llo\n"));
    EXPECT_EQ(readBack(tree.path("empty.txt")), QByteArray());
    struct Case {
        const char* name;
        MappedTextFile::Error error;
    };
    // The pipe has no writer: opening it must not wait for one.
    for (const Case& c : { Case { "latin1.txt", MappedTextFile::Error::notUtf8 }, Case { "folder", MappedTextFile::Error::notRegularFile },
             Case { "pipe", MappedTextFile::Error::notRegularFile }, Case { "missing.txt", MappedTextFile::Error::notFound } }) {
        const auto result = readBack(tree.path(c.name));
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
        EXPECT_FALSE(MappedTextFile::message(c.error).isEmpty());
    }
}

// Pages past a shrunk file's end raise SIGBUS; the read reports it and the process lives on.
TEST(MappedTextFileTests, aFileTruncatedWhileMappedIsAnErrorNotACrash)
{
    TempTree tree;
    tree.write("big.txt", QByteArray(1 << 20, 'x'));
    const QByteArray path = QFile::encodeName(tree.path("big.txt"));
    const auto error = MappedTextFile::read(path, [&](QByteArrayView bytes) {
        ASSERT_EQ(::truncate(path.constData(), 0), 0);
        volatile long sum = 0;
        for (qsizetype i = 0; i < bytes.size(); i += 4096)
            sum = sum + bytes[i];
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, MappedTextFile::Error::truncated);
    // A later read of the same file works as usual.
    tree.write("big.txt", "again");
    EXPECT_EQ(readBack(tree.path("big.txt")), QByteArray("again"));
}

// The half of the text decoded before the cut is freed with the decoder, not stranded by the jump
// out of it. (Under AddressSanitizer the heap figures are not glibc's; its leak check stands in.)
TEST(MappedTextFileTests, aDecodeCutOffByTruncationLeavesNoMemoryBehind)
{
    TempTree tree;
    tree.write("big.txt", QByteArray(16 << 20, 'x'));
    truncatedPath = QFile::encodeName(tree.path("big.txt"));
    [[maybe_unused]] const std::size_t before = heapInUse();
    const auto result = MappedTextFile::decode<TruncatingTextSink>(truncatedPath);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), MappedTextFile::Error::truncated);
    EXPECT_EQ(EditorEngine::TextChunkStore::liveBytes(), 0);
#if !defined(__SANITIZE_ADDRESS__)
    // 8 MiB of bytes became 16 MiB of UTF-16 before the cut.
    EXPECT_LT(heapInUse(), before + (1 << 20));
#endif
}
