/*
 * Checks both directions of the Content-Length framing that separates messages on a byte stream.
 * The framer turns one body into a framed message and can take one back out; the reader is a
 * stateful parser that is given bytes in any chunks and then asked for its next result until it
 * has none. A result is a body, an error or a wish for more bytes, and most reader tests collect
 * them through one helper. The limits on header, body and skipped bytes are tested at their exact
 * edges, because an off-by-one there would lose a valid message or let the buffer grow too far.
 */
#include "LSPInfrastructure/LSPFrameReader.h"
#include "LSPInfrastructure/LSPMessageFramer.h"

#include <QList>

#include <gtest/gtest.h>

using namespace LSPInfrastructure;
using LSPDomain::LSPClientError;

namespace {

// Everything the reader yields from a stream until it wants more bytes or fails.
struct Outcome {
    // Bodies in the order of the stream, including those read before an error.
    QList<QByteArray> bodies;
    // Unset when the reader merely ran out of bytes, which is how a test tells waiting from
    // failing.
    std::optional<LSPClientError> error;
};

// Gives the reader the whole stream as one chunk. With ended set, the end is announced before the
// first read, so an incomplete message shows up as an error instead of a wait for more bytes.
Outcome readAll(QByteArrayView stream, bool ended, qint64 maxHeader = 16384, qint64 maxBody = 16777216)
{
    LSPFrameReader reader(maxHeader, maxBody);
    reader.append(stream);
    if (ended)
        reader.finish();
    Outcome outcome;
    // One chunk can hold several messages, so reading goes on after each body. It stops at the
    // first result that is not a body: an error is recorded, and a wish for more bytes leaves the
    // error unset.
    for (;;) {
        auto next = reader.next();
        if (auto* body = std::get_if<QByteArray>(&next)) {
            outcome.bodies.append(*body);
            continue;
        }
        if (auto* error = std::get_if<LSPClientError>(&next))
            outcome.error = *error;
        return outcome;
    }
}

} // namespace

TEST(LSPMessageFramer, FramesWithOneLengthHeader)
{
    EXPECT_EQ(LSPMessageFramer::frame("{}"), QByteArray("Content-Length: 2\r\n\r\n{}"));
    EXPECT_EQ(LSPMessageFramer::frame(""), QByteArray("Content-Length: 0\r\n\r\n"));
    // The length counts UTF-8 bytes, not characters.
    EXPECT_EQ(LSPMessageFramer::frame(QByteArray("\"é\"")), QByteArray("Content-Length: 4\r\n\r\n\"é\""));
}

// This is a one-shot parse without state: a short body, a negative length or a header with no
// blank line after it gives nothing, and bytes after the first message are ignored.
TEST(LSPMessageFramer, ExtractBodyTakesOnlyTheFirstCompleteMessage)
{
    EXPECT_EQ(LSPMessageFramer::extractBody("Content-Length: 2\r\n\r\n{}Content-Length: 1\r\n\r\n1"), QByteArray("{}"));
    EXPECT_EQ(LSPMessageFramer::extractBody("Content-Length: 5\r\n\r\n{}"), std::nullopt);
    EXPECT_EQ(LSPMessageFramer::extractBody("Content-Length: -2\r\n\r\n{}"), std::nullopt);
    EXPECT_EQ(LSPMessageFramer::extractBody("Content-Length: 2\r\n"), std::nullopt);
}

// Header names match in any case, and white space around the number is tolerated. An unusable
// header costs only itself: reading resumes after its blank line and no error is raised.
TEST(LSPFrameReader, HeaderForms)
{
    struct Case {
        const char* name;
        QByteArray stream;
        QList<QByteArray> bodies;
    };
    const Case cases[] = {
        { "lower case name, extra header", "content-length: 5\r\nContent-Type: x\r\n\r\nhello", { "hello" } },
        { "no space after the colon", "Content-Length:5\r\n\r\nhello", { "hello" } },
        { "several spaces and a tab", "Content-Length:   \t5  \r\n\r\nhello", { "hello" } },
        { "leading plus", "Content-Length: +5\r\n\r\nhello", { "hello" } },
        { "zero length", "Content-Length: 0\r\n\r\nContent-Length: 1\r\n\r\nx", { "", "x" } },
        { "two messages in one chunk", "Content-Length: 1\r\n\r\naContent-Length: 1\r\n\r\nb", { "a", "b" } },
        // A header whose first length line is not a number is skipped; what follows is read as
        // the next header.
        { "letters skip the header", "Content-Length: abc\r\nContent-Length: 1\r\n\r\nContent-Length: 1\r\n\r\nz", { "z" } },
        { "negative skips", "Content-Length: -1\r\n\r\nContent-Length: 1\r\n\r\nq", { "q" } },
        { "non-UTF-8 header skips", "X: \xff\r\n\r\nContent-Length: 1\r\n\r\nk", { "k" } },
    };
    for (const Case& c : cases) {
        const Outcome outcome = readAll(c.stream, false);
        EXPECT_EQ(outcome.bodies, c.bodies) << c.name;
        EXPECT_FALSE(outcome.error) << c.name;
    }
}

// After every byte the reader is asked once, which is enough because a single byte can complete at
// most one of these messages. The first header takes 21 bytes, so "abc" comes out at byte 24 and
// nothing before that.
TEST(LSPFrameReader, ChunkedArrivalYieldsTheSameBodies)
{
    const QByteArray stream = "Content-Length: 3\r\n\r\nabcContent-Length: 2\r\n\r\nde";
    LSPFrameReader reader;
    QList<QByteArray> bodies;
    for (char byte : stream) {
        reader.append(QByteArrayView(&byte, 1));
        auto next = reader.next();
        if (auto* body = std::get_if<QByteArray>(&next))
            bodies.append(*body);
    }
    EXPECT_EQ(bodies, (QList<QByteArray> { "abc", "de" }));
}

TEST(LSPFrameReader, HeaderLimitIsInclusive)
{
    // Builds a header of exactly the given size, counting the closing blank line. The fixed text
    // is 22 bytes and the ending 4, so a total of 16384 needs 16358 filler bytes.
    const auto header = [](qsizetype total) {
        QByteArray line = "Content-Length: 1\r\nX: ";
        line.append(QByteArray(total - line.size() - 4, 'a'));
        return line + "\r\n\r\n";
    };
    ASSERT_EQ(header(16384).size(), 16384);
    EXPECT_EQ(readAll(header(16384) + "b", false).bodies, QList<QByteArray> { "b" });
    // One byte more and the whole header is skipped: the body then reads as header text.
    const Outcome over = readAll(header(16385) + "b", false);
    EXPECT_TRUE(over.bodies.isEmpty());
    EXPECT_FALSE(over.error);
}

// A body exactly at the limit passes. A length one above the default 16777216 fails although only
// 4 body bytes have come, so the length is judged from the header, without waiting for the body.
TEST(LSPFrameReader, BodyLimit)
{
    EXPECT_EQ(readAll("Content-Length: 4\r\n\r\nabcd", false, 16384, 4).bodies, QList<QByteArray> { "abcd" });
    const Outcome over = readAll("Content-Length: 16777217\r\n\r\nabcd", false);
    ASSERT_TRUE(over.error);
    EXPECT_EQ(*over.error, LSPClientError::invalidMessage());
}

TEST(LSPFrameReader, DiscardBudgetCountsPerMessage)
{
    // 1000-byte headers without a length: 262 of them stay within the 262144-byte budget, the
    // 263rd exceeds it.
    QByteArray junk(996, 'j');
    junk += "\r\n\r\n";
    QByteArray within;
    for (int i = 0; i < 262; ++i)
        within += junk;
    // Each run of junk is 262000 bytes and the two together are far above the budget, so this
    // passes only if a delivered message starts the count afresh.
    const Outcome fits = readAll(within + "Content-Length: 1\r\n\r\nx" + within + "Content-Length: 1\r\n\r\ny", false);
    EXPECT_EQ(fits.bodies, (QList<QByteArray> { "x", "y" }));
    EXPECT_FALSE(fits.error);
    const Outcome exceeds = readAll(within + junk + "Content-Length: 1\r\n\r\nx", false);
    EXPECT_TRUE(exceeds.bodies.isEmpty());
    ASSERT_TRUE(exceeds.error);
    EXPECT_EQ(*exceeds.error, LSPClientError::invalidMessage());
}

// The stream may end in a header, in a body or before any byte; each is reported as a closed
// server, not as an invalid message.
TEST(LSPFrameReader, EndOfStreamInsideAMessageIsServerClosed)
{
    for (QByteArray stream : { QByteArray("Content-Len"), QByteArray("Content-Length: 5\r\n\r\nab"), QByteArray() }) {
        const Outcome outcome = readAll(stream, true);
        ASSERT_TRUE(outcome.error) << stream.constData();
        EXPECT_EQ(*outcome.error, LSPClientError::serverClosed());
    }
    // A complete zero-length message before the end is still delivered.
    const Outcome empty = readAll("Content-Length: 0\r\n\r\n", true);
    EXPECT_EQ(empty.bodies, QList<QByteArray> { QByteArray() });
}
