// The Markdown preview on the offscreen platform: the first preview of a run (the web engine's
// library loaded, its first page and render), later previews of the same document, and a
// 2,000-line document re-rendered after each revision the coordinator raises while typing. Each
// time runs to the render's completion reported by the page; a long document from nothing is
// complete there down to two screens below the first, and the first preview is also timed until
// the page holds all of it. A re-render is timed from the moment the revision is raised, before
// the preview reads the text, to the render done in the page, and to the page laid out after it.
#include "EditorUI/MarkdownWeb/MarkdownPageScripts.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/MarkdownPreviewView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

QString document(int lines)
{
    QString text;
    int line = 0;
    for (int section = 0; line < lines; ++section) {
        const QString block = QStringLiteral(
            "## Section %1\n\nSome *emphasis*, **strong** text, `code` and a [link](https://example.org/%1).\n\n"
            "- [x] done item\n- [ ] open item\n- plain item\n\n"
            "```cpp\nint value%1 = %1;\nreturn value%1;\n```\n\n"
            "| a | b |\n|---|---|\n| %1 | x |\n\n").arg(section);
        text += block;
        line += int(block.count(u'\n'));
    }
    return text;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Whether the page holds the whole document: a long one comes in pieces after the first screens.
bool wholeDocumentShown(EditorUI::MarkdownWebViewHandle* view, int headings)
{
    QVariant count;
    view->runScript(QStringLiteral("document.querySelectorAll('#content h2').length"), [&](const QVariant& value) { count = value; });
    waitFor([&] { return count.isValid(); });
    return count.toInt() == headings;
}

// Shows a preview of the coordinator and returns the milliseconds to its first completed render;
// `whole`, when given, gets those until the page holds the whole document.
double showPreview(EditorUI::EditorCoordinator& coordinator, std::unique_ptr<EditorUI::MarkdownPreviewView>& preview, double* whole = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    preview = std::make_unique<EditorUI::MarkdownPreviewView>(&coordinator);
    if (!preview->webView())
        return -1;
    bool rendered = false;
    preview->webView()->onRendered = [&](qint64) { rendered = true; };
    preview->resize(960, 1000);
    preview->show();
    if (!waitFor([&] { return rendered; }))
        return -1;
    const double firstRender = double(timer.nsecsElapsed()) / 1e6;
    if (whole) {
        const int headings = int(coordinator.text().count(QStringLiteral("## Section")));
        *whole = waitFor([&] { return wholeDocumentShown(preview->webView(), headings); }) ? double(timer.nsecsElapsed()) / 1e6 : -1;
    }
    return firstRender;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    const QString text = document(2000);
    EditorUI::EditorCoordinator coordinator(text, EditorDomain::EditorDocumentDescriptor::file(QStringLiteral("/tmp/bench/README.md")),
        EditorEngine::EditorThemeMode::light, true);
    coordinator.setMarkdownViewStyle(EditorDomain::MarkdownViewStyle::preview);

    // Connected before any preview, so that it sees a new revision before the preview does.
    QElapsedTimer sinceRevision;
    qint64 lastRevision = coordinator.markdownRenderRevision();
    bool typing = false;
    QObject::connect(&coordinator, &EditorUI::EditorCoordinator::changed, &coordinator, [&] {
        if (typing && coordinator.markdownRenderRevision() != lastRevision) {
            lastRevision = coordinator.markdownRenderRevision();
            sinceRevision.start();
        }
    });

    std::unique_ptr<EditorUI::MarkdownPreviewView> preview;
    double firstWhole = 0;
    const double first = showPreview(coordinator, preview, &firstWhole);
    std::vector<double> later;
    for (int i = 0; i < 7; ++i) {
        preview.reset();
        later.push_back(showPreview(coordinator, preview));
    }
    std::printf("first preview (library load, page, render of %lld lines): %.1f ms\n", (long long)text.count(u'\n'), first);
    std::printf("first preview, the whole document in the page: %.1f ms\n", firstWhole);
    std::printf("later previews: median %.1f ms, max %.1f ms\n", median(later), *std::max_element(later.begin(), later.end()));

    // Typing, by turns at the end and in the middle: each edit raises the revision 150 ms later;
    // timed from that revision to its render, and to a layout asked for right after the render
    // call, which the page runs after it.
    std::vector<double> rerenders;
    std::vector<double> laidOut;
    qint64 renderedRevision = -1;
    qint64 laidOutRevision = -1;
    typing = true;
    lastRevision = coordinator.markdownRenderRevision();
    QObject::connect(&coordinator, &EditorUI::EditorCoordinator::changed, preview.get(), [&] {
        const qint64 revision = coordinator.markdownRenderRevision();
        if (revision == laidOutRevision || !sinceRevision.isValid())
            return;
        laidOutRevision = revision;
        preview->webView()->runScript(QStringLiteral("document.body.getBoundingClientRect().height"), [&](const QVariant&) {
            laidOut.push_back(double(sinceRevision.nsecsElapsed()) / 1e6);
        });
    });
    preview->webView()->onRendered = [&](qint64 revision) {
        renderedRevision = revision;
        if (sinceRevision.isValid())
            rerenders.push_back(double(sinceRevision.nsecsElapsed()) / 1e6);
    };
    for (int i = 0; i < 15; ++i) {
        const qint64 before = coordinator.markdownRenderRevision();
        const std::size_t layouts = laidOut.size();
        QString typed = coordinator.text();
        if (i % 2 == 0)
            typed += QStringLiteral("\nTyped line %1.\n").arg(i);
        else
            typed.insert(typed.indexOf(QStringLiteral("## Section %1\n").arg(60 + i)), QStringLiteral("Typed line %1.\n\n").arg(i));
        coordinator.setText(typed);
        if (!waitFor([&] { return coordinator.markdownRenderRevision() > before && renderedRevision == coordinator.markdownRenderRevision() && laidOut.size() > layouts; }))
            break;
    }
    std::printf("2,000-line re-render after its revision: median %.1f ms, max %.1f ms (%zu renders)\n", median(rerenders),
        rerenders.empty() ? 0.0 : *std::max_element(rerenders.begin(), rerenders.end()), rerenders.size());
    std::printf("2,000-line re-render after its revision, laid out: median %.1f ms, max %.1f ms\n", median(laidOut),
        laidOut.empty() ? 0.0 : *std::max_element(laidOut.begin(), laidOut.end()));
    // The page's own share of a render, in the page's clock: parsing, sanitizing and putting the
    // content in, then the layout; once from nothing (until the render returns, with the first
    // screens in), once for a line typed in the middle of the whole document.
    const auto inPage = [&](const QString& text) {
        QVariant parts;
        preview->webView()->runScript(QStringLiteral("window.benchText = ") + EditorUI::MarkdownPageScripts::jsonString(text) + u';', {});
        preview->webView()->runScript(QStringLiteral("(function () { var t = performance.now(); window.ZirkoViewer.render(window.benchText, { theme: 'light' });"
                                                     " var render = performance.now() - t; document.body.getBoundingClientRect();"
                                                     " return [render, performance.now() - t - render]; })()"),
            [&](const QVariant& value) { parts = value; });
        waitFor([&] { return parts.isValid(); });
        return std::make_pair(parts.toList().value(0).toDouble(), parts.toList().value(1).toDouble());
    };
    inPage(QString());
    const auto fromNothing = inPage(coordinator.text());
    const int headings = int(coordinator.text().count(QStringLiteral("## Section")));
    waitFor([&] { return wholeDocumentShown(preview->webView(), headings); });
    QString edited = coordinator.text();
    edited.insert(edited.indexOf(QStringLiteral("## Section 60")), QStringLiteral("A line typed in the middle.\n\n"));
    const auto oneBlock = inPage(edited);
    std::printf("in the page, from nothing (the first screens; the rest follows in pieces): render %.1f ms, layout %.1f ms\n", fromNothing.first, fromNothing.second);
    std::printf("in the page, a line typed in the middle: render %.1f ms, layout %.1f ms\n", oneBlock.first, oneBlock.second);
    preview.reset();
    return 0;
}
