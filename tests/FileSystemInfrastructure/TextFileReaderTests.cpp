#include "FileSystemInfrastructure/TextFileReader.h"

#include "EditorEngine/TextBuffer.h"
#include "EditorEngine/TextChunkStore.h"

#include "FileSystemInfrastructure/Utf8.h"

#include "TempTree.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <unistd.h>
#include <vector>

using FileSystemInfrastructure::TextFileReader;

namespace {

// Appends the pieces; each must be whole UTF-8 and not end with a CR (none of these files does).
struct ByteSink {
    QByteArray bytes;
    int pieces = 0;
    void decode(QByteArrayView view)
    {
        EXPECT_TRUE(FileSystemInfrastructure::Utf8::isValid(view));
        EXPECT_FALSE(view.endsWith('\r'));
        bytes += view;
        ++pieces;
    }
    QByteArray finish() { return bytes; }
};

std::expected<QByteArray, TextFileReader::Error> readBack(const QString& path)
{
    return TextFileReader::decode<ByteSink>(QFile::encodeName(path));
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

TEST(TextFileReaderTests, readsUtf8AndSaysWhyOtherwise)
{
    TempTree tree;
    tree.write("text.txt", "h\xC3\xA9llo\n");
    tree.write("empty.txt");
    tree.write("latin1.txt", "caf\xE9");
    // A NUL in the first 8000 bytes is binary, UTF-8 or not; one further on is text.
    tree.write("image.png", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    tree.write("late-nul.txt", QByteArray(int(TextFileReader::binaryProbeBytes), 'a') + QByteArray(1, '\0'));
    QDir(tree.path()).mkdir("folder");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("pipe")).constData(), 0600), 0);

    EXPECT_EQ(readBack(tree.path("text.txt")), QByteArray("h\xC3\xA9llo\n"));
    EXPECT_EQ(readBack(tree.path("empty.txt")), QByteArray());
    EXPECT_EQ(readBack(tree.path("late-nul.txt")), QByteArray(int(TextFileReader::binaryProbeBytes), 'a') + QByteArray(1, '\0'));
    struct Case {
        const char* name;
        TextFileReader::Error error;
    };
    // The pipe has no writer: opening it must not wait for one.
    for (const Case& c : { Case { "latin1.txt", TextFileReader::Error::notUtf8 }, Case { "image.png", TextFileReader::Error::binary },
             Case { "folder", TextFileReader::Error::notRegularFile },
             Case { "pipe", TextFileReader::Error::notRegularFile }, Case { "missing.txt", TextFileReader::Error::notFound } }) {
        const auto result = readBack(tree.path(c.name));
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
        EXPECT_FALSE(TextFileReader::message(c.error).isEmpty());
    }
}

// Pieces end on whole characters and never between CR and LF, wherever the buffer's end falls;
// a character cut by the buffer's end goes whole into the next piece.
TEST(TextFileReaderTests, readsALargeFileInWholeCharacters)
{
    TempTree tree;
    const QByteArray characters[] = { "a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r\n", "\r", "\n" };
    for (int shift = 0; shift < 8; ++shift) {
        // A run of one character kind across each buffer end, at several shifts.
        QByteArray text(int(TextFileReader::pieceSize) - shift, 'x');
        for (const QByteArray& character : characters)
            text += character.repeated(5) + QByteArray(int(TextFileReader::pieceSize) - 11, 'y');
        tree.write("large.txt", text);
        const auto result = TextFileReader::decode<ByteSink>(QFile::encodeName(tree.path("large.txt")));
        ASSERT_TRUE(result.has_value()) << shift;
        ASSERT_EQ(*result, text) << shift;
    }
    // Not UTF-8 in a later piece is found there.
    tree.write("late.txt", QByteArray(int(TextFileReader::pieceSize) * 2, 'x') + "\xE9");
    const auto late = readBack(tree.path("late.txt"));
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error(), TextFileReader::Error::notUtf8);
}

// A file that shrinks while it is read is an error.
TEST(TextFileReaderTests, aFileTruncatedWhileReadIsAnError)
{
    TempTree tree;
    tree.write("big.txt", QByteArray(1 << 20, 'x'));
    const QByteArray path = QFile::encodeName(tree.path("big.txt"));
    const auto error = TextFileReader::read(path, [&](QByteArrayView bytes) {
        ASSERT_EQ(::truncate(path.constData(), 0), 0);
        volatile long sum = 0;
        for (qsizetype i = 0; i < bytes.size(); i += 4096)
            sum = sum + bytes[i];
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, TextFileReader::Error::truncated);
    // A later read of the same file works as usual.
    tree.write("big.txt", "again");
    EXPECT_EQ(readBack(tree.path("big.txt")), QByteArray("again"));
}

// The text decoded before the cut is freed with the decoder. (Under AddressSanitizer the heap
// figures are not glibc's; its leak check stands in.)
TEST(TextFileReaderTests, aDecodeCutOffByTruncationLeavesNoMemoryBehind)
{
    TempTree tree;
    tree.write("big.txt", QByteArray(16 << 20, 'x'));
    truncatedPath = QFile::encodeName(tree.path("big.txt"));
    [[maybe_unused]] const std::size_t before = heapInUse();
    const auto result = TextFileReader::decode<TruncatingTextSink>(truncatedPath);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), TextFileReader::Error::truncated);
    EXPECT_EQ(EditorEngine::TextChunkStore::liveBytes(), 0);
#if !defined(__SANITIZE_ADDRESS__)
    // A piece of bytes became UTF-16 before the cut.
    EXPECT_LT(heapInUse(), before + (1 << 20));
#endif
}

// A large file is read in parts on several threads: the editor's text is the one a single decoder
// makes, whatever falls on the seams, and an error in any part is the file's.
TEST(TextFileReaderTests, aLargeFileDecodedInPartsIsTheSameText)
{
    const qsizetype large = qsizetype(TextFileReader::partedReadBytes) + 4096;
    const auto repeated = [large](QByteArray line) {
        QByteArray bytes;
        bytes.reserve(large + line.size());
        while (bytes.size() < large)
            bytes += line;
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        int parts; // 0: more than one
    };
    const Case cases[] = {
        { "ascii lines", repeated("int main() { return 0; }\n"), 0 },
        { "CR LF lines, a byte-order mark, accents and emoji", "\xEF\xBB\xBF" + repeated("caf\xC3\xA9 \xF0\x9F\x98\x80\r\n"), 0 },
        { "CR only and LF lines mixed", repeated("a\rb\r\nc\n\n"), 0 },
        { "one line with no line feed", repeated("x"), 1 },
        { "a line feed only at the end", repeated("y") + "\n", 1 },
    };
    TempTree tree;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        tree.write("large.txt", each.bytes);
        const QByteArray path = QFile::encodeName(tree.path("large.txt"));
        int count = 0;
        EXPECT_FALSE(TextFileReader::readInParts(path, 4, [&](int parts) { count = parts; }, [](int, QByteArrayView) { }));
        if (each.parts == 0)
            EXPECT_GT(count, 1);
        else
            EXPECT_EQ(count, each.parts);
        const auto decoded = TextFileReader::decode<EditorEngine::TextBuffer::Utf8Decoder>(path);
        ASSERT_TRUE(decoded.has_value());
        const EditorEngine::TextBuffer whole = EditorEngine::TextBuffer::fromUtf8(each.bytes);
        EXPECT_TRUE(*decoded == whole);
        EXPECT_EQ(decoded->lineCount(), whole.lineCount());
        EXPECT_EQ(decoded->storage(), whole.storage());
    }

    // Bytes that are not UTF-8 near the end, in the last part, make the whole file unreadable.
    tree.write("large.txt", repeated("line\n") + "\xFF\n");
    const auto broken = TextFileReader::decode<EditorEngine::TextBuffer::Utf8Decoder>(QFile::encodeName(tree.path("large.txt")));
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error(), TextFileReader::Error::notUtf8);
    EXPECT_EQ(EditorEngine::TextChunkStore::liveBytes(), 0);
}

namespace {

// Counts the parts a decode was made of.
struct PartCountingSink {
    static inline int joined = 0;
    void decode(QByteArrayView) { }
    int finish() { return 1; }
    static int join(std::vector<int> parts)
    {
        joined = int(parts.size());
        return joined;
    }
};

} // namespace

// A process held to a few cores decodes in parts on all but one of them, leaving that one to the
// UI thread; one core still reads in one part.
TEST(TextFileReaderTests, aLargeFileIsReadInPartsOnAllButOneOfTheCoresAllowed)
{
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    }
    TempTree tree;
    tree.write("large.txt", QByteArray("0123456789abcdef\n").repeated(int(TextFileReader::partedReadBytes / 17 + 64)));
    const QByteArray path = QFile::encodeName(tree.path("large.txt"));
    for (const int cores : { 1, 2, 3, 8 }) {
        if (std::size_t(cores) > cpus.size())
            continue;
        SCOPED_TRACE(cores);
        cpu_set_t held;
        CPU_ZERO(&held);
        for (int i = 0; i < cores; ++i)
            CPU_SET(cpus[std::size_t(i)], &held);
        ASSERT_EQ(::sched_setaffinity(0, sizeof held, &held), 0);
        PartCountingSink::joined = 0;
        const auto decoded = TextFileReader::decode<PartCountingSink>(path);
        ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(PartCountingSink::joined, std::clamp(cores - 1, 1, 4));
    }
}
