#pragma once

#include "EditorUI/MarkdownWeb/MarkdownWebViewHandle.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace EditorUI {

class EditorCoordinator;

// The rendered preview of a Markdown coordinator's text on the editor's background: hands the web
// view the text, the theme name, the document's folder, token and render revision and the scroll
// offset to restore, stores the offsets it reports, and opens followed web and mail links with the
// desktop. The web view is made once the preview's window is on screen: loading the engine takes
// seconds, and the window shows first. Without the web view's library it says why. Main thread.
class MarkdownPreviewView final : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownPreviewView(EditorCoordinator* coordinator, QWidget* parent = nullptr);
    // Hands the web view back for the next preview.
    ~MarkdownPreviewView() override;

    // None until the preview was first on screen, and none when the library cannot be loaded.
    MarkdownWebViewHandle* webView() const { return webView_; }
    // Whether the library can render (true while that is not known yet); otherwise the preview
    // only says why.
    bool isAvailable() const { return unavailable_ == nullptr; }
    QLabel* unavailableMessage() const { return unavailable_; }
    // "dark" or "light": the theme mode's, or in the system mode the application's appearance.
    static QString themeName(const EditorCoordinator& coordinator);
    // Only these leave the application: a preview of an untrusted file must not start other programs.
    static bool opensOutside(const QUrl& url);

Q_SIGNALS:
    // The library turned out not to load: the preview now only says why.
    void availabilityChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void push();
    void scheduleWebView();
    void makeWebView();
    void showUnavailable();

    QPointer<EditorCoordinator> coordinator_;
    bool webViewScheduled_ = false;
    MarkdownWebViewHandle* webView_ = nullptr;
    QLabel* unavailable_ = nullptr;
    // What was last handed to the web view, so a change that does not concern it costs nothing.
    QString pushedSignature_;
};

} // namespace EditorUI
