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
// desktop. Without the web view's library it says why. Main thread.
class MarkdownPreviewView final : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownPreviewView(EditorCoordinator* coordinator, QWidget* parent = nullptr);
    // Hands the web view back for the next preview.
    ~MarkdownPreviewView() override;

    MarkdownWebViewHandle* webView() const { return webView_; }
    // "dark" or "light": the theme mode's, or in the system mode the application's appearance.
    static QString themeName(const EditorCoordinator& coordinator);
    // Only these leave the application: a preview of an untrusted file must not start other programs.
    static bool opensOutside(const QUrl& url);

private:
    void push();

    QPointer<EditorCoordinator> coordinator_;
    MarkdownWebViewHandle* webView_ = nullptr;
    QLabel* unavailable_ = nullptr;
    // What was last handed to the web view, so a change that does not concern it costs nothing.
    QString pushedSignature_;
};

} // namespace EditorUI
