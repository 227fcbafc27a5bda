/*
 * Feeds operating system commands to a terminal and checks the results: stored state, bytes sent
 * back, and the calls that a recording delegate has logged. The delegate plays the host: it
 * answers the trust question, holds the clipboard and receives notifications, progress and images.
 * Table-driven tests build a new harness per case, so calls logged by one case cannot leak into
 * the next, while fixture tests take one terminal through a sequence of steps. In those, the order
 * of the feeds matters.
 */
#include "TerminalFixture.h"

#include "Marrowick/Core/Base64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Frames a payload as ESC ] ... ESC \, the two-byte string terminator. The clipboard query test
// builds its own frame because it ends with BEL.
std::string osc(std::string_view payload) { return "\x1b]" + std::string(payload) + "\x1b\\"; }

// ---- Current directory and document -----------------------------------------------------------

TEST_F(TerminalFixture, DirectoryAndDocumentAreStoredAsReceived)
{
    feed(osc("7;file://host.example/home/me/src"));
    feed(osc("6;file:///home/me/notes.md"));
    EXPECT_EQ(t().hostCurrentDirectory, "file://host.example/home/me/src");
    EXPECT_EQ(t().hostCurrentDocument, "file:///home/me/notes.md");
    EXPECT_EQ(delegate.details("hostCurrentDirectoryUpdate"), std::vector<std::string> { "file://host.example/home/me/src" });
    EXPECT_EQ(delegate.details("hostCurrentDocumentUpdate"), std::vector<std::string> { "file:///home/me/notes.md" });

    // Text that is not UTF-8 is dropped; the stored value stays.
    delegate.clear();
    // The byte 0xff cannot occur in UTF-8. The log was emptied just before, so the count of 0
    // below speaks of this feed alone.
    feed(osc("7;/bad\xff"));
    EXPECT_EQ(t().hostCurrentDirectory, "file://host.example/home/me/src");
    EXPECT_EQ(delegate.count("hostCurrentDirectoryUpdate"), 0u);
}

TEST_F(TerminalFixture, DirectoryNeedsATrustedProcess)
{
    delegate.trusted = false;
    feed(osc("7;/tmp"));
    feed(osc("6;/tmp/a"));
    EXPECT_FALSE(t().hostCurrentDirectory);
    EXPECT_FALSE(t().hostCurrentDocument);
    // Counts cannot be negative, so a sum of 0 means that neither update was sent.
    EXPECT_EQ(delegate.count("hostCurrentDirectoryUpdate") + delegate.count("hostCurrentDocumentUpdate"), 0u);

    t().setDelegate(nullptr);
    feed(osc("7;/tmp"));
    t().setDelegate(&delegate);
    EXPECT_FALSE(t().hostCurrentDirectory) << "no delegate, no one to trust";
}

TEST_F(TerminalFixture, ARegisteredHandlerReplacesTheDirectoryCommand)
{
    std::string received;
    // The handler gets the bytes after "7;" and takes over the command entirely: the directory
    // stays unset and the trust question is not even asked. It copies the span into a string, so
    // the check does not depend on how long those bytes live.
    t().registerOscHandler(7, [&](std::span<const std::uint8_t> data) { received.assign(data.begin(), data.end()); });
    feed(osc("7;/tmp"));
    EXPECT_EQ(received, "/tmp");
    EXPECT_FALSE(t().hostCurrentDirectory);
    EXPECT_EQ(delegate.count("isProcessTrusted"), 0u);
}

// ---- Clipboard ----------------------------------------------------------------------------------

TEST(TerminalOsc, ClipboardQueriesAnswerWithTheHostsContents)
{
    struct Case {
        std::string setup;
        std::string payload;
        // With nullopt the delegate's clipboard is left as the harness made it. That differs from
        // an empty string, which is answered with an empty data part, while the unset clipboard
        // gets no reply.
        std::optional<std::string> clipboard;
        std::string reply;
    };
    // An empty selection and a non-ASCII one come back as "c", whereas "ps" is echoed. After ESC
    // space G the reply uses the one-byte forms 0x9d and 0x9c in place of ESC ] and ESC \. That
    // literal is split after "\x9d" because a hex escape would otherwise take in the digits 5 and
    // 2.
    const std::vector<Case> cases = {
        { "", "52;c;?", "hello", "\x1b]52;c;aGVsbG8=\x1b\\" },
        { "", "52;;?", "hello", "\x1b]52;c;aGVsbG8=\x1b\\" },
        { "", "52;ps;?", "hi", "\x1b]52;ps;aGk=\x1b\\" },
        { "", "52;\xc3\xa9;?", "hi", "\x1b]52;c;aGk=\x1b\\" },
        { "", "52;c;?", "", "\x1b]52;c;\x1b\\" },
        { "", "52;c;?", std::nullopt, "" },
        { "\x1b G", "52;c;?", "hello", "\x9d" "52;c;aGVsbG8=\x9c" },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        h.feed(c.setup);
        if (c.clipboard)
            h.delegate.clipboard = std::vector<std::uint8_t>(c.clipboard->begin(), c.clipboard->end());
        // A query ended by BEL is answered with ST all the same.
        h.feed("\x1b]" + c.payload + "\x07");
        EXPECT_EQ(h.sent(), c.reply) << c.payload;
        // The host is asked once even where no reply follows, and the "?" must not be mistaken for
        // data to copy.
        EXPECT_EQ(h.delegate.count("clipboardRead"), 1u);
        EXPECT_EQ(h.delegate.count("clipboardCopy"), 0u);
    }
}

TEST(TerminalOsc, ClipboardWritesPassTheDecodedBytes)
{
    struct Case {
        std::string payload;
        // An empty list means the write is refused. A list holding one empty string means an empty
        // write that does reach the host.
        std::vector<std::string> copies;
    };
    const std::vector<Case> cases = {
        { "52;c;aGVsbG8=", { "hello" } },
        { "52;p;aGk=", { "hi" } },
        { "52;;aGk=", { "hi" } },
        { "52;c;", { "" } },
        { "52;c;aGk", {} }, // padding missing
        { "52;c;a Gk=", {} },
        { "52;c;??", {} },
        { "52;c", {} }, // no data part
        { "52;", {} },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        h.feed(osc(c.payload));
        EXPECT_EQ(h.delegate.details("clipboardCopy"), c.copies) << c.payload;
        EXPECT_EQ(h.sent(), "");
    }
}

TEST_F(TerminalFixture, ClipboardCarriesBinaryContentBothWays)
{
    std::vector<std::uint8_t> binary;
    // Counts down from 255 to 0, so each byte value occurs once. Treating the content as UTF-8, or
    // stopping at a zero byte, would change it in either direction.
    for (int i = 0; i < 256; ++i)
        binary.push_back(static_cast<std::uint8_t>(255 - i));
    feed(osc("52;c;" + Base64::encode(binary)));
    ASSERT_EQ(delegate.count("clipboardCopy"), 1u);
    // Built from iterators and not from a C string, so the zero byte at the end takes part in the
    // comparison.
    EXPECT_EQ(delegate.details("clipboardCopy")[0], std::string(binary.begin(), binary.end()));

    delegate.clipboard = binary;
    feed(osc("52;c;?"));
    EXPECT_EQ(sent(), "\x1b]52;c;" + Base64::encode(binary) + "\x1b\\");
}

// ---- Progress reports and notifications ---------------------------------------------------------

TEST(TerminalOsc, ProgressReportsOrNotifications)
{
    struct Case {
        std::string payload;
        std::vector<DelegateCall> calls; // progressReport: "state:progress"; notify: "title|body"
    };
    const auto progress = [](std::string detail) { return DelegateCall { "progressReport", std::move(detail) }; };
    // This command carries a body but no title, so nothing stands before the bar in these notes.
    const auto note = [](std::string detail) { return DelegateCall { "notify", std::move(detail) }; };
    // State 1 takes a missing or empty value as 0, states 2 and 3 report "none" without one, and
    // state 0 ignores the value it is given. Values are clamped to 0 through 100, so 250 gives 100
    // and -5 gives 0, and a field after the value is ignored. Clamping needs a readable number:
    // "5x" or a value of twenty digits makes the whole text a notification.
    const std::vector<Case> cases = {
        { "4;1;50", { progress("1:50") } },
        { "4;1", { progress("1:0") } },
        { "4;1;", { progress("1:0") } },
        { "4;2", { progress("2:none") } },
        { "4;2;40", { progress("2:40") } },
        { "4;3", { progress("3:none") } },
        { "4;4;30", { progress("4:30") } },
        { "4;0;80", { progress("0:none") } },
        { "4;0", { progress("0:none") } },
        { "4;1;250", { progress("1:100") } },
        { "4;1;-5", { progress("1:0") } },
        { "4;1;+7", { progress("1:7") } },
        { "4;1;50;extra", { progress("1:50") } },
        // Not progress reports: the text becomes a notification.
        { "4;9", { note("|4;9") } },
        { "4;12", { note("|4;12") } },
        { "4;", { note("|4;") } },
        { "4;x", { note("|4;x") } },
        { "4;1;abc", { note("|4;1;abc") } },
        { "4;1;5x", { note("|4;1;5x") } },
        { "4;1;+-5", { note("|4;1;+-5") } },
        { "4;1;99999999999999999999", { note("|4;1;99999999999999999999") } },
        { "4", { note("|4") } },
        { "hello", { note("|hello") } },
        { "caf\xc3\xa9 done", { note("|caf\xc3\xa9 done") } },
        // Nothing at all.
        { "", {} },
        { "bad\xff", {} },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        h.feed(osc("9;" + c.payload));
        // Comparing the full call list also shows that a text taken as progress is not sent as a
        // notification too.
        EXPECT_EQ(h.delegate.calls, c.calls) << c.payload;
    }
}

TEST(TerminalOsc, NotifyCommandCarriesTitleAndBody)
{
    struct Case {
        std::string payload;
        std::vector<std::string> notes;
    };
    // The title ends at the first semicolon after the keyword and the rest is the body, so
    // "Build;done;ok" gives "Build" and "done;ok". Both may be empty, but the separator must be
    // there. The keyword is case-sensitive, and a body that is not UTF-8 drops the notification.
    const std::vector<Case> cases = {
        { "notify;Build;done", { "Build|done" } },
        { "notify;Build;done;ok", { "Build|done;ok" } },
        { "notify;;", { "|" } },
        { "notify;T\xc3\xadtulo;b;;c", { "T\xc3\xadtulo|b;;c" } },
        { "notify;Build", {} },
        { "Notify;a;b", {} },
        { "notify;a;\xff", {} },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        h.feed(osc("777;" + c.payload));
        EXPECT_EQ(h.delegate.details("notify"), c.notes) << c.payload;
    }
}

TEST_F(TerminalFixture, WithoutADelegateOnlyTitlesAreKept)
{
    t().setDelegate(nullptr);
    // With a delegate attached, the commands ahead of the title would call it for notifications,
    // progress, the clipboard, an image and other content. Here they must pass without touching
    // the null pointer. The title is state of the terminal itself, so it is kept.
    feed(osc("9;hello") + osc("9;4;1;5") + osc("777;notify;a;b") + osc("52;c;aGk=") + osc("52;c;?")
        + osc("1337;File=inline=1:aGk=") + osc("1337;A=b") + osc("2;kept"));
    t().setDelegate(&delegate);
    EXPECT_EQ(t().terminalTitle, "kept");
    feed("x");
    EXPECT_EQ(row(0), "x") << "the terminal goes on";
}

// ---- Prompt marks -------------------------------------------------------------------------------

TEST_F(TerminalFixture, PromptStartsAndEndsMarkTheCursorLine)
{
    // This marks row 0. The two line ends that follow put the cursor on row 2, where the later B
    // and the A with an extra argument leave their marks; C and D leave none.
    feed(osc("133;A"));
    feed("$ ls\r\nout\r\n");
    feed(osc("133;C") + osc("133;D;0") + osc("133;B"));
    feed(osc("133;A;cl=m") + "$ " + osc("133;B") + "\r\n\r\n");
    // The cursor is now on row 4. An empty command and lower-case letters leave no mark there,
    // which the list and the loop below confirm.
    feed(osc("133;") + osc("133;a") + osc("133;b"));

    EXPECT_EQ(t().promptMarkRows(), (std::vector<std::int64_t> { 0, 2 }));
    for (std::int64_t row = 0; row < 5; ++row)
        EXPECT_EQ(buffer().lines().read(row).promptEndMark, row == 2) << row;
    // Erasing the rows below takes their marks with their text.
    feed("\x1b[2;1H\x1b[J");
    EXPECT_FALSE(buffer().lines().read(2).promptEndMark);
    EXPECT_FALSE(buffer().lines().read(2).promptMark);
    // Marks row 2 again, then parks the cursor on the last row so that the two line ends below
    // scroll by two lines.
    feed("\x1b[3;1H" + osc("133;A") + "\x1b[5;1H");
    EXPECT_EQ(t().visiblePromptMarkRows(), (std::vector<std::int64_t> { 0, 2 }));

    // Marks move with their lines into the scrollback; the visible list follows the view.
    feed("\r\n\r\n");
    // With a base of 2 the view starts at buffer row 2, so the mark there shows as row 0 and the
    // one on buffer row 0 is out of sight. Moving the view up to 1 shows it as 2 - 1 = row 1.
    ASSERT_EQ(buffer().yBase(), 2);
    EXPECT_EQ(t().promptMarkRows(), (std::vector<std::int64_t> { 0, 2 }));
    EXPECT_EQ(t().visiblePromptMarkRows(), (std::vector<std::int64_t> { 0 }));
    buffer().setYDisp(1);
    EXPECT_EQ(t().visiblePromptMarkRows(), (std::vector<std::int64_t> { 1 }));
}

TEST_F(TerminalFixture, APromptMarkIsNotAChangeOfTheCells)
{
    const std::uint64_t before = buffer().lines().read(0).generation();
    // Cleared before the mark is set, so a range found afterwards could come from the mark alone.
    t().clearDirtyRanges();
    feed(osc("133;A"));
    EXPECT_TRUE(buffer().lines().read(0).promptMark);
    EXPECT_EQ(buffer().lines().read(0).generation(), before);
    EXPECT_FALSE(t().dirtyRange());
}

// ---- Inline images ------------------------------------------------------------------------------

struct ImageRequest {
    std::string data;
    ImageSizeRequest width;
    ImageSizeRequest height;
    bool preserveAspectRatio;
    friend bool operator==(const ImageRequest&, const ImageRequest&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. A size
// prints as the number of its kind, a slash and its value.
void PrintTo(const ImageRequest& r, std::ostream* os)
{
    const auto size = [](ImageSizeRequest s) { return std::to_string(static_cast<int>(s.kind)) + "/" + std::to_string(s.value); };
    *os << r.data << " " << size(r.width) << " x " << size(r.height) << (r.preserveAspectRatio ? " keep" : " stretch");
}

struct ImageDelegate : RecordingDelegate {
    std::vector<ImageRequest> images;
    void createImage(Terminal& source, std::span<const std::uint8_t> data, ImageSizeRequest width, ImageSizeRequest height,
        bool preserveAspectRatio) override
    {
        // The base class call keeps the log going, so count() works here too. The bytes are then
        // copied because a span does not own them.
        RecordingDelegate::createImage(source, data, width, height, preserveAspectRatio);
        images.push_back({ std::string(data.begin(), data.end()), width, height, preserveAspectRatio });
    }
};

TEST(TerminalOsc, InlineImagesAskTheHostForTheirSize)
{
    using S = ImageSizeRequest;
    const S automatic = S::automatic();
    // A size out of range falls back to automatic without spoiling the rest: 4095px, 100% and 199
    // cells are taken, while 5000px, 0px, 101%, 200 cells, 0 and -3 are not. "7x" and a bare "%"
    // or "px" are automatic as well, yet "+7" reads as 7. The aspect ratio is kept when the
    // argument is absent or "1"; "0" and "true" both give false.
    struct Case {
        std::string arguments;
        std::optional<ImageRequest> image;
    };
    // "aGk=" is the two bytes "hi".
    const std::vector<Case> cases = {
        { "inline=1;width=50%;height=10", ImageRequest { "hi", S::percent(50), S::cells(10), true } },
        { "inline=1", ImageRequest { "hi", automatic, automatic, true } },
        { "inline=1;width=auto;height=auto", ImageRequest { "hi", automatic, automatic, true } },
        { "inline=1;width=640px;height=4095px", ImageRequest { "hi", S::pixels(640), S::pixels(4095), true } },
        { "inline=1;width=5000px;height=0px", ImageRequest { "hi", automatic, automatic, true } },
        { "inline=1;width=100%;height=101%", ImageRequest { "hi", S::percent(100), automatic, true } },
        { "inline=1;width=199;height=200", ImageRequest { "hi", S::cells(199), automatic, true } },
        { "inline=1;width=0;height=-3", ImageRequest { "hi", automatic, automatic, true } },
        { "inline=1;width=+7;height=7x", ImageRequest { "hi", S::cells(7), automatic, true } },
        { "inline=1;width=%;height=px", ImageRequest { "hi", automatic, automatic, true } },
        { "name=YS5wbmc=;size=2;inline=1;preserveAspectRatio=0", ImageRequest { "hi", automatic, automatic, false } },
        { "inline=1;preserveAspectRatio=1", ImageRequest { "hi", automatic, automatic, true } },
        { "inline=1;preserveAspectRatio=true", ImageRequest { "hi", automatic, automatic, false } },
        // A later value replaces an earlier one.
        { "inline=1;width=3;width=4", ImageRequest { "hi", S::cells(4), automatic, true } },
        // A piece without "=" ends the arguments; what came before it stands.
        { "inline=1;bogus;width=3", ImageRequest { "hi", automatic, automatic, true } },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        ImageDelegate images;
        h.t().setDelegate(&images);
        h.feed(osc("1337;File=" + c.arguments + ":aGk="));
        // Fatal on failure, since the next check reads element 0.
        ASSERT_EQ(images.images.size(), 1u) << c.arguments;
        EXPECT_EQ(images.images[0], *c.image) << c.arguments;
        EXPECT_EQ(images.count("osc1337Content"), 0u);
        // Detaches the delegate before the closing brace, where images is destroyed ahead of h
        // because it was declared later.
        h.t().setDelegate(nullptr);
    }
}

TEST(TerminalOsc, OtherContentGoesToTheHostWhole)
{
    struct Case {
        std::string payload;
        std::vector<DelegateCall> calls;
    };
    const auto content = [](std::string payload) { return DelegateCall { "osc1337Content", std::move(payload) }; };
    // File content reaches the host as raw text unless its arguments say inline=1. In
    // "File=bogus;inline=1" the arguments end at "bogus", so inline=1 is not seen. Content that
    // does count as inline is not passed on raw when it fails: without a colon, or with unpadded
    // data, it is dropped. Other content needs an equals sign and valid UTF-8.
    const std::vector<Case> cases = {
        { "CurrentDir=/tmp", { content("CurrentDir=/tmp") } },
        { "SetUserVar=a=Yg==", { content("SetUserVar=a=Yg==") } },
        { "File=size=2:aGk=", { content("File=size=2:aGk=") } },
        { "File=inline=0:aGk=", { content("File=inline=0:aGk=") } },
        { "File=bogus;inline=1:aGk=", { content("File=bogus;inline=1:aGk=") } },
        // Dropped.
        { "File=inline=1", {} },
        { "File=inline=1:aGk", {} },
        { "NoEquals", {} },
        { "", {} },
        { "K\xff=1", {} },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        h.feed(osc("1337;" + c.payload));
        EXPECT_EQ(h.delegate.calls, c.calls) << c.payload;
    }
}

} // namespace
} // namespace Marrowick::Testing
