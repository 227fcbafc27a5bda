#pragma once

#include <QWebEnginePage>

#include <functional>

namespace EditorUI {

// The viewer page's page: navigation stays on the viewer; any other navigation is cancelled, and a
// followed link to another scheme is handed to `onOpenLink` instead. A link that asks for a new
// window goes the same way, through a page that lives only for that request.
class MarkdownWebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    MarkdownWebPage(QWebEngineProfile* profile, QObject* parent, bool isPopup = false);

    std::function<void(const QUrl&)> onOpenLink;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool isPopup_ = false;
};

} // namespace EditorUI
