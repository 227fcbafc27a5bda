// The library's entry point, which the application looks up by name when it loads the library
// for the first preview.
#include "EditorUI/MarkdownWeb/MarkdownSchemeHandler.h"
#include "EditorUI/MarkdownWeb/MarkdownWebView.h"

#include <QQuickWindow>

#include <mutex>

extern "C" Q_DECL_EXPORT EditorUI::MarkdownWebViewHandle* tolvaCreateMarkdownWebView(QWidget* parent)
{
    // The engine reads its schemes when the first profile is made.
    static std::once_flag registered;
    std::call_once(registered, [] {
        EditorUI::MarkdownSchemeHandler::registerScheme();
        // The page is drawn in software: the view's GL path beside the terminals' GL threads lost
        // the X connection, and a document page gains nothing from the GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    });
    return new EditorUI::MarkdownWebView(parent);
}
