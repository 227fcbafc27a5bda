// The Markdown web view through its library, as the application loads it: what the page renders
// (sanitized, resources under the document's folder only), when it renders, the messages it takes
// and the navigations it keeps in the page; and the preview over a coordinator.
#include "EditorUI/MarkdownWeb/MarkdownPageScripts.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/MarkdownPreviewView.h"
#include "EditorUI/Views/MarkdownWebLibrary.h"

#include "EventLoopTestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace EditorUI {
namespace {

using Testing::processEventsUntil;

// In milliseconds, for waits that hang on the engine starting, loading or answering. Waits without
// it use the helper's own limit.
constexpr int engineTimeoutMs = 30000;

// Gives each test a view of its own, made through the library, and records what its callbacks
// report in the order it comes. Tests change the view with setInputs, then wait on these lists or
// ask the page itself with a script.
class MarkdownWebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made without a parent, so the unique_ptr is its one owner; a parent widget would delete
        // it as well.
        view.reset(MarkdownWebLibrary::create(nullptr));
        ASSERT_NE(view, nullptr) << MarkdownWebLibrary::errorString().toStdString();
        view->onRendered = [this](qint64 revision) { renders.push_back(revision); };
        view->onScrollChange = [this](double y) { scrolls.push_back(y); };
        view->onOpenLink = [this](const QUrl& url) { links.push_back(url); };
        // The scroll tests need documents taller than this viewport, or the page could not scroll
        // to the offsets they ask for.
        view->resize(700, 500);
        view->show();
    }

    // The script's answer comes later through a callback, so this runs the event loop until it is
    // there. The shared pointer keeps the storage alive for an answer that comes after the wait
    // has given up. The optional tells no answer from an answer that is itself an empty QVariant.
    // A timeout records a failure and returns an empty QVariant, which reads as 0, false or an
    // empty string.
    QVariant eval(const QString& script)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        view->runScript(script, [result](const QVariant& value) { *result = value; });
        EXPECT_TRUE(processEventsUntil([&] { return result->has_value(); }, engineTimeoutMs)) << script.toStdString();
        return result->value_or(QVariant());
    }
    // Asks the page afresh at each check, so the condition may run many times and must not change
    // anything.
    bool evalUntil(const QString& condition)
    {
        return processEventsUntil([&] { return eval(condition).toBool(); }, engineTimeoutMs);
    }
    // Gives the view new inputs and waits for the render they cause. The token is fixed, so the
    // revision or the theme must differ from the last call; with both unchanged no render comes
    // and the wait fails.
    void render(const QString& markdown, qint64 revision, const QString& theme = QStringLiteral("light"), const QString& folder = {})
    {
        // Counted before the inputs are set, so a render reported at any moment after that is
        // seen.
        const std::size_t before = renders.size();
        // The order is text, theme, document folder, token, revision and the offset to restore;
        // zero leaves the page at its top.
        view->setInputs({ markdown, theme, folder, QStringLiteral("file:///doc.md"), revision, 0 });
        ASSERT_TRUE(processEventsUntil([&] { return renders.size() > before; }, engineTimeoutMs));
    }

    // Null if the library could not make a view; SetUp then fails and the test body does not run.
    std::unique_ptr<MarkdownWebViewHandle> view;
    // The revision of each finished render, so its size counts the renders and its last entry
    // names the latest.
    std::vector<qint64> renders;
    std::vector<double> scrolls;
    // Links the page passed on. The fixture stores them and opens nothing.
    std::vector<QUrl> links;
};

// The width tells the images apart: a test reads naturalWidth in the page, where 0 means that no
// image was loaded.
void writePng(const QString& path, int width)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG"));
}

// Raw HTML, event attributes and script links are dropped; relative images load from the
// document's folder, never through a link out of it.
TEST_F(MarkdownWebViewTest, RendersSanitizedMarkdownWithResourcesFromTheDocumentFolderOnly)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/docs";
    writePng(folder + "/images/dot.png", 7);
    // The width 9 differs from the 7 of the inner image, so a test can tell which file was loaded.
    writePng(root.path() + "/outside.png", 9);
    ASSERT_TRUE(QFile::link(root.path() + "/outside.png", folder + "/leak.png"));
    // The placeholder becomes the temporary folder, so the file URL names an image that does exist
    // and is refused for its place. Each way to run a script sets window.pwned to a number of its
    // own, so the value found tells which one ran.
    const QString markdown = QStringLiteral(
        "# Title\n\n"
        "- [x] done\n- [ ] open\n\n"
        "![dot](images/dot.png) ![leak](leak.png) ![climb](../outside.png) ![missing](nope.png)\n\n"
        "<img alt=\"file\" src=\"file://%1/outside.png\">\n\n"
        "[rel](notes/other.md) [web](https://example.org/) [bad](javascript:window.pwned=3)\n\n"
        "<script>window.pwned = 1</script>\n\n"
        "<img alt=\"raw\" src=\"images/dot.png\" onerror=\"window.pwned = 2\" onload=\"window.pwned = 5\">\n\n"
        "<a id=\"raw\" href=\"javascript:window.pwned=4\">raw</a> <iframe src=\"https://example.org/\"></iframe>\n").arg(root.path());
    render(markdown, 1, QStringLiteral("light"), folder);

    EXPECT_EQ(eval("document.querySelector('h1').textContent").toString(), QStringLiteral("Title"));
    EXPECT_EQ(eval("document.querySelectorAll('input[type=checkbox]:checked').length").toInt(), 1);
    // A relative address becomes a zirko-md URL on the doc host, the one the resolver maps to the
    // document's folder.
    EXPECT_EQ(eval("document.querySelector('img[alt=dot]').getAttribute('src')").toString(), QStringLiteral("zirko-md://doc/images/dot.png"));
    EXPECT_EQ(eval("document.querySelector('a[href$=\"other.md\"]').getAttribute('href')").toString(), QStringLiteral("zirko-md://doc/notes/other.md"));
    // An image counts as complete when it has failed, too. Without this wait a width of 0 could
    // just mean that it is still loading.
    ASSERT_TRUE(evalUntil("Array.from(document.images).every(function (i) { return i.complete; })"));
    EXPECT_EQ(eval("document.querySelector('img[alt=dot]').naturalWidth").toInt(), 7);
    // The raw HTML image itself stays and loads; what goes is its handlers, checked below.
    EXPECT_EQ(eval("document.querySelector('img[alt=raw]').naturalWidth").toInt(), 7);
    for (const char* refused : { "leak", "climb", "missing", "file" })
        EXPECT_EQ(eval(QStringLiteral("document.querySelector('img[alt=%1]').naturalWidth").arg(refused)).toInt(), 0) << refused;

    // The selector spares scripts with a src, since the viewer page loads its own that way.
    EXPECT_EQ(eval("document.querySelectorAll('script:not([src]), iframe, [onerror], [onload]').length").toInt(), 0);
    // The empty string stands in for anchors without an href, for which getAttribute gives null.
    EXPECT_EQ(eval("Array.from(document.querySelectorAll('a')).filter(function (a) { return /^javascript:/i.test(a.getAttribute('href') || ''); }).length").toInt(), 0);
    // Clicking what is left of the script links runs nothing either.
    eval("Array.from(document.querySelectorAll('a:not([href^=http])')).forEach(function (a) { a.click(); })");
    // typeof gives the word undefined as a string, which a script that failed to answer would not.
    EXPECT_EQ(eval("typeof window.pwned").toString(), QStringLiteral("undefined"));
    // The policy forbids a script the page did not bring, even one a document smuggles in.
    eval("window.violations = 0; document.addEventListener('securitypolicyviolation', function () { ++window.violations; });"
         "var s = document.createElement('script'); s.textContent = 'window.pwned = 6'; document.body.appendChild(s); true");
    // The report shows that the policy stopped the script. An undefined value alone would not tell
    // a refused script from one that never got that far.
    EXPECT_TRUE(evalUntil("window.violations > 0"));
    EXPECT_EQ(eval("typeof window.pwned").toString(), QStringLiteral("undefined"));
}

// The text alone never renders: the token, the revision or the theme must change.
TEST_F(MarkdownWebViewTest, RendersOnlyForANewTokenRevisionOrTheme)
{
    // Before the page has loaded: the first render happens when it has, with the latest text.
    view->setInputs({ QStringLiteral("first"), QStringLiteral("light"), {}, QStringLiteral("t"), 1, 0 });
    // Token, revision and theme are those of the line before. The newer text still wins, because
    // nothing has been rendered yet.
    view->setInputs({ QStringLiteral("latest"), QStringLiteral("light"), {}, QStringLiteral("t"), 1, 0 });
    ASSERT_TRUE(processEventsUntil([&] { return !renders.empty(); }, engineTimeoutMs));
    EXPECT_EQ(eval("document.getElementById('content').textContent.trim()").toString(), QStringLiteral("latest"));

    // This signature has been rendered already, so the call must cause no render.
    view->setInputs({ QStringLiteral("same signature"), QStringLiteral("light"), {}, QStringLiteral("t"), 1, 0 });
    view->setInputs({ QStringLiteral("raised"), QStringLiteral("light"), {}, QStringLiteral("t"), 2, 0 });
    ASSERT_TRUE(processEventsUntil([&] { return renders.size() == 2; }, engineTimeoutMs));
    // Had the repeated signature rendered as well, revision 1 would stand here twice.
    EXPECT_EQ(renders, (std::vector<qint64> { 1, 2 }));
    EXPECT_EQ(eval("document.getElementById('content').textContent.trim()").toString(), QStringLiteral("raised"));

    // Text, token and revision stay as they are, so the theme alone causes the third render.
    view->setInputs({ QStringLiteral("raised"), QStringLiteral("dark"), {}, QStringLiteral("t"), 2, 0 });
    ASSERT_TRUE(processEventsUntil([&] { return renders.size() == 3; }, engineTimeoutMs));
    EXPECT_EQ(eval("document.documentElement.getAttribute('data-theme')").toString(), QStringLiteral("dark"));
    // The theme is set in two places, the attribute on the root element and the address of the
    // theme element, and both must follow.
    EXPECT_TRUE(eval("document.getElementById('theme').getAttribute('href')").toString().contains(QStringLiteral("dark")));
}

// A render rebuilds only the blocks that changed, and ends with the same page a render from
// nothing makes: references, list numbers and raw HTML that spans blocks included, everything
// new sanitized.
TEST_F(MarkdownWebViewTest, AnEditRendersTheSameContentAsARenderFromNothing)
{
    const QString body = QStringLiteral("# Title\n\nFirst [ref] paragraph.\n\n- [x] done\n- [ ] open\n\n```cpp\nint a;\n```\n\n"
                                        "| a | b |\n|---|---|\n| 1 | 2 |\n\nLast paragraph.\n");
    // One step from a text to the next. A count of -1 means that the number of new nodes is not
    // checked, just the resulting page.
    struct Edit {
        const char* name;
        QString before;
        QString after;
        // How many nodes the edit makes anew, when it is known.
        int made = -1;
    };
    // The count covers direct children of the content element, text nodes included. markdown-it
    // ends a block's HTML with a line break, which becomes a text node, so one rebuilt block
    // counts 2: its element and the text after it. Removing a block makes nothing new and counts
    // 0.
    const Edit edits[] = {
        { "a word in the middle", body, QString(body).replace("done", "finished"), 2 },
        { "a line typed at the end", body, body + "\nTyped.\n", 2 },
        { "a block put first", body, "Intro.\n\n" + body, 2 },
        { "a block removed", body, QString(body).replace("- [x] done\n- [ ] open\n\n", ""), 0 },
        { "a reference defined below its use", body, body + "\n[ref]: https://example.org/ref\n", 2 },
        { "a list renumbered", "3. a\n4. b\n\nafter\n", "7. a\n4. b\n\nafter\n", 2 },
        { "raw HTML around blocks", "<div class=\"box\">\n\n*inside*\n\n</div>\n\nafter\n",
            "<div class=\"box\">\n\n*inside* more\n\n</div>\n\nafter\n", 2 },
        { "an element left open", "a <b>bold\n\nnext\n\nlast\n", "a <b>bold\n\nnext edited\n\nlast\n" },
        { "a fence left open", "text\n\n```\ncode\n\nmore\n", "text\n\n```\ncode\n\nmore typed\n", 2 },
        { "a stray end tag of the segments", "a\n\n</zirko-segment>\n\nb\n", "a\n\n</zirko-segment>\n\nb c\n" },
        { "a raw image with handlers", body, body + "\n<img alt=\"x\" src=\"x.png\" onerror=\"window.pwned = 1\">\n", 2 },
        { "everything removed", body, QString(), 0 },
        { "a fence opened above the blocks below", body, QString(body).replace("- [x] done", "```\n- [x] done") },
        { "a raw block opened above the blocks below", "a\n\nb\n\nc\n", "a\n\n<pre>\nb\n\nc\n" },
        { "a list item joining the list below", "para\n\n- b\n\nend\n", "- a\n\n- b\n\nend\n" },
        { "an underline typed under a paragraph", "a\n\nb\n\nc\n", "a\n\nb\n===\n\nc\n", 2 },
        { "a definition changed between its uses", "[r]\n\n[r]: /one\n\n[r]\n", "[r]\n\n[r]: /two\n\n[r]\n" },
        { "carriage returns", "a\r\n\r\nb\r\n\r\nc\r\n", "a\r\n\r\nb typed\r\n\r\nc\r\n", 2 },
    };
    // Compares the markup as a whole, so attributes and the white space between blocks have to
    // match too.
    const QString html = QStringLiteral("document.getElementById('content').innerHTML");
    // Shared by all cases and raised for each of the five renders in a case, since a repeated
    // revision would not render.
    qint64 revision = 0;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Empties the page, so that no node of the case before is taken over into this one.
        render(QString(), ++revision);
        render(edit.before, ++revision);
        // Marks every node on the page, to tell kept nodes from new ones.
        eval("Array.from(document.getElementById('content').childNodes).forEach(function (n) { n.kept = true; }); true");
        render(edit.after, ++revision);
        // The marks are script properties and not attributes, so they do not show in innerHTML and
        // cannot upset the comparison below.
        const QString patched = eval(html).toString();
        // Has to be read before the next render, which empties the page and takes the marked nodes
        // with it.
        const int made = eval("Array.from(document.getElementById('content').childNodes).filter(function (n) { return !n.kept; }).length").toInt();
        // With the page empty there is nothing to keep, so the render after it builds everything
        // and gives the markup to compare with.
        render(QString(), ++revision);
        render(edit.after, ++revision);
        EXPECT_EQ(patched, eval(html).toString());
        if (edit.made >= 0) {
            EXPECT_EQ(made, edit.made);
        }
    }
    EXPECT_EQ(eval("document.querySelectorAll('#content [onerror], #content script').length").toInt(), 0);
    EXPECT_EQ(eval("typeof window.pwned").toString(), QStringLiteral("undefined"));
}

// Chains of random edits over lines that make and break blocks (fences, lists, raw HTML,
// definitions, underlines) end, after each edit, with the page a render from nothing makes.
TEST_F(MarkdownWebViewTest, RandomEditsRenderAsARenderFromNothing)
{
    // Waits until the page has loaded and rendered once, because the script below calls the viewer
    // object directly.
    render(QString(), 1);
    // Runs wholly inside the page, which saves a round trip per render. Each of 300 rounds makes a
    // text and five edits of it, renders the six in a row, then renders each again from an empty
    // page and compares. The seed is fixed, so a run repeats the same texts. A mismatch returns
    // the chain of texts up to the one that differs, since the result may depend on all that came
    // before it.
    const QVariant mismatch = eval(QStringLiteral(R"((function () {
        var pieces = ['# H', 'para text', 'more *text*', '', '- item', '- [ ] task', '  indented', '1. one', '3. three', '```', '~~~', 'code',
            '    icode', '> quote', '===', '---', '| a | b |', '|---|---|', '| 1 | 2 |', '<div>', '</div>', '<pre>', '</pre>', '<!--', '-->',
            '[ref]: https://example.org/x', '[ref]: /y', 'see [ref] and [other]', '[other]: /o', 'a <b>bold', '</b>', 'https://example.org/l',
            '\t', '  - nested', 'lazy', 'cr\r', '> [q]: /q', '<script>', '</script>', '*'];
        var seed = 61;
        function random(n) { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed % n; }
        function lines(n) { var made = []; while (made.length < n) made.push(random(3) === 0 ? '' : pieces[random(pieces.length)]); return made; }
        var content = document.getElementById('content');
        function show(text) { window.ZirkoViewer.render(text, { theme: 'light' }); return content.innerHTML; }
        for (var round = 0; round < 300; round++) {
            var current = lines(5 + random(30));
            var texts = [current.join('\n')];
            for (var edit = 0; edit < 5; edit++) {
                current = current.slice();
                var at = random(current.length + 1);
                if (random(2) === 0) current.splice.apply(current, [at, random(3)].concat(lines(random(3))));
                else if (at < current.length) current[at] += pieces[random(pieces.length)];
                texts.push(current.join('\n') + (random(2) ? '\n' : ''));
            }
            show('');
            var patched = texts.map(show);
            for (var i = 0; i < texts.length; i++) {
                show('');
                if (show(texts[i]) !== patched[i]) return JSON.stringify(texts.slice(0, i + 1));
            }
        }
        return 'none';
    })())"));
    // A mismatch prints the chain as JSON, with the differing text last. A script that stopped
    // with an error would not give this word either.
    EXPECT_EQ(mismatch.toString(), QStringLiteral("none"));
}

// A long document from nothing shows its first screens at once and the rest in pieces; a stored
// offset far down is laid out before it is restored, and an edit while pieces are still to come
// loses none of them.
TEST_F(MarkdownWebViewTest, ALongDocumentComesInPiecesAndEndsAsOneRenderWouldMakeIt)
{
    QString text;
    // One second-level heading in each part makes the count of headings a measure of progress: 600
    // means that the last piece has come.
    for (int part = 1; part <= 600; ++part)
        text += QStringLiteral("## Part %1\n\nParagraph %1 with *emphasis* and a [reference].\n\n").arg(part);
    // Every part uses this reference and the definition stands after the last one, so a piece
    // parsed on its own would leave the brackets as plain text.
    text += QStringLiteral("[reference]: https://example.org/defined-at-the-end\n");
    // Renders the text in one go with the page's own parser and sanitizer and compares inside the
    // page, so that two long strings need not come back. It is a function expression; the tests
    // append the argument in brackets to call it.
    const QString expected = QStringLiteral(
        "(function (text) { return DOMPurify.sanitize(window.markdownit({ html: true, linkify: true }).use(window.markdownitTaskLists).render(text))"
        " === document.getElementById('content').innerHTML; })");
    const QString headings = QStringLiteral("document.querySelectorAll('#content h2').length");

    // Set directly and not through render(), which has no way to pass an offset to restore.
    view->setInputs({ text, QStringLiteral("light"), {}, QStringLiteral("file:///long.md"), 1, 20000 });
    ASSERT_TRUE(processEventsUntil([&] { return renders.size() == 1; }, engineTimeoutMs));
    // How many headings are there at this point depends on how far the pieces have come, so more
    // than none is all that can be asked.
    EXPECT_GT(eval(headings).toInt(), 0);
    ASSERT_TRUE(evalUntil(headings + " === 600"));
    // jsonString turns the text into a script literal, with its quotes and line breaks escaped.
    EXPECT_TRUE(eval(expected + "(" + MarkdownPageScripts::jsonString(text) + ")").toBool());
    // A browser limits a scroll to the height laid out so far, so this offset is reached only once
    // enough of the document is there.
    EXPECT_TRUE(evalUntil("window.scrollY === 20000"));

    // The first screens, before the whole text is parsed, know the definitions made further down.
    EXPECT_EQ(eval("window.ZirkoViewer.render('', { theme: 'light' }); window.ZirkoViewer.render(" + MarkdownPageScripts::jsonString(text)
                  + ", { theme: 'light' }); document.querySelectorAll('#content h2').length < 600 && document.querySelector('#content p a').getAttribute('href')")
                  .toString(),
        QStringLiteral("https://example.org/defined-at-the-end"));

    // From nothing again, then at once an edit at the top.
    render(QString(), 2);
    // Returns when the render is reported, which may be before the last pieces are in; the edit
    // can then meet a page still being filled.
    render(text, 3);
    const QString edited = "Intro.\n\n" + text;
    render(edited, 4);
    ASSERT_TRUE(evalUntil(headings + " === 600"));
    // Compared with the edited text, so a piece that was lost, doubled or left over from the
    // earlier text would show.
    EXPECT_TRUE(eval(expected + "(" + MarkdownPageScripts::jsonString(edited) + ")").toBool());
}

TEST_F(MarkdownWebViewTest, MessagesAndNavigationsStayWithTheView)
{
    // The 400 short paragraphs make the page much taller than the view, so that it can scroll to
    // the offsets used below.
    render(QStringLiteral("[web](https://example.org/page) [mail](mailto:a@example.org)\n\n") + QStringLiteral("line\n\n").repeated(400), 1);

    // Messages through the handler the page scripts see, in order, malformed ones dropped.
    eval("var h = window.webkit.messageHandlers.zirko;"
         "h.postMessage({ type: 'other', y: 1 }); h.postMessage({ type: 'scroll', y: -5 }); h.postMessage({ type: 'scroll', y: 'x' });"
         "h.postMessage('scroll'); h.postMessage({ type: 'scroll', y: 300 }); true");
    // Of the five messages two are well formed, -5, which is raised to 0, and 300. The last one
    // posted is a good one, so once it has come the malformed ones before it have had their turn.
    ASSERT_TRUE(processEventsUntil([&] { return scrolls.size() >= 2; }, engineTimeoutMs));
    EXPECT_EQ(scrolls, (std::vector<double> { 0, 300 }));
    // Scrolling the page reports where it stopped.
    eval("window.scrollTo(0, 250); true");
    // The offset differs from the 300 reported by message, so this entry must come from the page's
    // own scrolling.
    ASSERT_TRUE(processEventsUntil([&] { return scrolls.size() == 3; }, engineTimeoutMs));
    EXPECT_EQ(scrolls.back(), 250);

    // A followed link leaves through the callback; the page stays.
    eval("document.querySelector('a[href^=https]').click(); true");
    ASSERT_TRUE(processEventsUntil([&] { return !links.empty(); }, engineTimeoutMs));
    EXPECT_EQ(links.front(), QUrl("https://example.org/page"));
    // Navigations the page starts itself leave the viewer where it is. (The engine reports them
    // as link clicks: the preview lets only web and mail links out, and the page runs no script
    // of the document's.)
    eval("window.location.href = 'https://example.org/script'; true");
    eval("window.open('https://example.org/popup'); true");
    // The viewer's own scheme is no pass: another host under it must not replace the page either.
    eval("window.location.href = 'zirko-md://other/page.html'; true");
    // Checks the viewer object as well as the address, so a page that was loaded anew without its
    // scripts would fail too.
    EXPECT_TRUE(evalUntil("typeof window.ZirkoViewer === 'object' && location.href === 'zirko-md://app/index.html'"));
    eval("window.webkit.messageHandlers.zirko.postMessage({ type: 'openLink', url: 'https://example.org/message' }); true");
    // At least two and not exactly two, because the navigations above may be reported as link
    // clicks and add entries of their own.
    ASSERT_TRUE(processEventsUntil([&] { return links.size() >= 2; }, engineTimeoutMs));
    EXPECT_EQ(links.back(), QUrl("https://example.org/message"));
}

// The preview over a coordinator: theme names by mode, the reader's place kept across previews,
// and only web and mail links handed to the desktop.
class LinkReceiver final : public QObject {
    Q_OBJECT
public:
    // The URLs handed to the desktop, in order. Public, so the test reads it directly.
    std::vector<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by name through the meta-object, so it must stay a slot and
    // match the string given to setUrlHandler. That is also why the class needs Q_OBJECT and the
    // moc include at the end.
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST(MarkdownPreviewViewTest, ThemeNameFollowsTheModeAndOnlyWebAndMailLinksLeave)
{
    using EditorEngine::EditorThemeMode;
    // Named colour themes fold into the two names the page knows: tokyoNight gives dark,
    // githubLight gives light.
    const std::pair<EditorThemeMode, const char*> modes[] = {
        { EditorThemeMode::dark, "dark" }, { EditorThemeMode::tokyoNight, "dark" }, { EditorThemeMode::catppuccinMocha, "dark" },
        { EditorThemeMode::light, "light" }, { EditorThemeMode::githubLight, "light" }, { EditorThemeMode::solarizedLight, "light" },
    };
    for (const auto& [mode, name] : modes) {
        // The coordinator gets its text directly; the path serves as a name, and the test writes
        // no such file.
        EditorCoordinator coordinator(QStringLiteral("# a"), EditorDomain::EditorDocumentDescriptor::file("/tmp/a.md"), mode, true);
        EXPECT_EQ(MarkdownPreviewView::themeName(coordinator), QString::fromLatin1(name)) << int(mode);
    }
    // What leaves is a short list, http, https and mailto, and any other scheme here stays, the
    // unknown x-custom-app too. The capital HTTPS passes because QUrl puts schemes in lower case.
    const std::pair<const char*, bool> urls[] = {
        { "https://example.org/", true }, { "http://example.org/", true }, { "mailto:a@example.org", true }, { "HTTPS://example.org/", true },
        { "file:///etc/passwd", false }, { "ssh://host/", false }, { "smb://host/share", false }, { "zirko-md://doc/a.md", false },
        { "javascript:alert(1)", false }, { "tel:123", false }, { "x-custom-app:run", false },
    };
    for (const auto& [url, leaves] : urls)
        EXPECT_EQ(MarkdownPreviewView::opensOutside(QUrl(QString::fromLatin1(url))), leaves) << url;
}

// Two previews follow each other over one coordinator. The offset lives in the coordinator, so it
// outlasts the view that reported it.
TEST(MarkdownPreviewViewTest, KeepsTheReadersPlaceAndOpensOnlyWebLinks)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/README.md";
    EditorCoordinator coordinator(QStringLiteral("[web](https://example.org/w) [tel](tel:123) [ftp](ftp://example.org/f)\n\n")
                                      + QStringLiteral("line\n\n").repeated(400),
        EditorDomain::EditorDocumentDescriptor::file(path), EditorEngine::EditorThemeMode::tokyoNight, true);
    // Taken from the file's path alone; README.md is never written to the folder.
    EXPECT_EQ(coordinator.markdownDocumentDirectory(), folder.path());
    coordinator.setMarkdownViewStyle(EditorDomain::MarkdownViewStyle::preview);
    LinkReceiver receiver;
    // tel and ftp get a handler too, although they must not be opened: a link let through by
    // mistake is then recorded and starts no program on the desktop.
    for (const char* scheme : { "https", "tel", "ftp" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &receiver, "open");

    // Takes the view as an argument, because the two previews are asked in turn.
    const auto eval = [](MarkdownWebViewHandle* view, const QString& script) {
        auto result = std::make_shared<std::optional<QVariant>>();
        view->runScript(script, [result](const QVariant& value) { *result = value; });
        EXPECT_TRUE(processEventsUntil([&] { return result->has_value(); }, engineTimeoutMs));
        return result->value_or(QVariant());
    };
    // What the reader sees: whether the page shows the document, and how far down. Asked of the
    // page itself: a kept page can finish its render before a callback set once the view
    // appears would hear of it.
    const QString shown = QStringLiteral("(document.getElementById('content').style.visibility === 'hidden' ? 'hidden' : 'shown') + '|' + "
                                         "document.getElementById('content').textContent.trim().slice(0, 11) + '|' + window.scrollY");
    auto first = std::make_unique<MarkdownPreviewView>(&coordinator);
    first->resize(600, 400);
    first->show();
    // The page is not there as soon as show() returns, so the handle has to be waited for before
    // it is used.
    ASSERT_TRUE(processEventsUntil([&] { return first->webView() != nullptr; }));
    // The script cuts the text to 11 characters, just the length of the three link names with
    // their two spaces, and adds the offset, 0 for a first visit.
    ASSERT_TRUE(processEventsUntil([&] { return eval(first->webView(), shown).toString() == QStringLiteral("shown|web tel ftp|0"); }, engineTimeoutMs))
        << eval(first->webView(), shown).toString().toStdString();
    // tokyoNight reaches the page as dark.
    EXPECT_EQ(eval(first->webView(), "document.documentElement.getAttribute('data-theme')").toString(), QStringLiteral("dark"));
    eval(first->webView(), "Array.from(document.querySelectorAll('a')).forEach(function (a) { a.click(); }); true");
    ASSERT_TRUE(processEventsUntil([&] { return !receiver.opened.empty(); }, engineTimeoutMs));
    eval(first->webView(), "window.scrollTo(0, 333); true");
    ASSERT_TRUE(processEventsUntil([&] { return coordinator.markdownPreviewScrollY() == 333; }, engineTimeoutMs));
    // Checked after the scroll report has come, which gives the tel and ftp clicks made earlier
    // time to show up. One entry means that neither got through.
    EXPECT_EQ(receiver.opened, (std::vector<QUrl> { QUrl("https://example.org/w") }));
    // Handlers hold for the whole process, so they must go before the receiver does at the end of
    // the test.
    for (const char* scheme : { "https", "tel", "ftp" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));

    // Back to source and to preview: a new page, scrolled to where the reader left.
    first.reset();
    // Made after the first preview is gone, so the place it opens at can come only from the
    // coordinator.
    auto second = std::make_unique<MarkdownPreviewView>(&coordinator);
    second->resize(600, 400);
    second->show();
    ASSERT_TRUE(processEventsUntil([&] { return second->webView() != nullptr; }));
    // The same text with 333 in place of 0: the document is showing and the offset has been
    // restored.
    EXPECT_TRUE(processEventsUntil([&] { return eval(second->webView(), shown).toString() == QStringLiteral("shown|web tel ftp|333"); }, engineTimeoutMs))
        << eval(second->webView(), shown).toString().toStdString();
}

// A closed preview's page waits hidden for the next preview: the same document shows again with
// the nodes it had, another one with nothing left of the first.
TEST(MarkdownPreviewViewTest, AClosedPreviewsPageServesTheNextPreview)
{
    // Gives the two documents different paths, so that they count as different files as well as
    // different texts.
    const auto descriptor = [](const char* name) { return EditorDomain::EditorDocumentDescriptor::file(QStringLiteral("/tmp/") + name); };
    EditorCoordinator readme(QStringLiteral("# Readme\n\nfirst document\n"), descriptor("README.md"), EditorEngine::EditorThemeMode::light, true);
    EditorCoordinator notes(QStringLiteral("# Notes\n\nsecond document\n"), descriptor("NOTES.md"), EditorEngine::EditorThemeMode::light, true);
    readme.setMarkdownViewStyle(EditorDomain::MarkdownViewStyle::preview);
    notes.setMarkdownViewStyle(EditorDomain::MarkdownViewStyle::preview);
    const auto eval = [](MarkdownWebViewHandle* view, const QString& script) {
        auto result = std::make_shared<std::optional<QVariant>>();
        view->runScript(script, [result](const QVariant& value) { *result = value; });
        EXPECT_TRUE(processEventsUntil([&] { return result->has_value(); }, engineTimeoutMs));
        return result->value_or(QVariant());
    };
    // A shown page has no visibility style, so its answer begins with the bare bar, as in the
    // strings expected below; a waiting page begins with hidden.
    const QString shown = QStringLiteral("document.getElementById('content').style.visibility + '|' + document.getElementById('content').textContent.trim()");
    // Shown once the page shows the document: a kept page can finish its render before a
    // callback set after the view appears would hear of it.
    const auto show = [&](EditorCoordinator& coordinator, const QString& expected) {
        auto preview = std::make_unique<MarkdownPreviewView>(&coordinator);
        preview->resize(600, 400);
        preview->show();
        // EXPECT and not ASSERT, because the lambda returns the preview and ASSERT needs a
        // function that returns void.
        EXPECT_TRUE(processEventsUntil([&] { return preview->webView() != nullptr; }));
        EXPECT_TRUE(processEventsUntil([&] { return eval(preview->webView(), shown).toString() == expected; }, engineTimeoutMs));
        return preview;
    };

    auto preview = show(readme, QStringLiteral("|Readme\nfirst document"));
    // A QPointer turns null when its object is deleted, so it can tell whether the page outlived
    // its preview; a plain pointer would dangle.
    QPointer<MarkdownWebViewHandle> page = preview->webView();
    // A mark on the node object itself. A rebuilt heading would have the same HTML but not the
    // mark.
    eval(page, "document.querySelector('h1').kept = true; true");
    preview.reset();
    // The scripts below need the page, so its loss ends the test here.
    ASSERT_TRUE(page);
    // Looks at the visibility only; the check of the mark further down shows that the content was
    // kept as well.
    EXPECT_TRUE(eval(page, shown).toString().startsWith(QStringLiteral("hidden|")));

    // The first preview is closed by now, so the waiting page is free to be taken.
    preview = show(readme, QStringLiteral("|Readme\nfirst document"));
    EXPECT_EQ(preview->webView(), page.data());
    EXPECT_EQ(eval(page, shown).toString(), QStringLiteral("|Readme\nfirst document"));
    EXPECT_TRUE(eval(page, "document.querySelector('h1').kept === true").toBool());
    preview.reset();

    // Closed again first, so the same page is handed on, this time to another document.
    preview = show(notes, QStringLiteral("|Notes\nsecond document"));
    EXPECT_EQ(preview->webView(), page.data());
    // The whole text is compared, so anything left over from the first document would show.
    EXPECT_EQ(eval(page, shown).toString(), QStringLiteral("|Notes\nsecond document"));
}

} // namespace
} // namespace EditorUI

// The user and the environment are passed in, so the root cases can be checked under any account
// and without starting the engine.
TEST(MarkdownWebLibraryTest, RefusesTheEngineOnlyWhereItWouldEndTheProcess)
{
    struct Case {
        uid_t user;
        // A null pointer leaves the variable unset, which is not the same as setting it to an
        // empty string.
        const char* disableSandbox;
        const char* chromiumFlags;
        bool refused;
    };
    // An ordinary user is not refused. Root is refused unless the variable is 1 or the flags hold
    // --no-sandbox as a whole word: 0, the empty string and --no-sandboxing do not count.
    const Case cases[] = {
        { 1000, nullptr, nullptr, false },
        { 0, nullptr, nullptr, true },
        { 0, "1", nullptr, false },
        { 0, "0", nullptr, true },
        { 0, "", "--disable-gpu", true },
        { 0, nullptr, "--disable-gpu --no-sandbox", false },
        { 0, nullptr, "--no-sandboxing", true },
    };
    for (const Case& each : cases) {
        // Starts out empty, so nothing set for the test process itself reaches a case.
        QProcessEnvironment environment;
        if (each.disableSandbox)
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QString::fromUtf8(each.disableSandbox));
        if (each.chromiumFlags)
            environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QString::fromUtf8(each.chromiumFlags));
        const QString refusal = EditorUI::MarkdownWebLibrary::sandboxRefusal(each.user, environment);
        // A refusal is a text that gives the reason; an empty one means that the engine may start.
        EXPECT_EQ(!refusal.isEmpty(), each.refused) << each.user << " " << (each.disableSandbox ? each.disableSandbox : "-") << " "
                                                   << (each.chromiumFlags ? each.chromiumFlags : "-");
    }
}

// Run by the test below in a process of its own, as root with the engine's sandbox on.
TEST(MarkdownWebLibraryChild, AsRootWithTheSandboxOnNoEngineStarts)
{
    // In an ordinary run as root, main turns the sandbox off, so this state would not exist. The
    // variable both keeps it on and marks the run as the child.
    if (qEnvironmentVariableIsEmpty("TOLVA_KEEP_WEB_SANDBOX"))
        GTEST_SKIP() << "run by AsRootThePreviewSaysWhyAndTheApplicationLives";
    // Needs a process in which no earlier test has loaded the library, or the last check below
    // would fail.
    EXPECT_EQ(EditorUI::MarkdownWebLibrary::create(nullptr), nullptr);
    EXPECT_TRUE(EditorUI::MarkdownWebLibrary::errorString().contains(QStringLiteral("root"))) << EditorUI::MarkdownWebLibrary::errorString().toStdString();
    EXPECT_FALSE(EditorUI::MarkdownWebLibrary::isLoaded());
}

TEST(MarkdownWebLibraryTest, AsRootThePreviewSaysWhyAndTheApplicationLives)
{
    // The child inherits the user, so without root it would meet no refusal.
    if (geteuid() != 0)
        GTEST_SKIP() << "the engine refuses only root";
    QProcess child;
    // Starts from the current environment, so the child keeps what main has set, such as the
    // offscreen platform.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // main sets this for root in the parent. Inherited by the child, it would turn the sandbox off
    // and the refusal would not come.
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    // Keeps the child's main from setting the variable removed above, and keeps the child's test
    // from skipping itself.
    environment.insert(QStringLiteral("TOLVA_KEEP_WEB_SANDBOX"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Puts the test results and the messages on stderr in one buffer, so a failure prints both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same program again. The filter names the child suite alone, so this test is not
    // started once more inside the child.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=MarkdownWebLibraryChild.*") });
    // Also false when the child could not be started at all.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    // Tells a crash from a test that merely failed, which ends normally with a non-zero code.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when the test was skipped or the filter matched nothing, so the
    // output must say that one test passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

#include "MarkdownWebViewTests.moc"
