#include "FileSystemInfrastructure/MappedTextFile.h"

#include "TempTree.h"

#include <sys/stat.h>

#include <unistd.h>

using FileSystemInfrastructure::MappedTextFile;

namespace {

std::expected<QByteArray, MappedTextFile::Error> readBack(const QString& path)
{
    return MappedTextFile::decode<QByteArray>(QFile::encodeName(path), [](QByteArrayView bytes) { return bytes.toByteArray(); });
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
