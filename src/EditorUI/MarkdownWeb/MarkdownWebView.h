#pragma once

#include "EditorUI/MarkdownWeb/MarkdownWebViewHandle.h"

#include <QPointer>

#include <optional>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

namespace EditorUI {

class MarkdownSchemeHandler;
class MarkdownWebPage;

// The Markdown preview's web view: loads the viewer page once, then renders by a script call
// whenever the document token, the revision or the theme name changed; restores the reader's
// scroll offset once per document and reports scrolling back. Its page has a profile of its own,
// kept in memory, whose scheme handler serves this view's document folder. Main thread.
class MarkdownWebView final : public MarkdownWebViewHandle {
    Q_OBJECT
public:
    explicit MarkdownWebView(QWidget* parent = nullptr);
    ~MarkdownWebView() override;

    void setInputs(const MarkdownWebViewInputs& inputs) override;
    void reset() override;
    void runScript(const QString& script, std::function<void(const QVariant&)> done) override;

    // The folder of the viewer page, beside this library.
    static QString assetsRoot();

private:
    void loadFinished(bool ok);
    void renderPending();
    void restoreScroll();
    void receive(const QVariant& body);

    QWebEngineProfile* profile_ = nullptr;
    MarkdownSchemeHandler* schemeHandler_ = nullptr;
    MarkdownWebPage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QWebChannel* channel_ = nullptr;

    double pendingInitialScrollY_ = 0;
    bool hasRestoredScroll_ = false;
    bool isLoaded_ = false;
    std::optional<QString> lastSignature_;
    QString pendingMarkdown_;
    QString pendingTheme_ = QStringLiteral("light");
    qint64 pendingRevision_ = 0;
    std::optional<QString> lastDocumentToken_;
};

} // namespace EditorUI
