#include "EditorUI/MarkdownWeb/MarkdownWebPage.h"

#include "EditorUI/MarkdownWeb/MarkdownSchemeHandler.h"

#include <QTimer>

namespace EditorUI {

MarkdownWebPage::MarkdownWebPage(QWebEngineProfile* profile, QObject* parent, bool isPopup) : QWebEnginePage(profile, parent), isPopup_(isPopup) {}

bool MarkdownWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isPopup_) {
        // A window opened from a link: its first navigation is that link.
        if (url.isValid() && !url.isEmpty() && onOpenLink)
            onOpenLink(url);
        onOpenLink = nullptr;
        QTimer::singleShot(0, this, &QObject::deleteLater);
        return false;
    }
    // Only the viewer itself (and its anchors): a document or a missing page in its place would
    // leave the preview blank until it is made anew.
    if (url.scheme() == QLatin1String(MarkdownSchemeHandler::scheme))
        return url.host() == u"app" && (url.path() == u"/index.html" || url.path().isEmpty() || url.path() == u"/");
    if (type == NavigationTypeLinkClicked && isMainFrame && url.isValid() && !url.isEmpty() && onOpenLink)
        onOpenLink(url);
    return false;
}

QWebEnginePage* MarkdownWebPage::createWindow(WebWindowType)
{
    auto* popup = new MarkdownWebPage(profile(), this, true);
    popup->onOpenLink = onOpenLink;
    return popup;
}

} // namespace EditorUI
