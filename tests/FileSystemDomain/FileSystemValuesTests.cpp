/*
 * Checks the plain values of the file system domain: nodes, search queries and results in their
 * JSON forms, and the natural order of names. The JSON tests encode and decode values and feed in
 * broken input to see which error and path come back. The order tests hold two ways of comparing
 * against each other: the collator behind compare(), and byte keys that can be compared as plain
 * strings. Where the keys settle an order, it must be the collator's.
 */
#include "FileSystemDomain/FileSystemNode.h"
#include "FileSystemDomain/FileSystemSearchQuery.h"
#include "FileSystemDomain/FileSystemSearchResult.h"
#include "FileSystemDomain/NaturalOrder.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace FileSystemDomain;
using DomainCoding::DecodingError;

namespace {

// Malformed text gives an empty object and no error, so a slip in a test's JSON shows up as a
// missing key.
QJsonValue parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(FileSystemNode, LoadStateDefaultsByKindAndChildrenOrderCounts)
{
    EXPECT_EQ(FileSystemNode({ "R/a" }, "a", FileSystemNodeKind::folder).folderLoadState, FileSystemFolderLoadState::notLoaded);
    EXPECT_EQ(FileSystemNode({ "R/b" }, "b", FileSystemNodeKind::file).folderLoadState, FileSystemFolderLoadState::loaded);

    const FileSystemNode a({ "R/a" }, "a", FileSystemNodeKind::file);
    const FileSystemNode b({ "R/b" }, "b", FileSystemNodeKind::file);
    // Same children in another order: the nodes must differ.
    EXPECT_NE(FileSystemNode({ "R" }, "R", FileSystemNodeKind::folder, { a, b }),
        FileSystemNode({ "R" }, "R", FileSystemNodeKind::folder, { b, a }));
}

TEST(FileSystemNode, JsonRoundTripsNestedChildrenWithEveryKeyWritten)
{
    const FileSystemNode leaf({ "R/src/main.c" }, "main.c", FileSystemNodeKind::file);
    // The two folders have states other than the notLoaded default, so a decoder that ignored the
    // stored state would fail the comparison at the end.
    const FileSystemNode tree({ "R" }, "R", FileSystemNodeKind::folder,
        { FileSystemNode({ "R/src" }, "src", FileSystemNodeKind::folder, { leaf }, FileSystemFolderLoadState::loaded) },
        FileSystemFolderLoadState::loading);

    const QJsonObject json = tree.toJson();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order they were
    // written in.
    EXPECT_EQ(json.keys(), (QStringList { "children", "folderLoadState", "id", "kind", "name" }));
    EXPECT_EQ(json["folderLoadState"].toString(), "loading");
    EXPECT_EQ(json["children"][0]["children"][0]["kind"].toString(), "file");
    const auto decoded = FileSystemNode::fromJson(json);
    ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, tree);
}

TEST(FileSystemNode, DecodingRefusesMissingKeysAndUnknownCases)
{
    // An absent key is refused, not filled with a default, even for children or the load state. In
    // the last row the child has only an id, and the error names the first key found missing, with
    // the path leading through the array: children, Index 0, name.
    struct Case {
        const char* json;
        DecodingError::Kind kind;
        QStringList path;
    } cases[] = {
        { R"({"id":"R","name":"R","kind":"folder","children":[]})", DecodingError::Kind::keyNotFound, { "folderLoadState" } },
        { R"({"id":"R","name":"R","kind":"folder","folderLoadState":"loaded"})", DecodingError::Kind::keyNotFound, { "children" } },
        { R"({"id":"R","name":"R","kind":"symlink","children":[],"folderLoadState":"loaded"})", DecodingError::Kind::dataCorrupted,
            { "kind" } },
        { R"({"id":"R","name":"R","kind":"folder","children":[{"id":"R/a"}],"folderLoadState":"loaded"})",
            DecodingError::Kind::keyNotFound, { "children", "Index 0", "name" } },
    };
    for (const Case& c : cases) {
        const auto decoded = FileSystemNode::fromJson(parse(c.json));
        ASSERT_FALSE(decoded) << c.json;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.json;
        EXPECT_EQ(decoded.error().codingPath, c.path) << c.json;
    }
}

TEST(FileSystemSearchValues, JsonFormsAndWholeLineNumbers)
{
    const FileSystemSearchResult result { "src/app.c:12", "src/app.c", 12, "int main(void)" };
    const QJsonObject json = result.toJson();
    EXPECT_TRUE(json["line"].isDouble());
    EXPECT_EQ(FileSystemSearchResult::fromJson(json).value(), result);

    // A fractional line number is refused rather than cut to 1.
    const auto fractional = FileSystemSearchResult::fromJson(parse(R"({"id":"a:1","path":"a","line":1.5,"preview":""})"));
    ASSERT_FALSE(fractional);
    EXPECT_EQ(fractional.error().kind, DecodingError::Kind::dataCorrupted);
    // This number is 2^53 + 1, which a double can't hold: read as one it would become
    // 9007199254740992. The check thus proves that the line is read as a 64-bit integer.
    EXPECT_EQ(FileSystemSearchResult::fromJson(parse(R"({"id":"a:9","path":"a","line":9007199254740993,"preview":""})"))->line,
        9007199254740993LL);

    const FileSystemSearchQuery query { "needle", true };
    EXPECT_EQ(query.toJson(), parse(R"({"text":"needle","isCaseSensitive":true})").toObject());
    // Leaving out the case flag is an error; it does not default to false.
    EXPECT_FALSE(FileSystemSearchQuery::fromJson(parse(R"({"text":"needle"})")));
}

TEST(NaturalOrder, SortsLikeAFileBrowser)
{
    struct Case {
        const char* a;
        const char* b;
    } before[] = { { "file2", "file10" }, { "apple", "Banana" }, { "a9b", "a10a" }, { "readme", "README2" }, { "x.c", "x.h" } };
    // Each pair is tried both ways round, and the sort keys must agree. For a9b and a10a the
    // number decides, 9 before 10, before the letters after it are looked at.
    for (const Case& c : before) {
        EXPECT_LT(NaturalOrder::compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), 0) << c.a << " < " << c.b;
        EXPECT_GT(NaturalOrder::compare(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), 0) << c.b << " > " << c.a;
        EXPECT_LT(NaturalOrder::sortKey(QString::fromUtf8(c.a)).compare(NaturalOrder::sortKey(QString::fromUtf8(c.b))), 0);
    }
    // Names that differ only in case compare as equal, so a caller who needs a fixed order between
    // them must break the tie.
    EXPECT_EQ(NaturalOrder::compare(u"Makefile", u"makefile"), 0);
}

TEST(NaturalOrder, AsciiKeysOrderEveryPairAsTheCollatorDoes)
{
    // Case, digit runs of every length, leading zeros, punctuation and spaces, prefixes.
    const QStringList names { "", "a", "A", "ab", "a b", "a-b", "a_b", "a.b", "a~b", "ab1", "ab01", "ab001x", "ab10", "ab2", "ab2b",
        "AB2", "ab 2", "0", "00", "007", "7", "10", "9z", "z9", "file10.txt", "file2.txt", "File2.TXT", "file02.txt", "file2", "file",
        "#1", "(a)", "[a]", "{a}", "@home", "$x", "a+b", "a=b", "a,b", "a;b", "a'b", "a\"b", "a/b", "a\\b", "a|b", "a^b", "a!b", "a?b",
        "Zebra", "zeal", "~", "12345678901234567890", "12345678901234567891", "9999999999999999999", "v1.10.2", "v1.9.12",
        // Accented Latin-1 letters weigh as their letter; the accents come after.
        "r\u00e9sum\u00e9", "resume", "R\u00c9SUM\u00c92", "resumes", "caf\u00e9", "cafe", "cafes", "na\u00efve",
        "\u00fcber", "uber", "se\u00f1al", "senal", "\u00e0", "a1" };
    // A refusal of the plain letter a means that keys are not used in this locale, and there is
    // nothing to compare.
    if (std::string probe; !NaturalOrder::appendAsciiKey(u"a", probe))
        GTEST_SKIP() << "this locale may order ASCII its own way: every name goes to the collator";
    // Both kinds of compare promise only the sign of their result, not its size.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    // What a key leaves out: case, accents, leading zeros.
    const auto bare = [](const QString& name) {
        // Decomposition splits an accented letter into the letter and a mark, which the pattern
        // then removes. Zeros go only at the start of a digit run with a digit after them:
        // file02.txt becomes file2.txt, 00 becomes 0, and 10 stays.
        return name.normalized(QString::NormalizationForm_D).toLower().remove(QRegularExpression("[\\x{300}-\\x{36f}]|(?<![0-9])0+(?=[0-9])"));
    };
    for (const QString& a : names) {
        std::string keyA;
        ASSERT_TRUE(NaturalOrder::appendAsciiKey(a, keyA)) << a.toStdString();
        for (const QString& b : names) {
            std::string keyB;
            ASSERT_TRUE(NaturalOrder::appendAsciiKey(b, keyB));
            const int collated = sign(NaturalOrder::compare(a, b));
            // Different keys must order as the collator does. Equal keys are allowed to hide a
            // difference, but only in case, accents or leading zeros, as with ab1 and ab01.
            if (keyA != keyB)
                EXPECT_EQ(sign(keyA.compare(keyB)), collated) << a.toStdString() << " against " << b.toStdString();
            else
                EXPECT_EQ(bare(a), bare(b)) << a.toStdString() << " and " << b.toStdString() << " share a key";
        }
    }
    // Past printable ASCII the key stops and says so, before a digit run that reaches there; a
    // letter weighing past ASCII, with no mark after it, leaves a byte above all others.
    const struct {
        // In ab12 followed by a non-ASCII digit, the number isn't finished at the 2, so the key
        // stops at ab. The Cyrillic letter after ab adds the high byte, but with a combining mark
        // behind it the key is just ab.
        const char16_t* text;
        const char16_t* keyOf;
        bool past;
    } partial[] = { { u"cafe\u0301", u"cafe", false }, { u"ab12\u0663", u"ab", false }, { u"a\tb", u"a", false },
        { u"\u6570\u636e", u"", true }, { u"stra\u00dfe", u"stra", false }, { u"\u00c6r\u00f8", u"", false },
        { u"x\u00d7y", u"x", false }, { u"ab\u043f", u"ab", true }, { u"ab\u043f\u0301", u"ab", false }, { u"a\u0394", u"a", true } };
    for (const auto& c : partial) {
        std::string key;
        std::string prefix;
        // False says that the key does not cover the whole name; what was gathered up to there is
        // still left in it.
        EXPECT_FALSE(NaturalOrder::appendAsciiKey(QString::fromUtf16(c.text), key));
        NaturalOrder::appendAsciiKey(QString::fromUtf16(c.keyOf), prefix);
        if (c.past)
            prefix += char(0xff);
        EXPECT_EQ(key, prefix) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(NaturalOrder, KeysThatStopOrderAsTheCollatorWhereTheyDiffer)
{
    // Names that stop at a letter of another script, at one that does not weigh past ASCII, or
    // not at all, against each other.
    const QStringList names { "file", "file_", "file_z", "file_zz9", "file_~", "file_\u043f\u0440\u0438\u043c\u0435\u0440",
        "file_\u6570\u636e", "file_\u0394", "file_\u00df", "file_\u00e6", "file_\u0301x", "FILE_\u0416", "file_10", "file_9\u043f",
        "\u043f", "z", "zz", "~", "\u3042", "a\u0431", "a\u0431\u0306", "Zebra\u0444", "zebra", "zebras" };
    if (std::string probe; !NaturalOrder::appendAsciiKey(u"a", probe))
        GTEST_SKIP() << "this locale may order ASCII its own way: every name goes to the collator";
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    int decided = 0;
    for (const QString& a : names) {
        std::string keyA;
        const bool wholeA = NaturalOrder::appendAsciiKey(a, keyA);
        for (const QString& b : names) {
            std::string keyB;
            const bool wholeB = NaturalOrder::appendAsciiKey(b, keyB);
            const size_t common = std::min(keyA.size(), keyB.size());
            const bool differ = keyA.compare(0, common, keyB, 0, common) != 0;
            // When one key is the start of the other, the shorter one decides only if it covers
            // its whole name: zebra comes before zebras. The key for file_ with a sharp s stops at
            // file_, so against file_z it settles nothing and the pair is skipped.
            const bool startOf = (wholeA && keyA.size() < keyB.size()) || (wholeB && keyB.size() < keyA.size());
            if (!differ && !startOf)
                continue;
            ++decided;
            EXPECT_EQ(sign(keyA.compare(keyB)), sign(NaturalOrder::compare(a, b))) << a.toStdString() << " against " << b.toStdString();
        }
    }
    // Keeps the test from passing with nearly all pairs skipped: 24 names give 576 ordered pairs,
    // and more than 300 of them must be settled by their keys.
    EXPECT_GT(decided, 300);
}
