// The library's entry point, which the application looks up by name when it loads the library
// for the first preview.
#include "EditorUI/MarkdownWeb/MarkdownSchemeHandler.h"
#include "EditorUI/MarkdownWeb/MarkdownWebView.h"

#include <mutex>

extern "C" Q_DECL_EXPORT EditorUI::MarkdownWebViewHandle* tolvaCreateMarkdownWebView(QWidget* parent)
{
    // The engine reads its schemes when the first profile is made.
    static std::once_flag registered;
    std::call_once(registered, [] { EditorUI::MarkdownSchemeHandler::registerScheme(); });
    return new EditorUI::MarkdownWebView(parent);
}
