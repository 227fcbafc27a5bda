// The Markdown preview in the application's window: a Markdown file followed from a pane opens in
// the editor with the style toggle; the web engine is loaded only when the preview is first shown,
// and the preview shows the rendered file, alone or beside its text.
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"
#include "Kavrello/Window/WindowTestSupport.h"
#include "Terminal/PasteTerminalView.h"

#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorIconButton.h"
#include "EditorUI/Views/MarkdownWebLibrary.h"

#include <QFile>
#include <QOpenGLContext>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Testing::processEventsUntil;

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

TEST(MarkdownPreviewWindowTest, AMarkdownFileFromAPaneShowsItsPreviewThroughTheToggle)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    WindowTesting::WindowFolders folders;
    auto application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
    KavrelloMainWindow* window = application->openWindow();
    window->resize(1200, 800);
    window->show();
    const QString path = folders.home.path() + "/README.md";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# Tolva notes\n\nSome *emphasis* and a [link](https://example.org/).\n");
    }
    KavrelloStore& store = window->rootView().context().store();
    const auto terminal = [&]() -> Terminal::PasteTerminalView* {
        KavrelloMainContent& content = *window->rootView().shellView().mainContent();
        const auto area = *store.workspaceStore().activeWorkspaceAreaID();
        const auto pane = *store.workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        KavrelloPaneLeaf* leaf = content.areaView(area) ? content.areaView(area)->paneLeaf(pane) : nullptr;
        return leaf ? leaf->terminalView() : nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return terminal() != nullptr && terminal()->followFileLink; }));
    // No preview yet, no web engine.
    EXPECT_FALSE(EditorUI::MarkdownWebLibrary::isLoaded());
    EXPECT_FALSE(webEngineMapped());
    // Nor a made shared GL context: making it loads the GL driver on the main thread.
    EXPECT_FALSE(QOpenGLContext::globalShareContext() && QOpenGLContext::globalShareContext()->isValid());

    // What a Ctrl-click on the file's name in the pane does: a Markdown file opens as its preview.
    terminal()->followFileLink(QUrl::fromLocalFile(path), 1, 1);
    EditorUI::BasicEditorContent* content = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        content = window->findChild<EditorUI::BasicEditorContent*>();
        return content && content->markdownToggle() && content->markdownToggle()->isVisible() && content->markdownPreview() != nullptr
            && (content->markdownPreview()->webView() || !content->markdownPreview()->isAvailable());
    }));
    EditorUI::MarkdownWebViewHandle* web = content->markdownPreview()->webView();
    ASSERT_NE(web, nullptr) << EditorUI::MarkdownWebLibrary::errorString().toStdString();
    EXPECT_TRUE(webEngineMapped());
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr) << "the engine reads it as it loads";
    EXPECT_FALSE(content->surface()->isVisible());
    EXPECT_EQ(content->markdownPreview()->width(), content->editorArea()->width());
    const auto heading = [&] {
        auto result = std::make_shared<QString>();
        web->runScript(QStringLiteral("(document.querySelector('h1') || {}).textContent || ''"),
            [result](const QVariant& value) { *result = value.toString(); });
        processEventsUntil([&] { return !result->isEmpty(); }, 2000);
        return *result;
    };
    EXPECT_TRUE(processEventsUntil([&] { return heading() == QStringLiteral("Tolva notes"); }, 30000));

    // Split: the text on the left half, the preview on the right.
    QTest::mouseClick(content->markdownToggle()->segment(EditorDomain::MarkdownViewStyle::split), Qt::LeftButton);
    EXPECT_TRUE(content->surface()->isVisible());
    ASSERT_NE(content->markdownPreview(), nullptr);
    EXPECT_EQ(content->markdownPreview()->geometry().left(), content->editorArea()->width() / 2);
    EXPECT_LE(content->surface()->geometry().right(), content->editorArea()->width() / 2);

    QTest::mouseClick(content->markdownToggle()->segment(EditorDomain::MarkdownViewStyle::source), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return content->markdownPreview() == nullptr; }));
    EXPECT_TRUE(content->surface()->isVisible());
    QTest::mouseClick(content->markdownToggle()->segment(EditorDomain::MarkdownViewStyle::preview), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return content->markdownPreview() != nullptr && !content->surface()->isVisible(); }));
    application.reset();
}

// Calls `exposed` whenever the window is exposed, before it paints.
class ExposeWatch final : public QObject {
public:
    ExposeWatch(QWindow* window, std::function<void()> exposed) : window_(window), exposed_(std::move(exposed)) { window_->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && window_->isExposed())
            exposed_();
        return false;
    }

private:
    QWindow* window_;
    std::function<void()> exposed_;
};

// The quit as tolva's main ends: the event loop returns, then the application and its windows go.
// The engine itself goes with the application object after them, so no page may outlive them.
void quitTheEventLoop()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

QString heading(EditorUI::MarkdownWebViewHandle* web)
{
    auto result = std::make_shared<QString>();
    web->runScript(QStringLiteral("(document.querySelector('h1') || {}).textContent || ''"), [result](const QVariant& value) { *result = value.toString(); });
    processEventsUntil([&] { return !result->isEmpty(); }, 2000);
    return *result;
}

// A preview tab restored at a start lets the window show first: the engine loads once the
// window is on screen, and the preview renders after. At the quit no page is left behind.
TEST(MarkdownPreviewWindowTest, ARestoredPreviewTabLoadsAfterTheWindowShowsAndLeavesNoPageAtTheQuit)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    WindowTesting::WindowFolders folders;
    const QString path = folders.home.path() + "/README.md";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# Restored notes\n\nText.\n");
    }
    // A first run leaves the file open as a preview; its window is never shown.
    {
        auto application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
        KavrelloMainWindow* window = application->openWindow();
        KavrelloStore& store = window->rootView().context().store();
        ASSERT_TRUE(processEventsUntil([&] { return store.editorStore().activeAreaID().has_value(); }));
        store.editorStore().openFileInActiveArea(QUrl::fromLocalFile(path), std::nullopt, true);
        EditorUI::BasicEditorContent* content = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            content = window->findChild<EditorUI::BasicEditorContent*>();
            return content && content->markdownPreview();
        }));
        ::Testing::drainPostedEvents();
        EXPECT_EQ(content->markdownPreview()->webView(), nullptr) << "a preview not on screen makes no page";
        application->terminate();
        application.reset();
    }
    QFile::remove(folders.sessionFolder.filePath(QStringLiteral("session.lock")));
    folders.sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { folders.sessionFolder.path(), false });
    KavrelloApplication::Options options = folders.applicationOptions();
    options.arguments = QStringList { QStringLiteral("--uitest-session-restoration") };
    auto application = std::make_unique<KavrelloApplication>(std::move(options));
    KavrelloMainWindow* window = application->openWindow();
    window->resize(1000, 700);
    window->winId();
    // Whether a page was there when the window first showed (the engine loads as a page is made).
    std::optional<bool> pageWhenShown;
    ExposeWatch watch(window->windowHandle(), [&] {
        if (!pageWhenShown) {
            const auto widgets = QApplication::allWidgets();
            pageWhenShown = std::any_of(widgets.cbegin(), widgets.cend(), [](const QWidget* widget) {
                return widget->objectName() == QStringLiteral("editor.markdownWebView") && widget->parentWidget();
            });
        }
    });
    window->show();
    EditorUI::BasicEditorContent* content = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        content = window->findChild<EditorUI::BasicEditorContent*>();
        return content && content->markdownPreview() && content->markdownPreview()->webView();
    }, 30000));
    ASSERT_TRUE(pageWhenShown.has_value());
    EXPECT_FALSE(*pageWhenShown) << "the page was made before the window showed";
    EXPECT_TRUE(processEventsUntil([&] { return heading(content->markdownPreview()->webView()) == QStringLiteral("Restored notes"); }, 30000));

    quitTheEventLoop();
    application.reset();
    const auto widgets = QApplication::allWidgets();
    EXPECT_TRUE(std::none_of(widgets.cbegin(), widgets.cend(), [](const QWidget* widget) {
        return widget->objectName() == QStringLiteral("editor.markdownWebView");
    })) << "a page outlives the windows: the engine would release its profile under it";
}

} // namespace
} // namespace Kavrello
